// The text files a user may edit or replace in the program folder, of any content: the readings
// file (Load Readings) and the report and certificate texts. Each is read whole into lines
// that hold no line break, and the readings file's lines survive being written back.

#include "Check.h"
#include "core/Home.h"
#include "reports/CreatePDF.h"
#include "reports/ReadingsFile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kzr::reports;

namespace {

using kzr::fuzz::require;

const QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
            "the file is written", file.errorString());
}

bool WithoutBreaks(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.contains(u'\n') || line.contains(u'\r'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HomeDir = Folder().path() + u'/';

    const QString readings = HomeDir + QLatin1String(ReadingsFileName);
    Write(readings, bytes);
    const std::optional<QStringList> lines = readReadingsFile(readings);
    require(lines.has_value(), "a readings file that exists is read");
    require(WithoutBreaks(*lines), "readings lines hold no line break");
    // Written back and read again, the lines are the same (what the code page can hold).
    Write(readings, readingsFileBytes(*lines));
    const std::optional<QStringList> again = readReadingsFile(readings);
    require(again.has_value() && again->size() == lines->size(),
            "the readings file keeps its lines when written back");

    Write(HomeDir + QStringLiteral("REPORTTEXT.txt"), bytes);
    require(WithoutBreaks(readReportText(QStringLiteral("REPORTTEXT.txt"))),
            "report text lines hold no line break");
    return 0;
}
