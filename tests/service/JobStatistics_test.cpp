/*
 * Tests how a job's colour readings are judged and summed up: percentile interpolation, judging
 * one reading against the reference its place names, per-place and whole-job statistics, and that
 * a tally fed readings one at a time matches a full recount. Readings are built by `reading`,
 * which sets only the K density. The fixture gives place 0 a reference judged by colour and by
 * density, and place 1 one judged by colour alone. Every other place has no reference.
 */
#include "service/JobStatistics.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kzr::service;
using kzr::data::JobReference;

namespace {

// The densities hold only the fourth value, which the fixture's comment calls K. The other three
// stay 0, so only K can push a reading out on density.
JobReading reading(int place, double L, double a, double b, double k = 0)
{
    return {place, {L, a, b}, {0, 0, 0, k}};
}

TEST(Percentile, InterpolatesBetweenTheClosestRanks)
{
    struct Case
    {
        std::vector<double> values;
        double p, expected;
    };
    // The rank is p times (count - 1) over the sorted values. For {4, 1, 3, 2} sorted to 1 2 3 4,
    // p 0.95 gives rank 2.85, which is 3 + 0.85 × (4 - 3) = 3.85. An empty list yields 0.
    const Case cases[] = {
        {{}, 0.95, 0},
        {{5}, 0.95, 5},               // a single value
        {{4, 1, 3, 2}, 0.95, 3.85},   // even count: rank 2.85 between 3 and 4
        {{4, 1, 3, 2}, 0.5, 2.5},     // the median of an even count
        {{3, 1, 2}, 0.5, 2},          // odd count: a value itself
        {{2, 9, 1, 7, 3}, 0.95, 8.6}, // rank 3.8 between 7 and 9
        {{2, 9, 1, 7, 3}, 1.0, 9},    // the maximum
        {{2, 9, 1, 7, 3}, 0.0, 1},    // the minimum
    };
    for (const Case &c : cases) {
        // percentile gets a modifiable copy, so the const case keeps its listed order for the
        // failure message.
        std::vector<double> values = c.values;
        EXPECT_NEAR(percentile(values, c.p), c.expected, 1e-12)
            << c.values.size() << " values, p " << c.p;
    }
}

class JobStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A1: judged in dE and by its strongest channel (K); A2: no densities, so dE alone.
        judge.metric = DeltaEMetric::CIE1976;
        // The cases show 2.0 is the dE tolerance, inclusive, since dE 2 passes. They show 0.1 is
        // the density tolerance: K 1.05 against 1.0 passes, while 1.2 fails.
        judge.references[0] = JobReference{"BLACK", 50, 0, 0, {0, 0.2, 0.3, 1.0}, 2.0, 0.1};
        // Without densities only the 1.0 dE tolerance applies, so a K of 3.0 cannot fail a reading
        // here.
        judge.references[1] = JobReference{"GREY", 60, 0, 0, {}, 1.0, 0.1};
    }
    JobJudge judge;
};

TEST_F(JobStatisticsTest, EachReadingIsJudgedAgainstTheColourItsReferenceNames)
{
    struct Case
    {
        JobReading reading;
        Verdict verdict;
        double dE;
    };
    // Under CIE 1976, dE is the straight distance in L*a*b*: L 51 against 50 gives 1. Places
    // without a reference, the empty place 2 and the negative place, report dE 0.
    const Case cases[] = {
        {reading(0, 51, 0, 0, 1.05), Verdict::Pass, 1},
        {reading(0, 52, 0, 0, 1.0), Verdict::Pass, 2}, // on the tolerance
        {reading(0, 53, 0, 0, 1.0), Verdict::Fail, 3}, // colour out
        {reading(0, 50, 0, 0, 1.2), Verdict::Fail, 0}, // density out
        {reading(1, 60, 0, 4), Verdict::Fail, 4},
        {reading(1, 60, 0, 1, 3.0), Verdict::Pass, 1},   // no densities to judge
        {reading(2, 60, 0, 0), Verdict::NoReference, 0}, // an empty place
        {reading(-1, 60, 0, 0), Verdict::NoReference, 0},
    };
    for (const Case &c : cases) {
        const Judgement j = judge.judge(c.reading);
        EXPECT_EQ(j.verdict, c.verdict) << c.reading.place << " " << c.reading.lab.L;
        EXPECT_NEAR(j.dE, c.dE, 1e-9) << c.reading.place << " " << c.reading.lab.L;
    }
}

TEST_F(JobStatisticsTest, TheJobsFormulaDecides)
{
    // In CIE 1976, dE is sqrt(8² + 21.5² + 15²) ≈ 27.4, beyond the tolerance of 20. CIEDE2000
    // brings the same pair under it.
    judge.references[0] = JobReference{"SAMPLE", 50, 2.5, 0, {}, 20.0, 0.1};
    const JobReading r = reading(0, 58, 24, 15);
    EXPECT_EQ(judge.judge(r).verdict, Verdict::Fail); // 27.4 in CIE 1976
    judge.metric = DeltaEMetric::CIEDE2000;
    EXPECT_EQ(judge.judge(r).verdict, Verdict::Pass);
    EXPECT_NEAR(judge.judge(r).dE, 19.4535, 5e-5);
}

TEST_F(JobStatisticsTest, PerPlaceAndForTheJob)
{
    // Place 0 gets dE 1, 2, 3 and 0, of which the first two pass. Place 1 gets dE 4, which fails.
    // The readings at place -1 and place 2 have no reference and are left out of every count.
    const QList<JobReading> readings = {reading(0, 51, 0, 0, 1.05), reading(0, 52, 0, 0, 1.0),
                                        reading(0, 53, 0, 0, 1.0),  reading(0, 50, 0, 0, 1.2),
                                        reading(1, 60, 0, 4),       reading(-1, 10, 0, 0),
                                        reading(2, 10, 0, 0)};
    const JobStatistics s = jobStatistics(readings, judge);

    const DeltaEStatistics &first = s.places[0];
    EXPECT_EQ(first.count, 4);
    // The sd is the sample one over count - 1. Deviations from 1.5 square to 0.25 + 0.25 + 2.25 +
    // 2.25 = 5, and 5 / 3 gives the value checked. The p95 of 0 1 2 3 is rank 2.85, which gives
    // 2.85.
    EXPECT_NEAR(first.mean, 1.5, 1e-12);
    EXPECT_NEAR(first.sd, std::sqrt(5.0 / 3.0), 1e-12);
    EXPECT_NEAR(first.max, 3, 1e-12);
    EXPECT_NEAR(first.p95, 2.85, 1e-12);
    EXPECT_EQ(first.passed, 2);
    EXPECT_NEAR(first.passRate(), 0.5, 1e-12);

    const DeltaEStatistics &single = s.places[1];
    EXPECT_EQ(single.count, 1);
    EXPECT_NEAR(single.mean, 4, 1e-12);
    // With one reading the count - 1 divisor would be 0, and the sd comes out as 0.
    EXPECT_EQ(single.sd, 0);
    EXPECT_NEAR(single.p95, 4, 1e-12);
    EXPECT_EQ(single.passed, 0);

    EXPECT_EQ(s.places[2].count, 0);
    // An empty place reports a pass rate of 0 instead of dividing by a zero count.
    EXPECT_EQ(s.places[2].passRate(), 0);

    // The job counts the 5 readings that have a reference: dE 1 2 3 0 4. The mean is 2. The
    // squared deviations sum to 10, and 10 / 4 gives 2.5. The p95 rank is 0.95 × 4 = 3.8, between
    // 3 and 4. Two of five pass.
    EXPECT_EQ(s.job.count, 5);
    EXPECT_NEAR(s.job.mean, 2, 1e-12);
    EXPECT_NEAR(s.job.sd, std::sqrt(2.5), 1e-12);
    EXPECT_NEAR(s.job.max, 4, 1e-12);
    EXPECT_NEAR(s.job.p95, 3.8, 1e-12);
    EXPECT_NEAR(s.job.passRate(), 0.4, 1e-12);
}

TEST_F(JobStatisticsTest, AReadingAddedToATallyCountsAsIfJudgedWithTheOthers)
{
    const QList<JobReading> readings = {reading(0, 51, 0, 0, 1.05), reading(1, 60, 0, 4),
                                        reading(0, 53, 0, 0, 1.0), reading(-1, 10, 0, 0)};
    // The tally starts from two readings. The third reading is added, then one at place -1, which
    // must not raise the count above 3.
    JobTally tally(readings.mid(0, 2), judge);
    tally.add(readings[2], judge);
    tally.add(readings[3], judge);
    const JobStatistics added = tally.statistics();
    const JobStatistics whole = jobStatistics(readings, judge);
    EXPECT_EQ(added.job.count, 3);
    EXPECT_EQ(added.job.passed, whole.job.passed);
    EXPECT_DOUBLE_EQ(added.job.mean, whole.job.mean);
    EXPECT_DOUBLE_EQ(added.job.p95, whole.job.p95);
    EXPECT_DOUBLE_EQ(added.places[0].sd, whole.places[0].sd);
}

// However many readings came one by one after the others were counted together, the statistics
// are those of counting them all together, to the last bit.
TEST_F(JobStatisticsTest, ReadingsAddedOneByOneCountAsAFullRecount)
{
    QList<JobReading> readings;
    // i % 3 - 1 cycles the places -1, 0, 1, so a third of the readings have no reference.
    for (int i = 0; i < 400; ++i)
        readings << reading(i % 3 - 1, 50 + std::sin(i * 0.7) * 3, std::cos(i * 1.3), i % 5 * 0.3,
                            0.9 + i % 4 * 0.05);
    // The comparison is exact, with no tolerance, because the statistics must match to the last
    // bit.
    const auto same = [](const DeltaEStatistics &a, const DeltaEStatistics &b) {
        return a.count == b.count && a.passed == b.passed && a.mean == b.mean && a.sd == b.sd &&
               a.max == b.max && a.p95 == b.p95;
    };
    // The split points run from nothing counted together up to all but the last reading.
    for (const qsizetype counted : {qsizetype(0), qsizetype(1), qsizetype(150), qsizetype(399)}) {
        JobTally tally(readings.mid(0, counted), judge);
        for (qsizetype i = counted; i < readings.size(); ++i)
            tally.add(readings[i], judge);
        const JobStatistics added = tally.statistics();
        const JobStatistics whole = jobStatistics(readings, judge);
        EXPECT_TRUE(same(added.job, whole.job)) << counted << " counted together";
        for (std::size_t place = 0; place < whole.places.size(); ++place)
            EXPECT_TRUE(same(added.places[place], whole.places[place]))
                << counted << " counted together, place " << place;
    }
}

} // namespace
