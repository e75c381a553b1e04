// A file of any content chosen as a spreadsheet to import, read by our own reader as the import
// reads it: the compound file, the workbook's globals and shared texts, the active sheet's
// cells and formula results, then the import's checks of each row. Nothing crashes, a refusal
// says why, a sheet that opens answers for every cell inside and outside what it holds, and
// every row the import would take holds values its fields can hold.

#include "Check.h"
#include "reports/ColourSheet.h"
#include "reports/CompoundFile.h"
#include "reports/XlsReader.h"

using namespace kzr::reports;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The bytes as the workbook stream too, so the fuzzer need not build a compound file.
    XlsReader streamOnly;
    if (streamOnly.read(compoundFile(QStringLiteral("Workbook"), bytes)))
        require(streamOnly.rowCount() <= 65536, "rows are numbered in 16 bits");

    XlsReader reader;
    if (!reader.read(bytes)) {
        require(reader.failure() != XlsReader::Failure::None && !reader.reason().isEmpty(),
                "a refusal says why");
        require(reader.cell(0, 0).kind == XlsCell::Kind::Empty, "a refused file has no cells");
        return 0;
    }
    require(reader.rowCount() >= 0 && reader.rowCount() <= 65536 && reader.columnCount() >= 0 &&
                reader.columnCount() <= 65536,
            "the dimensions are counts of a sheet");
    // The import reads the first eleven columns until a name is empty.
    for (int row = 0; row <= qMin(reader.rowCount(), 2000); ++row)
        for (int column = 0; column <= 11; ++column) {
            const XlsCell cell = reader.cell(row, column);
            require(cell.kind != XlsCell::Kind::Error || cell.text.startsWith(u'#'),
                    "an error value is shown as the program shows it");
        }
    require(reader.cell(reader.rowCount(), 0).kind == XlsCell::Kind::Empty,
            "no row past the count");

    const CheckedSheet checked = checkColourSheet(reader);
    require(checked.refusals.size() == qMin(checked.refused, CheckedSheet::FirstRefusals),
            "the first refusals are named");
    for (const SheetRefusal &refusal : checked.refusals)
        require(refusal.row >= 2 && refusal.row <= reader.rowCount(),
                "a refused row is a row of the sheet below its heading");
    for (const SheetColour &colour : checked.colours) {
        require(!colour.name.isEmpty(), "a colour has a name");
        for (std::size_t k = 0; k < colour.values.size(); ++k)
            require(kzr::data::checkValue(kzr::data::ValueField(k), colour.values[k]).ok(),
                    "a taken value lies inside its field's range");
    }
    return 0;
}
