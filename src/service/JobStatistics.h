#pragma once

#include "data/JobTolerance.h"
#include "service/ColourDifference.h"

#include <QList>
#include <array>
#include <vector>

namespace kzr::data {
class Database;
class Table;
} // namespace kzr::data

namespace kzr::service {

// One logged reading as the judgement needs it.
struct JobReading
{
    int place = -1; // data::referencePlace() of its REF
    Lab lab;
    std::array<double, 4> densities{}; // C, M, Y, K
};

// The shown rows of an open log table (through its filter, in its order).
QList<JobReading> logReadings(const data::Table &log);
// One row of it; a reading without reference for a row it does not show.
JobReading logReading(const data::Table &log, int row);

enum class Verdict { NoReference, Pass, Fail };

struct Judgement
{
    Verdict verdict = Verdict::NoReference;
    double dE = 0; // in the job's formula; 0 without a reference
};

// A job's colours and formula: judges a reading against the colour its reference names.
// It passes when its difference is within the colour's dE tolerance and, where the colour has
// densities, the density of the colour's strongest channel is within D-Tol of the colour's.
struct JobJudge
{
    data::JobReferences references{};
    DeltaEMetric metric = DefaultMetric;

    Judgement judge(const JobReading &reading) const;
    bool operator==(const JobJudge &) const = default;
};

// The judge of a job as stored: its colours from the library, its formula and tolerances from
// the colour database; the default judge without references for a job not in `jobs`.
JobJudge jobJudge(data::Database &database, const data::Table &jobs, const data::Table &colours,
                  const QString &jobId);

// The difference and the density check of one reading.
Judgement judge(const data::JobReference &reference, DeltaEMetric metric,
                const JobReading &reading);

// Count, mean, sample standard deviation (0 for fewer than two), maximum and 95th percentile of
// the differences, and how many passed.
struct DeltaEStatistics
{
    int count = 0;
    double mean = 0, sd = 0, max = 0, p95 = 0;
    int passed = 0;
    double passRate() const { return count > 0 ? double(passed) / count : 0; }
};

// Per place and for the whole job: readings without a job colour are left out.
struct JobStatistics
{
    std::array<DeltaEStatistics, 8> places{};
    DeltaEStatistics job;
};

// The p-th percentile (0 to 1) by linear interpolation between the closest ranks of the sorted
// values (rank (n - 1) p, counted from 0), as spreadsheets' PERCENTILE.INC does; 0 for none.
// The values are reordered.
double percentile(std::vector<double> &values, double p);
// The same of values already in ascending order.
double sortedPercentile(const std::vector<double> &sorted, double p);

// The judged differences of a job's readings by place and for the whole job, kept so that a new
// reading is added in time independent of the others': sorted for the maximum and the
// percentile, with running mean and sum of squared deviations (Welford) in the readings' order.
class JobTally
{
public:
    JobTally() = default;
    JobTally(const QList<JobReading> &readings, const JobJudge &judge);
    void add(const JobReading &reading, const JobJudge &judge);
    JobStatistics statistics() const;

private:
    struct Differences
    {
        std::vector<double> sorted;
        double mean = 0, squares = 0;
        int passed = 0;
        void add(double difference, bool passes, bool keepSorted);
        DeltaEStatistics statistics() const;
    };
    // The reading's difference is placed among the sorted ones, or appended for a sort later.
    void add(const JobReading &reading, const JobJudge &judge, bool keepSorted);

    std::array<Differences, 8> m_places;
    Differences m_job;
};

JobStatistics jobStatistics(const QList<JobReading> &readings, const JobJudge &judge);

} // namespace kzr::service
