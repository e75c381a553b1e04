#include "service/JobStatistics.h"

#include "data/Table.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kzr::service {

namespace {

// The columns of L, a, b, C, M, Y, K and REF; empty when the table lacks one.
QList<int> readingColumns(const data::Table &log)
{
    QList<int> columns;
    for (const char *name : {"L", "a", "b", "C", "M", "Y", "K", "REF"})
        columns << log.fieldIndex(QLatin1String(name));
    return columns.contains(-1) ? QList<int>() : columns;
}

// Read as stored: a log's rows are many.
JobReading readingAt(const data::Table &log, int row, const QList<int> &columns)
{
    const auto number = [&](int i) { return log.rawValue(row, columns[i]).toDouble(); };
    return {data::referencePlace(log.rawValue(row, columns[7]).toString()),
            {number(0), number(1), number(2)},
            {number(3), number(4), number(5), number(6)}};
}

} // namespace

QList<JobReading> logReadings(const data::Table &log)
{
    QList<JobReading> readings;
    const QList<int> columns = readingColumns(log);
    if (columns.isEmpty())
        return readings;
    readings.reserve(log.recordCount());
    for (int r = 0; r < log.recordCount(); ++r)
        readings.append(readingAt(log, r, columns));
    return readings;
}

JobReading logReading(const data::Table &log, int row)
{
    const QList<int> columns = readingColumns(log);
    if (columns.isEmpty() || row < 0 || row >= log.recordCount())
        return {};
    return readingAt(log, row, columns);
}

Judgement judge(const data::JobReference &reference, DeltaEMetric metric, const JobReading &reading)
{
    const double difference = deltaE(metric, {reference.L, reference.a, reference.b}, reading.lab);
    const auto strongest =
        std::max_element(reference.densities.cbegin(), reference.densities.cend());
    const auto channel = strongest - reference.densities.cbegin();
    const bool densityPasses = *strongest <= 0 || std::fabs(reading.densities[channel] -
                                                            *strongest) <= reference.dTol + 1e-9;
    const bool passes = difference <= reference.dE + 1e-9 && densityPasses;
    return {passes ? Verdict::Pass : Verdict::Fail, difference};
}

Judgement JobJudge::judge(const JobReading &reading) const
{
    if (reading.place < 0 || reading.place >= int(references.size()) || !references[reading.place])
        return {};
    return service::judge(*references[reading.place], metric, reading);
}

double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    const double rank = (double(values.size()) - 1) * std::clamp(p, 0.0, 1.0);
    const auto lower = std::size_t(rank);
    std::nth_element(values.begin(), values.begin() + lower, values.end());
    const double below = values[lower];
    if (lower + 1 >= values.size())
        return below;
    const double above = *std::min_element(values.begin() + lower + 1, values.end());
    return below + (rank - double(lower)) * (above - below);
}

DeltaEStatistics deltaEStatistics(std::vector<double> differences, int passed)
{
    DeltaEStatistics s;
    s.count = int(differences.size());
    s.passed = passed;
    if (differences.empty())
        return s;
    const double n = double(differences.size());
    s.mean = std::accumulate(differences.cbegin(), differences.cend(), 0.0) / n;
    double squares = 0;
    for (double d : differences)
        squares += (d - s.mean) * (d - s.mean);
    s.sd = differences.size() > 1 ? std::sqrt(squares / (n - 1)) : 0;
    s.max = *std::max_element(differences.cbegin(), differences.cend());
    s.p95 = percentile(differences, 0.95);
    return s;
}

JobTally::JobTally(const QList<JobReading> &readings, const JobJudge &judge)
{
    for (const JobReading &reading : readings)
        add(reading, judge);
}

void JobTally::add(const JobReading &reading, const JobJudge &judge)
{
    const Judgement j = judge.judge(reading);
    if (j.verdict == Verdict::NoReference)
        return;
    m_differences[reading.place].push_back(j.dE);
    m_passed[reading.place] += j.verdict == Verdict::Pass;
}

JobStatistics JobTally::statistics() const
{
    JobStatistics statistics;
    std::vector<double> all;
    int allPassed = 0;
    for (std::size_t place = 0; place < m_differences.size(); ++place) {
        all.insert(all.end(), m_differences[place].cbegin(), m_differences[place].cend());
        allPassed += m_passed[place];
        statistics.places[place] = deltaEStatistics(m_differences[place], m_passed[place]);
    }
    statistics.job = deltaEStatistics(std::move(all), allPassed);
    return statistics;
}

JobStatistics jobStatistics(const QList<JobReading> &readings, const JobJudge &judge)
{
    return JobTally(readings, judge).statistics();
}

JobJudge jobJudge(data::Database &database, const data::Table &jobs, const data::Table &colours,
                  const QString &jobId)
{
    JobJudge judge;
    if (jobId.isEmpty())
        return judge;
    const data::JobTolerance tolerance = data::readJobTolerance(database, jobId);
    judge.references = data::jobReferences(jobs, jobs.find("JOBID", jobId), colours, tolerance);
    judge.metric = metricOfCode(tolerance.metric).value_or(DefaultMetric);
    return judge;
}

} // namespace kzr::service
