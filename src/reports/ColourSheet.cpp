#include "reports/ColourSheet.h"

#include "core/mymath.h"
#include "data/ColourCopy.h"
#include "data/Database.h"
#include "data/FieldValue.h"
#include "data/Table.h"
#include "reports/XlsReader.h"

#include <QSet>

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

SheetImport importColourSheet(const XlsReader &sheet, Table &colours)
{
    SheetImport outcome;
    const int nameField = colours.fieldIndex(QStringLiteral("Name"));
    if (nameField < 0) {
        outcome.error = QObject::tr("A colour table without a Name field");
        return outcome;
    }
    data::Database *database = colours.database();
    // An edit the user left unposted is posted on its own, before the import.
    if (!colours.post()) {
        outcome.error = colours.lastError();
        return outcome;
    }
    if (!database->transaction()) {
        outcome.error = database->lastError();
        return outcome;
    }
    colours.beginBatch();
    // Read inside the write lock: no other user can add a name until the commit.
    bool ok = colours.refresh();
    QSet<QString> names;
    for (int row = 0; ok && row < colours.recordCount(); ++row)
        names.insert(colours.text(row, nameField));
    const data::FieldDef &nameDef = colours.fieldDefs()[nameField];
    for (int row = 1; ok && row < sheet.rowCount(); ++row) {
        const QString name = cellText(sheet.cell(row, 0));
        if (name.isEmpty())
            break;
        const auto stored = data::storedValue(nameDef, name);
        const QString storedName = stored ? stored->toString() : name;
        if (names.contains(storedName)) {
            ++outcome.skipped;
            continue;
        }
        ok = colours.append() && colours.field(nameField).setString(name) &&
             colours.field(QStringLiteral("Descr"))
                 .setString(cellText(sheet.cell(row, DescrColumn)));
        for (int column = 1; ok && column <= int(std::size(NumberFields)); ++column)
            ok = colours.field(QLatin1String(NumberFields[column - 1]))
                     .setDouble(cellNumber(sheet.cell(row, column)));
        if (ok)
            data::setRgbFromLab(colours);
        ok = ok && colours.post();
        if (ok) {
            names.insert(storedName);
            ++outcome.imported;
        }
    }
    if (!ok) {
        outcome.error = colours.lastError();
        colours.cancel();
    }
    if (ok && !database->commit()) {
        ok = false;
        outcome.error = database->lastError();
    }
    if (!ok) {
        database->rollback();
        outcome.imported = 0;
        outcome.skipped = 0;
        colours.refresh(); // drops the rows that were undone
    }
    colours.endBatch();
    return outcome;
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
