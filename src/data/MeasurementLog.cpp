/*
 * Prepares a job's measurement log table, fills it and reads it back for display and export.
 * checkJobTable decides whether a job may use the table named after its id, ensureJobTable then
 * makes that table as a copy of the template TableName::DataTab, readLogLine cuts an instrument
 * line into a LogReading and logReading appends it as a row. logFilter builds the filter terms for
 * a date range and a choice of references, and shownRows, shownValue and columnTypes turn stored
 * rows into typed values with matching QMetaType ids.
 */
#include "data/MeasurementLog.h"

#include "core/mymath.h"
#include "data/Database.h"
#include "data/FieldValue.h"
#include "data/Schemas.h"
#include "device/Lines.h"

namespace kzr::data {

namespace {

// Fields match by position, by name without regard to case and by type; sizes are not compared.
bool sameFields(const QList<FieldDef> &a, const QList<FieldDef> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].type != b[i].type)
            return false;
    return true;
}

bool fieldsOf(Database &database, const QString &tableName, QList<FieldDef> *fields)
{
    Table table(&database);
    table.setTableName(tableName);
    return table.readFields(fields);
}

} // namespace

QString jobTableName(const QString &jobId)
{
    return QString(jobId).replace(QLatin1Char(' '), QLatin1Char('_'));
}

JobTableCheck checkJobTable(Database &database, const QString &jobId, const QStringList &allJobIds)
{
    // The checks run in order and the first one that fails decides the refusal.
    const QString name = jobTableName(jobId);
    // SQLite keeps every name beginning with "sqlite_" for itself.
    if (name.compare(TableName::DataTab, Qt::CaseInsensitive) == 0 ||
        name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return {JobTableRefusal::Reserved, {}};
    if (!database.isValidName(name))
        return {JobTableRefusal::NameTooLong, {}};
    // "Job 1" and "JOB_1" both give a table named alike without case, so each job is refused as
    // sharing with the other.
    for (const QString &other : allJobIds)
        if (other != jobId && jobTableName(other).compare(name, Qt::CaseInsensitive) == 0)
            return {JobTableRefusal::SharedWithJob, other};
    // A missing table passes, since ensureJobTable will make it; an existing one whose fields
    // cannot be read or differ from the template is refused.
    if (database.tableExists(name)) {
        QList<FieldDef> template_, fields;
        if (!fieldsOf(database, TableName::DataTab, &template_) ||
            !fieldsOf(database, name, &fields) || !sameFields(template_, fields))
            return {JobTableRefusal::ForeignFields, {}};
    }
    return {};
}

// `error` must not be null when the copy fails; an existing table is kept as it is, whatever its
// fields.
bool ensureJobTable(Database &database, const QString &tableName, QString *error)
{
    if (database.tableExists(tableName))
        return true;
    Table pattern(&database);
    pattern.setTableName(TableName::DataTab);
    if (pattern.copyDefinitionTo(tableName))
        return true;
    *error = pattern.lastError();
    return false;
}

LogReading readLogLine(const QString &line)
{
    using kzr::device::lineField;
    LogReading r;
    // Each value is cut from fixed character positions of the line: densities C, M, Y, K, then L,
    // a, b, the two-character reference and dE.
    r.C = GetReal(lineField(line, 2, 8));
    r.M = GetReal(lineField(line, 11, 17));
    r.Y = GetReal(lineField(line, 20, 26));
    r.K = GetReal(lineField(line, 29, 35));
    r.L = GetReal(lineField(line, 38, 44));
    r.a = GetReal(lineField(line, 47, 53));
    r.b = GetReal(lineField(line, 56, 62));
    r.ref = lineField(line, 64, 65);
    r.dE = GetReal(lineField(line, 69, 74));
    // Keeps the low 24 bits of the screen colour as six zero-padded upper-case hexadecimal digits.
    r.rgb = QStringLiteral("%1")
                .arg(quint32(core::screenColourOfLab(r.L, r.a, r.b)) & 0xffffff, 6, 16,
                     QLatin1Char('0'))
                .toUpper();
    return r;
}

bool logReading(Table &table, const LogReading &reading, const QDateTime &when, const QString &info)
{
    if (!table.append())
        return false;
    // The names must match the template's fields; setValue results are not checked, so post alone
    // decides success.
    const std::pair<const char *, QVariant> values[] = {
        {"RGB", reading.rgb}, {"L", reading.L},     {"a", reading.a},   {"b", reading.b},
        {"dE", reading.dE},   {"C", reading.C},     {"M", reading.M},   {"Y", reading.Y},
        {"K", reading.K},     {"REF", reading.ref}, {"DATETIME", when}, {"INFO", info},
    };
    for (const auto &[name, value] : values)
        table.field(QLatin1String(name)).setValue(value);
    return table.post();
}

QList<FilterTerm> logFilter(const QDate &from, const QDate &to, const ReferenceChecks &checked)
{
    const QString dateTime = QStringLiteral("DATETIME");
    QList<FilterTerm> terms;
    // `from` counts from midnight at its start; `to` adds a term before midnight after it, so its
    // whole day is inside.
    if (from.isValid())
        terms.append({dateTime, FilterTerm::Ge, QDateTime(from, QTime(0, 0))});
    if (to.isValid())
        terms.append({dateTime, FilterTerm::Lt, QDateTime(to.addDays(1), QTime(0, 0))});
    // Each unchecked reference i adds REF not equal to "Ai"; with only index 0 checked, seven
    // terms leave out A1 to A7.
    for (int i = 0; i < int(checked.size()); ++i)
        if (!checked[i])
            terms.append({QStringLiteral("REF"), FilterTerm::Ne, QStringLiteral("A%1").arg(i)});
    return terms;
}

QList<QVariantList> shownRows(const Table &table)
{
    QList<QVariantList> rows;
    const QList<FieldDef> &fields = table.fieldDefs();
    rows.reserve(table.recordCount());
    for (int r = 0; r < table.recordCount(); ++r) {
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            row.append(shownValue(fields[c], table.rawValue(r, c)));
        rows.append(std::move(row));
    }
    return rows;
}

QVariant shownValue(const FieldDef &field, const QVariant &stored)
{
    // Only non-null date-times take the fast path; everything else reads as typedValue gives it.
    if (field.type != FieldType::DateTime || stored.isNull())
        return typedValue(field.type, stored);
    // The wall-clock date and time, without a time-zone look-up per row.
    const auto [date, time] = storedDateAndTime(stored.toString());
    return QDateTime(date, time, Qt::UTC);
}

QList<int> columnTypes(const Table &table)
{
    return columnTypes(table.fieldDefs());
}

// The ids follow typedValue's results: booleans report Bool although stored as integers,
// date-times QDateTime although stored as text.
QList<int> columnTypes(const QList<FieldDef> &fields)
{
    QList<int> types;
    for (const FieldDef &field : fields) {
        switch (field.type) {
        case FieldType::Text:
            types << QMetaType::QString;
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            types << QMetaType::LongLong;
            break;
        case FieldType::Double:
            types << QMetaType::Double;
            break;
        case FieldType::Boolean:
            types << QMetaType::Bool;
            break;
        case FieldType::DateTime:
            types << QMetaType::QDateTime;
            break;
        }
    }
    return types;
}

} // namespace kzr::data
