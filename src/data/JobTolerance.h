#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kzr::data {

class Database;
class Table;

// A job's own way of judging its readings, kept in a table of its own in the colour database
// ("JOBTOL"), so the described tables stay as they are: older program versions ignore it, and a
// database without it judges every job by the defaults.
struct JobTolerance
{
    QString metric;             // the formula's stored code; empty: the default formula
    std::optional<double> dE;   // replaces every colour's own dE tolerance when set
    std::optional<double> dTol; // replaces every colour's own D-Tol when set
    bool operator==(const JobTolerance &) const = default;
};

inline const QString JobToleranceTable = QStringLiteral("JOBTOL");

// The job's choices; the defaults when the table or the job's row is missing or unreadable.
JobTolerance readJobTolerance(Database &database, const QString &jobId);
// Stores the job's choices, making the table when it is missing.
bool writeJobTolerance(Database &database, const QString &jobId, const JobTolerance &tolerance,
                       QString *error);

// One colour of a job as the library stores it, with the tolerances that judge readings of it.
struct JobReference
{
    QString name;
    double L = 0, a = 0, b = 0;
    std::array<double, 4> densities{}; // C, M, Y, K
    double dE = 0;                     // colour tolerance in the job's formula
    double dTol = 0;                   // density tolerance
    bool operator==(const JobReference &) const = default;
};
using JobReferences = std::array<std::optional<JobReference>, 8>;

// The job's eight colours (the JOBLIB row `jobRow`, names looked up in COLORLIB), each with the
// job's overrides applied. An empty slot or a name the library does not hold stays empty. No
// cursor moves.
JobReferences jobReferences(const Table &jobs, int jobRow, const Table &colours,
                            const JobTolerance &tolerance);

// The job colour a reading's reference names: the instrument reports book A's eight references,
// where DOWNLOAD puts the job's colours, as "A0" to "A7" (places 0 to 7); -1 for any other.
int referencePlace(const QString &ref);

} // namespace kzr::data
