// A file of any content chosen as an .xlsx workbook to import, read as the import reads it, then
// the import's checks of each row. As a zip only a well-formed archive gets past libzip, so the
// input is also taken apart at NUL bytes into the parts of a package (sheet, shared texts,
// styles, workbook) for the XML readers. Nothing crashes, a refusal says why, and every row the
// import would take holds values its fields can hold.

#include "Check.h"
#include "reports/ColourSheet.h"
#include "reports/XlsxReader.h"

using namespace kzr::reports;
using kzr::fuzz::require;

namespace {

void checkRead(XlsxReader &reader, bool read)
{
    if (!read) {
        require(reader.failure() != XlsxReader::Failure::None && !reader.reason().isEmpty(),
                "a refusal says why");
        require(reader.rowCount() == 0 && reader.cell(0, 0).kind == XlsCell::Kind::Empty,
                "a refused file has no cells");
        return;
    }
    require(reader.rowCount() <= XlsxReader::MaxRows &&
                reader.columnCount() <= XlsxReader::MaxColumns,
            "the dimensions are those of a sheet");
    require(reader.cell(reader.rowCount(), 0).kind == XlsCell::Kind::Empty,
            "no row past the count");
    const CheckedSheet checked = checkColourSheet(reader);
    require(checked.refusals.size() == qMin(checked.refused, CheckedSheet::FirstRefusals),
            "the first refusals are named");
    for (const SheetColour &colour : checked.colours) {
        require(!colour.name.isEmpty(), "a colour has a name");
        for (std::size_t k = 0; k < colour.values.size(); ++k)
            require(kzr::data::checkValue(kzr::data::ValueField(k), colour.values[k]).ok(),
                    "a taken value lies inside its field's range");
    }
}

const QByteArray WorkbookRels =
    R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="r2" Type="x/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="r3" Type="x/styles" Target="/xl/styles.xml"/></Relationships>)";
const QByteArray Workbook =
    R"(<workbook><sheets><sheet name="Colors" r:id="r1" xmlns:r="r"/></sheets></workbook>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    XlsxReader reader;
    checkRead(reader, reader.read(bytes));

    const QList<QByteArray> pieces = bytes.split('\0');
    const QHash<QString, QByteArray> package{
        {"xl/worksheets/sheet1.xml", pieces.value(0)},
        {"xl/sharedStrings.xml", pieces.value(1)},
        {"xl/styles.xml", pieces.value(2)},
        {"xl/workbook.xml", pieces.size() > 3 ? pieces[3] : Workbook},
        {"xl/_rels/workbook.xml.rels", WorkbookRels}};
    XlsxReader parts;
    checkRead(parts, parts.readPackage([&package](const QString &name, QString *) {
        return package.contains(name) ? std::optional(package[name]) : std::nullopt;
    }));
    return 0;
}
