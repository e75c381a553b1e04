/*
 * Keeps one job's tolerance overrides in the JOBTOL table and applies them when gathering the
 * job's colours. readJobTolerance and writeJobTolerance each open their own Table on the database
 * and find the job's row by JOBID; writing first creates the table with an index on JOBID when it
 * is missing. jobReferences takes the colour names of a JOBLIB row, finds each by Name in the
 * colour table and builds its reference, the job's overrides taking precedence over the colour's
 * own tolerances. referencePlace maps a reading's reference text to one of the eight slots.
 */
#include "data/JobTolerance.h"

#include "data/Database.h"
#include "data/Table.h"

namespace kzr::data {

namespace {

QList<FieldDef> jobToleranceFields()
{
    return {{QStringLiteral("JOBID"), FieldType::Text, 30, true},
            {QStringLiteral("METRIC"), FieldType::Text, 8, false},
            {QStringLiteral("DETOL"), FieldType::Double, 0, false},
            {QStringLiteral("DTOL"), FieldType::Double, 0, false}};
}

// A null field stays nullopt, so an unset override is told apart from an override of 0.
std::optional<double> optionalNumber(const Field &field)
{
    return field.isNull() ? std::nullopt : std::optional<double>(field.asDouble());
}

// The reverse of optionalNumber: nullopt is written as a null field.
QVariant nullable(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// A colour's double field in the row, 0 when the table lacks it.
double number(const Table &table, int row, const char *name)
{
    const int column = table.fieldIndex(QLatin1String(name));
    return column < 0 ? 0 : table.value(row, column).toDouble();
}

} // namespace

JobTolerance readJobTolerance(Database &database, const QString &jobId)
{
    // An empty id or a missing table gives the defaults without creating anything.
    if (jobId.isEmpty() || !database.tableExists(JobToleranceTable))
        return {};
    Table table(&database);
    table.setTableName(JobToleranceTable);
    if (!table.open() || !table.locate(QStringLiteral("JOBID"), jobId))
        return {};
    return {table.field(QStringLiteral("METRIC")).asString().trimmed(),
            optionalNumber(table.field(QStringLiteral("DETOL"))),
            optionalNumber(table.field(QStringLiteral("DTOL")))};
}

bool writeJobTolerance(Database &database, const QString &jobId, const JobTolerance &tolerance,
                       QString *error)
{
    Table table(&database);
    table.setTableName(JobToleranceTable);
    // The steps are chained with && so the first failure skips the rest; a job's existing row is
    // edited in place and only a job without one gets a new row.
    const bool written =
        (database.tableExists(JobToleranceTable) ||
         table.create(jobToleranceFields(),
                      {{QStringLiteral("JOBTOLID"), {QStringLiteral("JOBID")}, true}})) &&
        table.open() &&
        (table.locate(QStringLiteral("JOBID"), jobId) ? table.edit() : table.append()) &&
        table.field(QStringLiteral("JOBID")).setString(jobId) &&
        table.field(QStringLiteral("METRIC")).setString(tolerance.metric) &&
        table.field(QStringLiteral("DETOL")).setValue(nullable(tolerance.dE)) &&
        table.field(QStringLiteral("DTOL")).setValue(nullable(tolerance.dTol)) && table.post();
    // The error is taken before cancel, which drops a half-filled edit or append left by the
    // failed step.
    if (!written) {
        if (error)
            *error = table.lastError();
        table.cancel();
    }
    return written;
}

JobReferences jobReferences(const Table &jobs, int jobRow, const Table &colours,
                            const JobTolerance &tolerance)
{
    JobReferences references;
    // A row outside the job table leaves all eight slots empty.
    if (jobRow < 0 || jobRow >= jobs.recordCount())
        return references;
    const int nameColumn = colours.fieldIndex(QStringLiteral("Name"));
    // Slot 0 reads COLOR1 up to slot 7 reading COLOR8; a missing column, an empty name or a name
    // the colour table lacks leaves the slot nullopt.
    for (int slot = 0; slot < int(references.size()); ++slot) {
        const int column = jobs.fieldIndex(QStringLiteral("COLOR%1").arg(slot + 1));
        const QString name = column < 0 ? QString() : jobs.text(jobRow, column);
        const int row =
            name.isEmpty() || nameColumn < 0 ? -1 : colours.find(QStringLiteral("Name"), name);
        if (row < 0)
            continue;
        references[slot] = JobReference{name,
                                        number(colours, row, "L"),
                                        number(colours, row, "a"),
                                        number(colours, row, "b"),
                                        {number(colours, row, "C"), number(colours, row, "M"),
                                         number(colours, row, "Y"), number(colours, row, "K")},
                                        tolerance.dE.value_or(number(colours, row, "dE")),
                                        tolerance.dTol.value_or(number(colours, row, "D-Tol"))};
    }
    return references;
}

int referencePlace(const QString &ref)
{
    const QString r = ref.trimmed();
    // " a3 " trims to "a3" and gives 3; "A8", "B0" or "A10" give -1.
    if (r.size() != 2 || r[0].toUpper() != QLatin1Char('A') || r[1] < QLatin1Char('0') ||
        r[1] > QLatin1Char('7'))
        return -1;
    return r[1].unicode() - '0';
}

} // namespace kzr::data
