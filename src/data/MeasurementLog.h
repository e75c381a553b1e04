#pragma once

#include "data/Table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace kzr::data {

class Database;

// The table a job logs into: its identifier with every blank replaced by "_".
QString jobTableName(const QString &jobId);

// Why a job may not log into its table.
enum class JobTableRefusal {
    None,
    Reserved,      // the template's name or one the engine keeps for itself
    SharedWithJob, // another job's table has the same name (names compared without case)
    ForeignFields, // a table of that name exists with fields other than the template's
    NameTooLong,   // longer than the server's identifiers: it would be cut, maybe onto another's
};

struct JobTableCheck
{
    JobTableRefusal refusal = JobTableRefusal::None;
    QString otherJob; // the job it shares its table with
};

// Whether the job may log into its table of the measurement database, given the identifiers of
// all jobs of the library. Two jobs never share a log, and a table that is no log (the opened
// file may be a colour database) is never written.
JobTableCheck checkJobTable(Database &database, const QString &jobId, const QStringList &allJobIds);

// Makes the job's table as an empty copy of the template's definition when it is missing.
bool ensureJobTable(Database &database, const QString &tableName, QString *error);

// One full measurement line as the log stores it.
struct LogReading
{
    QString rgb; // six upper-case hexadecimal digits, blue, green, red
    double L = 0, a = 0, b = 0, dE = 0, C = 0, M = 0, Y = 0, K = 0;
    QString ref; // two characters as they stand
};
LogReading readLogLine(const QString &line);

// Appends and posts the reading as a row stored at `when` with the note `info`; the cursor is then
// on the new row.
bool logReading(Table &table, const LogReading &reading, const QDateTime &when,
                const QString &info);

// The references A0 to A7, checked or not.
using ReferenceChecks = std::array<bool, 8>;

// The rows from the first moment of `from` up to the whole last second of `to`, without the
// rows of unchecked references (a row without reference stays). An invalid date leaves its end
// open.
QList<FilterTerm> logFilter(const QDate &from, const QDate &to, const ReferenceChecks &checked);

// The rows a table shows (through its filter, in its order) with their typed values, and the
// type of each field as a QMetaType id: what the exports write. Date-times come as their wall-clock
// date and time in a UTC QDateTime (read without a time-zone look-up per row).
QList<QVariantList> shownRows(const Table &table);
QList<int> columnTypes(const Table &table);
// The same for one stored value of a field, and for a table's definition: what an export that
// reads the rows one at a time writes.
QVariant shownValue(const FieldDef &field, const QVariant &stored);
QList<int> columnTypes(const QList<FieldDef> &fields);

} // namespace kzr::data
