/*
 * Turns a log table's rows into readings, judges each against its job's reference colour, and sums
 * the judged differences per place and for the whole job. logReadings and logReading look up the
 * eight needed columns once, then read rows by raw value. JobJudge picks a reading's reference by
 * its place and calls judge, which checks the colour difference and the strongest density channel.
 * JobTally feeds each judged difference into one Differences for its place and one for the job. It
 * appends and sorts at the end when built from a list, and inserts in order when add is used.
 */
#include "service/JobStatistics.h"

#include "data/Table.h"

#include <algorithm>
#include <cmath>

namespace kzr::service {

namespace {

// The columns of L, a, b, C, M, Y, K and REF; empty when the table lacks one.
QList<int> readingColumns(const data::Table &log)
{
    QList<int> columns;
    for (const char *name : {"L", "a", "b", "C", "M", "Y", "K", "REF"})
        columns << log.fieldIndex(QLatin1String(name));
    // All eight or none: when any name is missing (fieldIndex gives -1), the table yields no
    // readings rather than partial ones.
    return columns.contains(-1) ? QList<int>() : columns;
}

// Read as stored: a log's rows are many.
JobReading readingAt(const data::Table &log, int row, const QList<int> &columns)
{
    // columns[i] follows the names above: 0 to 2 are L, a, b; 3 to 6 are C, M, Y, K; 7 is REF.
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
    // A table without the columns or a row out of range gives a default reading with place -1,
    // which the judge treats as having no reference.
    if (columns.isEmpty() || row < 0 || row >= log.recordCount())
        return {};
    return readingAt(log, row, columns);
}

Judgement judge(const data::JobReference &reference, DeltaEMetric metric, const JobReading &reading)
{
    const double difference = deltaE(metric, {reference.L, reference.a, reference.b}, reading.lab);
    // The reference's largest density picks the channel that is checked; among equal ones the
    // first is taken.
    const auto strongest =
        std::max_element(reference.densities.cbegin(), reference.densities.cend());
    const auto channel = strongest - reference.densities.cbegin();
    // A strongest density of 0 or below means no density check, which passes. The 1e-9 slack keeps
    // a value equal to the tolerance from failing by rounding: 1.50 minus 1.40 computes slightly
    // above 0.10.
    const bool densityPasses = *strongest <= 0 || std::fabs(reading.densities[channel] -
                                                            *strongest) <= reference.dTol + 1e-9;
    const bool passes = difference <= reference.dE + 1e-9 && densityPasses;
    return {passes ? Verdict::Pass : Verdict::Fail, difference};
}

Judgement JobJudge::judge(const JobReading &reading) const
{
    // A place outside the references, or an empty entry, gives the default Judgement: NoReference
    // with dE 0.
    if (reading.place < 0 || reading.place >= int(references.size()) || !references[reading.place])
        return {};
    return service::judge(*references[reading.place], metric, reading);
}

double percentile(std::vector<double> &values, double p)
{
    std::sort(values.begin(), values.end());
    return sortedPercentile(values, p);
}

double sortedPercentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    // With five values and p 0.95 the rank is 3.8, so the result is sorted[3] + 0.8 × (sorted[4] −
    // sorted[3]).
    const double rank = (double(sorted.size()) - 1) * std::clamp(p, 0.0, 1.0);
    const auto lower = std::size_t(rank);
    const double below = sorted[lower];
    // At p 1, or with a single value, the rank is the last index and there is nothing above to
    // interpolate.
    if (lower + 1 >= sorted.size())
        return below;
    return below + (rank - double(lower)) * (sorted[lower + 1] - below);
}

void JobTally::Differences::add(double difference, bool passes, bool keepSorted)
{
    // upper_bound places an equal value after those already there; without keepSorted the value is
    // appended and the caller sorts later.
    sorted.insert(keepSorted ? std::upper_bound(sorted.begin(), sorted.end(), difference)
                             : sorted.end(),
                  difference);
    // Welford's update, with sorted.size() already counting the new value, so the insert must come
    // first. For 2 then 4, mean goes 2 then 3 and squares 0 then 2, so sd is √2.
    const double deviation = difference - mean;
    mean += deviation / double(sorted.size());
    squares += deviation * (difference - mean);
    passed += passes;
}

DeltaEStatistics JobTally::Differences::statistics() const
{
    DeltaEStatistics s;
    s.count = int(sorted.size());
    s.passed = passed;
    if (sorted.empty())
        return s;
    s.mean = mean;
    s.sd = sorted.size() > 1 ? std::sqrt(squares / double(sorted.size() - 1)) : 0;
    s.max = sorted.back();
    s.p95 = sortedPercentile(sorted, 0.95);
    return s;
}

JobTally::JobTally(const QList<JobReading> &readings, const JobJudge &judge)
{
    for (const JobReading &reading : readings)
        add(reading, judge, false);
    // Appended unsorted in the loop, then sorted once per list rather than searched on every
    // insert.
    std::sort(m_job.sorted.begin(), m_job.sorted.end());
    for (Differences &place : m_places)
        std::sort(place.sorted.begin(), place.sorted.end());
}

void JobTally::add(const JobReading &reading, const JobJudge &judge)
{
    add(reading, judge, true);
}

void JobTally::add(const JobReading &reading, const JobJudge &judge, bool keepSorted)
{
    const Judgement j = judge.judge(reading);
    // Readings without a reference are left out of every count.
    if (j.verdict == Verdict::NoReference)
        return;
    const bool passes = j.verdict == Verdict::Pass;
    m_places[reading.place].add(j.dE, passes, keepSorted);
    m_job.add(j.dE, passes, keepSorted);
}

JobStatistics JobTally::statistics() const
{
    JobStatistics statistics;
    for (std::size_t place = 0; place < m_places.size(); ++place)
        statistics.places[place] = m_places[place].statistics();
    statistics.job = m_job.statistics();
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
    // An empty id gives a judge with no references, so every reading it judges is NoReference.
    if (jobId.isEmpty())
        return judge;
    const data::JobTolerance tolerance = data::readJobTolerance(database, jobId);
    judge.references = data::jobReferences(jobs, jobs.find("JOBID", jobId), colours, tolerance);
    // An unknown or empty stored code falls back to DefaultMetric.
    judge.metric = metricOfCode(tolerance.metric).value_or(DefaultMetric);
    return judge;
}

} // namespace kzr::service
