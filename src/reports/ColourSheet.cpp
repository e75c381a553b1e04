#include "reports/ColourSheet.h"

#include "core/mymath.h"
#include "data/ColourCopy.h"
#include "data/Table.h"
#include "reports/XlsReader.h"


namespace kzr::reports {

using data::Table;

namespace {

// The sheet's columns after the name, in order.
const char *const NumberFields[] = {"L", "a", "b", "dE", "C", "M", "Y", "K", "D-Tol"};
constexpr int DescrColumn = 10;

// A cell as the text a spreadsheet shows for it: numbers in their shortest form.
QString cellText(const QVariant &cell)
{
    return cell.typeId() == QMetaType::Double ? QString::number(cell.toDouble(), 'g', 15)
                                              : cell.toString();
}

double cellNumber(const QVariant &cell)
{
    return cell.typeId() == QMetaType::Double ? cell.toDouble() : GetReal(cell.toString());
}

} // namespace

data::CopyOutcome importColourSheet(const XlsReader &sheet, Table &colours)
{
    // Row 0 is the heading; the colours end at the first row without a name.
    int rows = 0;
    while (1 + rows < sheet.rowCount() && !cellText(sheet.cell(1 + rows, 0)).isEmpty())
        ++rows;
    return data::appendNewColours(
        colours, rows, [&](int i) { return QVariant(cellText(sheet.cell(1 + i, 0))); },
        [&](Table &table, int i) {
            const int row = 1 + i;
            bool ok = table.field(QStringLiteral("Name")).setString(cellText(sheet.cell(row, 0))) &&
                      table.field(QStringLiteral("Descr"))
                          .setString(cellText(sheet.cell(row, DescrColumn)));
            for (int column = 1; ok && column <= int(std::size(NumberFields)); ++column)
                ok = table.field(QLatin1String(NumberFields[column - 1]))
                         .setDouble(cellNumber(sheet.cell(row, column)));
            if (ok)
                data::setRgbFromLab(table);
            return ok;
        });
}

XlsSheet tableSheet(const Table &table, const QString &sheetName)
{
    XlsSheet sheet{sheetName, table.fieldNames(), {}};
    const int columns = int(table.fieldDefs().size());
    sheet.rows.reserve(table.recordCount());
    for (int row = 0; row < table.recordCount(); ++row) {
        QVariantList values;
        values.reserve(columns);
        for (int column = 0; column < columns; ++column)
            values << table.value(row, column);
        sheet.rows << values;
    }
    return sheet;
}

} // namespace kzr::reports
