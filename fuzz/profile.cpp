// A configuration file of any content, read and written key by key. The input is split into
// the section, the key, the value, the buffer size and, last, the file's bytes.

#include "core/Profile.h"
#include "Check.h"

#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

using namespace kzr::core;

namespace {

using kzr::fuzz::require;

const QString &ConfigFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.path() + QStringLiteral("/KALMIRZRconnect.INI");
    return file;
}

QString Latin1(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// A name or value that the file's syntax can hold as it stands: printable, without the
// characters of section headers, comments, quotes and the equals sign, not starting or ending
// with a blank.
bool Plain(const QString &text)
{
    if (text.isEmpty() || text.front() == u' ' || text.back() == u' ')
        return false;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126 || QStringLiteral("[]=;\"'").contains(c))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = Latin1(input.ConsumeRandomLengthString(40));
    const QString key = Latin1(input.ConsumeRandomLengthString(40));
    const QString value = Latin1(input.ConsumeRandomLengthString(40));
    const int bufferSize = input.ConsumeIntegralInRange<int>(0, 300);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    const QString &file = ConfigFile();
    {
        QFile out(file);
        require(out.open(QIODevice::WriteOnly) &&
                    out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()),
                "the configuration file is written", out.errorString());
    }
    const QString read =
        GetPrivateProfileString(section, key, QStringLiteral("DEF"), bufferSize, file);
    require(read.size() <= qMax(bufferSize - 1, 0), "the buffer holds the value", read);
    GetPrivateProfileInt(section, key, -1, file);

    if (!WritePrivateProfileString(section, key, value, file))
        return 0;
    if (Plain(section) && Plain(key) && Plain(value))
        require(GetPrivateProfileString(section, key, QString(), 255, file) == value,
                "a value written reads back", section + u'/' + key + u'=' + value);
    return 0;
}
