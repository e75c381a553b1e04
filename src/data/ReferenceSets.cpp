/*
 * Reads, checks and writes the reference sets, each kept as a table named with the CALREF prefix
 * followed by the set's name. referenceSetNames finds the sets among the database's table names.
 * loadReferenceSet turns a set's first rows into column texts in Fields order. referenceCut
 * decides how many grid rows a save keeps, and saveReferenceSet empties or creates the table and
 * appends every row through appendReference inside one transaction. Column and Fields both index
 * the five texts of a ReferenceTexts row, so their orders must stay the same.
 */
#include "data/ReferenceSets.h"

#include "core/mymath.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <algorithm>

namespace kzr::data {

namespace {

enum Column { NameColumn, RgbColumn, LColumn, aColumn, bColumn };
const char *const Fields[] = {"Name", "rgb", "L", "a", "b"};

// A row counts only when L, a and b all hold text and not all three are the literal "0"; texts
// "0", "0", "0" give false, while "0", "0.0", "0" give true, because only the exact text "0" is
// compared.
bool complete(const ReferenceTexts &row)
{
    bool allZero = true;
    for (const int c : {LColumn, aColumn, bColumn}) {
        if (row[c].isEmpty())
            return false;
        allZero = allZero && row[c] == QLatin1String("0");
    }
    return !allZero;
}

// Each step runs only when the one before succeeded, so a failing setter leaves the row unposted
// and returns false. rgb is computed from the parsed L, a, b and never taken from the row's own
// rgb text.
bool appendReference(Table &table, const ReferenceTexts &row)
{
    const double L = GetReal(row[LColumn]), a = GetReal(row[aColumn]), b = GetReal(row[bColumn]);
    return table.append() && table.field(QStringLiteral("Name")).setString(row[NameColumn]) &&
           table.field(QStringLiteral("L")).setDouble(L) &&
           table.field(QStringLiteral("a")).setDouble(a) &&
           table.field(QStringLiteral("b")).setDouble(b) &&
           table.field(QStringLiteral("rgb")).setInteger(core::screenColourOfLab(L, a, b)) &&
           table.post();
}

} // namespace

QStringList referenceSetNames(const Database &database)
{
    QStringList names;
    // The test is case-sensitive, and a table named exactly "CALREF" is skipped because nothing
    // follows the prefix.
    for (const QString &table : database.tableNames())
        if (table.startsWith(TableName::CalRefPrefix) &&
            table.size() > TableName::CalRefPrefix.size())
            names << table.mid(TableName::CalRefPrefix.size());
    return names;
}

QList<ReferenceTexts> loadReferenceSet(Database &database, const QString &name, int maxRows,
                                       QString *error)
{
    QList<ReferenceTexts> rows;
    Table table(&database);
    table.setTableName(TableName::CalRefPrefix + name);
    // These cases return an empty list and leave error untouched; only a failed open reports a
    // message.
    if (!database.isConnected() || !table.exists())
        return rows;
    if (!table.open()) {
        if (error)
            *error = table.lastError();
        return rows;
    }
    // Stops at whichever is smaller, the table's record count or maxRows.
    for (int r = 0; r < table.recordCount() && r < maxRows; ++r) {
        ReferenceTexts row;
        for (int c = 0; c < int(row.size()); ++c)
            row[c] = table.text(r, table.fieldIndex(QLatin1String(Fields[c])));
        rows.append(row);
    }
    table.close();
    return rows;
}

ReferenceCut referenceCut(const QList<ReferenceTexts> &rows)
{
    // By default every row is kept and nothing is dropped.
    ReferenceCut cut{int(rows.size()), false};
    for (int r = 0; r < rows.size(); ++r) {
        if (complete(rows[r]))
            continue;
        // For complete, complete, incomplete, complete the cut keeps rows 0 and 1 (rows = 2), and
        // drops is true because row 3 is complete.
        cut.rows = r;
        cut.drops = std::any_of(rows.begin() + r + 1, rows.end(), complete);
        break;
    }
    return cut;
}

QString saveReferenceSet(Database &database, const QString &name, const QList<ReferenceTexts> &rows)
{
    if (!database.transaction())
        return database.lastError();
    Table table(&database);
    table.setTableName(TableName::CalRefPrefix + name);
    // An existing table skips create; emptyTable then deletes its rows, and open loads the now
    // empty table, so append and post have fields to fill.
    bool ok =
        (table.exists() || table.create(calRefFields())) && table.emptyTable() && table.open();
    // The batch blocks per-row signals and spares each appended row its own savepoint, since the
    // surrounding transaction already undoes everything.
    table.beginBatch();
    for (qsizetype r = 0; ok && r < rows.size(); ++r)
        ok = appendReference(table, rows[r]);
    table.endBatch();
    // The table's message is taken before close, which could otherwise clear the state it came
    // from.
    const QString error = table.lastError();
    table.close();
    if (ok && database.commit())
        return QString();
    database.rollback();
    // When every row was written, the failure lies in commit, so the database's message is
    // returned; otherwise the table's message names the failing step.
    return ok ? database.lastError() : error;
}

} // namespace kzr::data
