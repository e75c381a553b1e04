#include "reports/ColourSheet.h"

#include "data/ColourCopy.h"
#include "data/Table.h"
#include "reports/XlsReader.h"

#include <QLocale>
#include <array>
#include <variant>

namespace kzr::reports {

using data::Table;
using data::ValueField;
using data::ValueProblem;

namespace {

// The sheet's columns after the name, in order, then the description.
constexpr std::array<ValueField, 9> NumberFields{ValueField::L,  ValueField::a, ValueField::b,
                                                 ValueField::dE, ValueField::C, ValueField::M,
                                                 ValueField::Y,  ValueField::K, ValueField::DTol};
constexpr int DescrColumn = 10;

// A cell as the text a spreadsheet shows for it: numbers in their shortest form.
QString cellText(const XlsCell &cell)
{
    return cell.kind == XlsCell::Kind::Number ? QString::number(cell.number, 'g', 15) : cell.text;
}

QString columnName(int column)
{
    return column == 0             ? QStringLiteral("Name")
           : column == DescrColumn ? QStringLiteral("Descr")
                                   : QLatin1String(data::fieldLimit(NumberFields[column - 1]).name);
}

struct SheetRow
{
    int row; // index in the sheet
    std::array<double, NumberFields.size()> values;
};

// The row's numbers, or why it cannot be imported. L, a and b must be given, the other
// numbers may be empty (0).
std::variant<SheetRow, SheetRefusal> checkRow(const XlsReader &sheet, int row)
{
    SheetRow values{row, {}};
    for (int column = 0; column <= DescrColumn; ++column) {
        const XlsCell cell = sheet.cell(row, column);
        SheetRefusal refusal{row + 1, columnName(column), SheetRefusal::Reason::Error, cell.text,
                             std::nullopt};
        if (cell.kind == XlsCell::Kind::Error)
            return refusal;
        if (column == 0 || column == DescrColumn)
            continue;
        const ValueField field = NumberFields[std::size_t(column - 1)];
        const bool required =
            field == ValueField::L || field == ValueField::a || field == ValueField::b;
        data::ValueCheck check;
        if (cell.kind == XlsCell::Kind::Number) {
            check = data::checkValue(field, cell.number);
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            refusal.text = locale.toString(cell.number, 'g', 15);
        } else if (!required && cell.text.trimmed().isEmpty()) {
            check = {ValueProblem::None, 0.0};
        } else {
            check = data::checkValue(field, cell.text);
        }
        if (!check.ok()) {
            refusal.reason = check.problem == ValueProblem::Empty ? SheetRefusal::Reason::Empty
                             : check.problem == ValueProblem::NotNumber
                                 ? SheetRefusal::Reason::NotNumber
                                 : SheetRefusal::Reason::OutOfRange;
            refusal.field = field;
            return refusal;
        }
        values.values[std::size_t(column - 1)] = check.value;
    }
    return values;
}

} // namespace

SheetImport importColourSheet(const XlsReader &sheet, Table &colours)
{
    SheetImport result;
    // Row 0 is the heading; the colours end at the first row without a name.
    QList<SheetRow> rows;
    for (int row = 1; row < sheet.rowCount() && !cellText(sheet.cell(row, 0)).isEmpty(); ++row) {
        auto checked = checkRow(sheet, row);
        if (auto *values = std::get_if<SheetRow>(&checked)) {
            rows << *values;
            continue;
        }
        if (++result.refused <= SheetImport::FirstRefusals)
            result.refusals << std::get<SheetRefusal>(checked);
    }
    result.written = data::appendNewColours(
        colours, int(rows.size()),
        [&](int i) { return QVariant(cellText(sheet.cell(rows[i].row, 0))); },
        [&](Table &table, int i) {
            const int row = rows[i].row;
            bool ok = table.field(QStringLiteral("Name")).setString(cellText(sheet.cell(row, 0))) &&
                      table.field(QStringLiteral("Descr"))
                          .setString(cellText(sheet.cell(row, DescrColumn)));
            for (std::size_t k = 0; ok && k < NumberFields.size(); ++k)
                ok = table.field(QLatin1String(data::fieldLimit(NumberFields[k]).name))
                         .setDouble(rows[i].values[k]);
            if (ok)
                data::setRgbFromLab(table);
            return ok;
        });
    return result;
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
