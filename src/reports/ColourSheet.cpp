/*
 * Checks a sheet of cells row by row against the colour columns, appends the rows that pass to a
 * colour table, turns a table into a sheet for export, and writes the summary the user sees.
 * checkColourSheet runs checkRow on each row and keeps both the colours and the first refusals.
 * importColourSheet hands those colours to appendNewColours, and sheetImportSummary formats that
 * result's counts and the kept refusals.
 */
#include "reports/ColourSheet.h"

#include "core/Language.h"
#include "data/ColourCopy.h"
#include "data/Table.h"
#include "reports/CellGrid.h"

#include <QFileInfo>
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
// Columns are 0 Name, 1 to 9 the NumberFields in order, 10 Descr, so a number column's field is
// NumberFields[column - 1].
constexpr int DescrColumn = 10;

// A cell as the text a spreadsheet shows for it: numbers in their shortest form.
QString cellText(const XlsCell &cell)
{
    // Fifteen significant digits, so 12.5 shows as "12.5" and 1e20 as "1e+20".
    return cell.kind == XlsCell::Kind::Number ? QString::number(cell.number, 'g', 15) : cell.text;
}

QString columnName(int column)
{
    return column == 0             ? QStringLiteral("Name")
           : column == DescrColumn ? QStringLiteral("Descr")
                                   : QLatin1String(data::fieldLimit(NumberFields[column - 1]).name);
}

SheetRefusal::Reason reasonOf(ValueProblem problem)
{
    // Every problem other than Empty and NotNumber is reported as OutOfRange.
    return problem == ValueProblem::Empty       ? SheetRefusal::Reason::Empty
           : problem == ValueProblem::NotNumber ? SheetRefusal::Reason::NotNumber
                                                : SheetRefusal::Reason::OutOfRange;
}

// The row's colour, or why it cannot be imported. A refusal's texts are made only for the cell
// refused: most cells pass, and a sheet has hundreds of thousands of them.
std::variant<SheetColour, SheetRefusal> checkRow(const CellGrid &sheet, int row)
{
    // Grid rows start at 0 and the spreadsheet program counts from 1, so grid row 1 is reported as
    // row 2. Name and description are taken here, and the values start at zero.
    SheetColour colour{
        row + 1, cellText(sheet.cell(row, 0)), cellText(sheet.cell(row, DescrColumn)), {}};
    // Columns are checked left to right and the first failing one is returned, so an error value
    // in Descr is reported only when every number column passed.
    for (int column = 0; column <= DescrColumn; ++column) {
        const XlsCell cell = sheet.cell(row, column);
        if (cell.kind == XlsCell::Kind::Error)
            return SheetRefusal{row + 1, columnName(column), SheetRefusal::Reason::Error, cell.text,
                                std::nullopt};
        if (column == 0 || column == DescrColumn)
            continue;
        const ValueField field = NumberFields[std::size_t(column - 1)];
        const bool required =
            field == ValueField::L || field == ValueField::a || field == ValueField::b;
        const bool number = cell.kind == XlsCell::Kind::Number;
        data::ValueCheck check;
        // A number cell is checked by its value; an empty text in a column other than L, a and b
        // counts as 0; any other text, blank L, a or b included, is left to checkValue's reading
        // of text, which decides the problem.
        if (number)
            check = data::checkValue(field, cell.number);
        else if (!required && cell.text.trimmed().isEmpty())
            check = {ValueProblem::None, 0.0};
        else
            check = data::checkValue(field, cell.text);
        if (!check.ok()) {
            // A refused number is shown in the user's locale without grouping: 1234.5 reads
            // "1234,5" under a German locale.
            QString text = cell.text;
            if (number) {
                QLocale locale;
                locale.setNumberOptions(QLocale::OmitGroupSeparator);
                text = locale.toString(cell.number, 'g', 15);
            }
            return SheetRefusal{row + 1, columnName(column), reasonOf(check.problem), text, field};
        }
        // Only a value that passed its check is stored, in the slot of its column.
        colour.values[std::size_t(column - 1)] = check.value;
    }
    return colour;
}

} // namespace

CheckedSheet checkColourSheet(const CellGrid &sheet)
{
    CheckedSheet checked;
    // Row 0 is the heading; the colours end at the first row without a name.
    for (int row = 1; row < sheet.rowCount() && !cellText(sheet.cell(row, 0)).isEmpty(); ++row) {
        auto result = checkRow(sheet, row);
        // Every refused row is counted, but only the first FirstRefusals are kept: 8 refused rows
        // keep 5.
        if (auto *colour = std::get_if<SheetColour>(&result))
            checked.colours << *colour;
        else if (++checked.refused <= CheckedSheet::FirstRefusals)
            checked.refusals << std::get<SheetRefusal>(result);
    }
    return checked;
}

SheetImport importColourSheet(const CellGrid &sheet, Table &colours)
{
    // The whole sheet is checked before the table is touched, so a refused row never stops the
    // writing.
    const CheckedSheet checked = checkColourSheet(sheet);
    const QList<SheetColour> &rows = checked.colours;
    const data::CopyOutcome written = data::appendNewColours(
        colours, int(rows.size()), [&](int i) { return QVariant(rows[i].name); },
        [&](Table &table, int i) {
            // The && stops at the first field that cannot be set, and then false is returned for
            // the row.
            bool ok = table.field(QStringLiteral("Name")).setString(rows[i].name) &&
                      table.field(QStringLiteral("Descr")).setString(rows[i].descr);
            for (std::size_t k = 0; ok && k < NumberFields.size(); ++k)
                ok = table.field(QLatin1String(data::fieldLimit(NumberFields[k]).name))
                         .setDouble(rows[i].values[k]);
            // RGB is computed only once every field of the row has been set.
            if (ok)
                data::setRgbFromLab(table);
            return ok;
        });
    return {written, checked.refused, checked.refusals};
}

XlsSheet tableSheet(const Table &table, const QString &sheetName)
{
    // The table's field names form the heading; values are read by row and column index.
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

namespace {

QString messages(int entry)
{
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

} // namespace

QString sheetImportSummary(const SheetImport &imported)
{
    const data::CopyOutcome &outcome = imported.written;
    // Without refused rows the summary is one message with the imported and skipped counts.
    if (imported.refused == 0)
        return messages(31).arg(outcome.copied).arg(outcome.skipped);
    const auto text = [](int entry) { return GetLanguageString(IndexOf("SHEETIMPORT") + entry); };
    QStringList lines{text(1).arg(outcome.copied).arg(outcome.skipped).arg(imported.refused)};
    // Each refusal is a copy, so its text can be shortened without changing the import's result.
    for (SheetRefusal r : imported.refusals) {
        // A long cell is shown by its start.
        constexpr int Shown = 40;
        // A 50-character cell becomes its first 39 characters and an ellipsis: 40 in all.
        if (r.text.size() > Shown)
            r.text = r.text.left(Shown - 1) + QChar(0x2026);
        switch (r.reason) {
        case SheetRefusal::Reason::NotNumber:
            lines << text(2).arg(r.row).arg(r.column, r.text);
            break;
        case SheetRefusal::Reason::Empty:
            lines << text(3).arg(r.row).arg(r.column);
            break;
        case SheetRefusal::Reason::OutOfRange: {
            // OutOfRange comes only from a number column, for which checkRow passes the field, so
            // field holds a value here.
            const data::FieldLimit &limit = data::fieldLimit(*r.field);
            lines << text(4).arg(r.row).arg(r.column, r.text,
                                            data::fieldValueText(*r.field, limit.min),
                                            data::fieldValueText(*r.field, limit.max));
            break;
        }
        case SheetRefusal::Reason::Error:
            lines << text(5).arg(r.row).arg(r.column, r.text);
            break;
        }
    }
    // With 8 refused and 5 kept, a last line tells of the 3 not listed.
    if (imported.refused > imported.refusals.size())
        lines << text(6).arg(imported.refused - imported.refusals.size());
    return lines.join(u'\n');
}

} // namespace kzr::reports
