// A file of any content chosen as a spreadsheet to import: read through libfreexl as the import
// reads it, its active sheet found in the compound file by our own reader. Nothing crashes, and
// a sheet that opens answers for every cell inside and outside its dimensions.

#include "Check.h"
#include "reports/CompoundFile.h"
#include "reports/XlsReader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kzr::reports;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("sheet.xls"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                "the file is written", file.errorString());
    }
    if (const auto stream = compoundStream(bytes, QStringLiteral("Workbook")))
        activeSheetName(*stream);

    XlsReader reader;
    if (!reader.open(path)) {
        require(reader.failure() != XlsReader::Failure::None, "a refusal says why");
        require(reader.cell(0, 0).isNull(), "a refused file has no cells");
        return 0;
    }
    require(reader.rowCount() >= 0 && reader.rowCount() <= 65536 && reader.columnCount() >= 0,
            "the dimensions are counts of a sheet");
    // The import reads the first eleven columns until a name is empty.
    for (int row = 0; row <= qMin(reader.rowCount(), 2000); ++row)
        for (int column = 0; column <= 11; ++column)
            reader.cell(row, column).toString();
    require(reader.cell(reader.rowCount(), 0).isNull(), "no row past the count");
    return 0;
}
