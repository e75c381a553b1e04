// Arguments of any content (separated by NUL bytes), parsed as the program's command line: the
// rows of a log they choose are either an error that names the value, or valid dates in order of
// the options and references from A0 to A7.

#include "Check.h"
#include "cli/CommandLine.h"

using namespace kzr::cli;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ProgramOptions line;
    if (!line.parser.parse(QStringList{"KALMIRZRconnect"} + text.split(QChar(0))))
        return 0;
    const LogRows rows = chosenLogRows(line);
    if (!rows.error.isEmpty())
        return 0;
    require(line.parser.isSet(line.from) == rows.from.isValid(), "--from gives a day", text);
    require(line.parser.isSet(line.to) == rows.to.isValid(), "--to gives a day", text);
    if (!line.parser.isSet(line.refs))
        require(rows.checked ==
                    kzr::data::ReferenceChecks{true, true, true, true, true, true, true, true},
                "without --refs every reference", text);
    return 0;
}
