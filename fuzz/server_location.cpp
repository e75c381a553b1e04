// A configured database location of any content: read as a server location, never with a
// password, and written back to a text that names the same server.

#include "Check.h"
#include "data/ServerLocation.h"

using namespace kzr::data;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ServerLocation> server = serverLocationOf(text);
    if (!server)
        return 0;
    require(!server->host.isEmpty() && !server->database.isEmpty(),
            "a server location names a host and a database", text);
    const QString written = serverLocationText(*server);
    require(serverLocationOf(written) == server, "a written location names the same server",
            text + QLatin1Char('\n') + written);
    return 0;
}
