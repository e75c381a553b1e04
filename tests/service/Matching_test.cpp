/*
 * Tests the program's colour matching against the plain evaluation in PlainMatching.h. Both get
 * the same fixture: readings, error, dE summary, the error after each search round and the final
 * weights must agree exactly. The tests also cover refusal without a usable white reading,
 * building the configuration words and commands, parsing calibration and ADC lines, clamping the
 * loops value, events let run during a round, and stopping on request.
 */
#include "PlainMatching.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kzr::service;
using namespace kzr::plainmatch;

namespace {

// The program's fxyz[c + 1] holds the plain table's F[c]. Entry 0 of fxyz holds the channel
// offsets. The comparison is exact.
void ExpectSameWords(const Fixture &fx)
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(fx.state.table.fxyz[c + 1][i], fx.table.F[c][i]) << "F " << c << " " << i;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(fx.state.table.w[c], fx.table.W[c]) << "W " << c;
}

TEST(Matching, ReadingsAndFormulasAgreeWithThePlainEvaluation)
{
    Fixture fx;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fx.state.rows.adc[2][i], fx.rows[2].adc[i]);
    EXPECT_EQ(matchingError(fx.state), oracle::E(fx.table, fx.rows));
    const DeSummary de = allDe(fx.state);
    const oracle::De expected = oracle::AllDe(fx.table, fx.rows);
    EXPECT_EQ(de.avg, expected.avg);
    EXPECT_EQ(de.max, expected.max);
    // The white row reproduces its reference.
    EXPECT_NEAR(fx.state.rows.dE[0], 0.0, 1e-9);
}

TEST(Matching, RawXyzOfTheWorkedExample)
{
    CalibrationTable table;
    // Worked example with all offsets 0: S = 1000 × 16000 + 2000 × 16000 = 48e6 and the weight sum
    // D = 32000. Then 48e6 / (250 × 32000) = 6.
    table.fxyz[1][0] = 16000;
    table.fxyz[1][5] = 16000;
    std::array<double, Channels> adc{1000, 0, 0, 0, 0, 2000, 0, 0};
    EXPECT_DOUBLE_EQ(rawXyz(table, adc)[0], 6.0);
}

TEST(Matching, SearchRunsRoundForRoundLikeThePlainSearch)
{
    Fixture fx;
    std::vector<double> expected;
    // The run starts at radius 25 with 25 loops and step 1, and takes the error afresh after a
    // clamp. Each round's error goes into `expected`.
    const int expectedRounds = oracle::DoIteration(fx.table, fx.rows, 25, 25, 1, true, &expected);
    std::vector<double> seen;
    MatchHooks hooks;
    hooks.showRound = [&](const RoundProgress &p) { seen.push_back(p.e0); };
    EXPECT_EQ(doIteration(fx.state, 25, 25, 1, hooks), expectedRounds);
    EXPECT_EQ(seen, expected);
    // More than one round must run, or the round-by-round comparison would prove little.
    EXPECT_GT(expectedRounds, 1);
    ExpectSameWords(fx);
}

TEST(Matching, WideSearchesRunRoundForRoundLikeThePlainSearch)
{
    struct Case
    {
        const char *name;
        int patches;
        int start;
        int loops;
        std::array<double, Channels> fx; // F[X] of both tables, or all 0 to keep the fixture's
    };
    const Case cases[] = {
        {"16 patches at radius 1000", 16, 1000, 0, {}},
        {"30 patches, three rounds from radius 300", 30, 300, 2, {}},
        {"10 patches, rounds until no gain", 10, 60, 60, {}},
        {"only the white", 0, 100, 3, {}},
        // The weights of X sum to 2000: the R values near -5500 bring that sum to 0.
        {"weights summing to 0", 5, 2500, 0, {-7500, -7500, -7500, -7500, 0, 32000, 0, 0}},
    };
    for (const Case &c : cases) {
        // The fixture always adds the white row, so 0 patches leaves the white row alone.
        Fixture fx(c.patches);
        if (c.fx != std::array<double, Channels>{}) {
            fx.state.table.fxyz[1] = c.fx;
            // The plain table gets the same F[X] so both searches start equal.
            std::copy(c.fx.begin(), c.fx.end(), fx.table.F[0]);
        }
        std::vector<double> expected;
        const int expectedRounds =
            oracle::DoIteration(fx.table, fx.rows, c.start, c.loops, 1, true, &expected);
        std::vector<double> seen;
        MatchHooks hooks;
        hooks.showRound = [&](const RoundProgress &p) { seen.push_back(p.e0); };
        EXPECT_EQ(doIteration(fx.state, c.start, c.loops, 1, hooks), expectedRounds) << c.name;
        EXPECT_EQ(seen, expected) << c.name;
        // Failures inside ExpectSameWords then name the case.
        SCOPED_TRACE(c.name);
        ExpectSameWords(fx);
    }
}

// A long round lets events run on the caller's thread every 20 ms: the hook sleeps 25 ms when
// called at the end of a round, so each following round must call it again from within.
TEST(Matching, EventsRunWithinARoundWithoutChangingItsResults)
{
    // A radius of 300 tries 601 values per weight, which makes each round long enough to need
    // events in between.
    Fixture fx(10);
    std::vector<double> expected;
    const int expectedRounds = oracle::DoIteration(fx.table, fx.rows, 300, 3, 1, true, &expected);
    ASSERT_GE(expectedRounds, 2);

    const std::thread::id caller = std::this_thread::get_id();
    std::vector<double> seen;
    // One counter per round, the first for round 1. Each end of round pushes the next round's
    // counter.
    std::vector<int> withinRound(1, 0);
    bool roundEnded = false;
    MatchHooks hooks;
    hooks.showRound = [&](const RoundProgress &p) {
        seen.push_back(p.e0);
        withinRound.push_back(0);
        roundEnded = true;
    };
    // The hook must be called on the caller's thread. The first call after a round ends only
    // sleeps. Any later call counts as one made within the current round.
    hooks.letEventsRun = [&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        if (roundEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        else
            ++withinRound.back();
        roundEnded = false;
    };
    EXPECT_EQ(doIteration(fx.state, 300, 3, 1, hooks), expectedRounds);
    EXPECT_EQ(seen, expected);
    ExpectSameWords(fx);
    // Round 1 is not checked, because it has no preceding sleep to force a call.
    for (int round = 2; round <= expectedRounds; ++round)
        EXPECT_GE(withinRound[round - 1], 1) << "round " << round;
}

TEST(Matching, MatchRunsLikeThePlainSearchToTheSameWords)
{
    Fixture fx;
    // matchColor must repeat runs the same way: while at most 1000 runs have gone, max dE is still
    // at least 1, and the last run took two rounds or more.
    int expectedRuns = 0, n = 0;
    oracle::De de{};
    do {
        ++expectedRuns;
        n = oracle::DoIteration(fx.table, fx.rows, 25, 25, 1, true, nullptr);
        de = oracle::AllDe(fx.table, fx.rows);
    } while (expectedRuns <= 1000 && de.max >= 1 && n >= 2);

    std::vector<int> runs;
    MatchHooks hooks;
    hooks.showRun = [&](int run) { runs.push_back(run); };
    const MatchResult result = matchColor(fx.state, 25, hooks);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.runs, expectedRuns);
    EXPECT_EQ(int(runs.size()), expectedRuns);
    EXPECT_EQ(result.de.avg, de.avg);
    EXPECT_EQ(result.de.max, de.max);
    ExpectSameWords(fx);
}

// With F[X] of B at 8000, the first rescale clamps it (16000, bound 7500). The search holds the
// table's own error after every round, not the one from before the clamp, and ends no worse than
// a search that keeps the old figure.
TEST(Matching, HeldErrorIsTheTablesOwnAfterAClamp)
{
    Fixture described;
    // Channel 4 is B in R O G C B X Y Z. The plain search here keeps the error from before a
    // clamp, to compare against.
    described.table.F[0][4] = 8000;
    oracle::DoIteration(described.table, described.rows, 25, 25, 1, false, nullptr);
    const double describedError = oracle::E(described.table, described.rows);

    Fixture mended;
    mended.state.table.fxyz[1][4] = 8000;
    MatchHooks hooks;
    hooks.showRound = [&](const RoundProgress &p) {
        // The error is taken on a copy, so whatever matchingError writes lands outside the
        // search's state.
        MatchState copy = mended.state;
        EXPECT_EQ(p.e0, matchingError(copy)) << "round " << p.round;
    };
    doIteration(mended.state, 25, 25, 1, hooks);
    EXPECT_LE(matchingError(mended.state), describedError);
}

TEST(Matching, OnlyRowsWithReadingAndReferenceTakePart)
{
    Fixture plain;
    const double e = matchingError(plain.state);
    const DeSummary de = allDe(plain.state);

    struct Case
    {
        const char *name;
        bool reading;
        bool reference;
    };
    for (const Case &c : {Case{"reading only", true, false}, Case{"reference only", false, true},
                          Case{"neither", false, false}}) {
        Fixture fx;
        // The post-increment yields the old count, which is the index of the new last row.
        const int extra = fx.state.rows.count++;
        if (c.reading)
            fx.state.rows.setReading(extra, "R  9000 O  9000 G  9000 C  9000 B  9000 X  9000 "
                                            "Y  9000 Z  9000 ");
        if (c.reference)
            fx.state.rows.setReference(extra, 10.0, 50.0, -50.0);
        // A row missing either a reading or a reference must leave the error and the dE figures
        // exactly as without it.
        EXPECT_EQ(matchingError(fx.state), e) << c.name;
        const DeSummary withExtra = allDe(fx.state);
        EXPECT_EQ(withExtra.avg, de.avg) << c.name;
        EXPECT_EQ(withExtra.max, de.max) << c.name;
    }
}

TEST(Matching, MatchRefusesAWhiteWithoutAUsableReading)
{
    struct Case
    {
        const char *name;
        std::optional<QString> white; // nothing: no reading
    };
    // The fixture's offsets are 12 9 15 11 8 10 14 13.
    const Case cases[] = {
        {"no reading", std::nullopt},
        {"readings at the offsets",
         QStringLiteral("R    12 O     9 G    15 C    11 B     8 X    10 Y    14 Z    13 ")},
        {"readings below the offsets",
         QStringLiteral("R     0 O     0 G     0 C     0 B     0 X     0 Y     0 Z     0 ")},
    };
    for (const Case &c : cases) {
        Fixture fx;
        // Each case starts with no white reading at all. It then sets one that, after subtracting
        // the offsets, is all zero or negative.
        fx.state.rows.hasReading[0] = false;
        fx.state.rows.adc[0] = {};
        if (c.white)
            fx.state.rows.setReading(0, *c.white);
        const CalibrationTable before = fx.state.table;
        EXPECT_FALSE(whiteUsable(fx.state)) << c.name;
        bool ran = false;
        MatchHooks hooks;
        hooks.showRound = [&](const RoundProgress &) { ran = true; };
        EXPECT_TRUE(matchColor(fx.state, 25, hooks).refused) << c.name;
        EXPECT_FALSE(ran) << c.name;
        // A refused match must run no round and leave the table untouched.
        EXPECT_EQ(fx.state.table.fxyz, before.fxyz) << c.name;
    }
}

TEST(Matching, ConfigNeedsTheWholeTableAndSixteenBitWords)
{
    const auto complete = [] {
        CalibrationTable table;
        // Entries 0 to 2 are W, stored as value / 10000, so 10000 gives 1.0. Entries 11 to 18 are
        // the weights of X.
        for (int e = 0; e < CalibrationEntries; ++e)
            table.setEntry(e, e < 3 ? 10000 : 0);
        const int fx[8] = {32000, 0, -1, 16, 0, 5000, 0, 0};
        for (int i = 0; i < 8; ++i)
            table.setEntry(11 + i, fx[i]);
        return table;
    };
    const CalibrationTable table = complete();
    const std::optional<ConfigWords> words = configWords(table);
    ASSERT_TRUE(words);
    const QStringList commands = configCommands(*words);
    // The words are written in hex: 10000 is 2710, 32000 is 7D00, -1 is FFFF in 16 bits, and 5000
    // is 1388.
    EXPECT_EQ(commands.value(0), "EP 20100 2710");
    EXPECT_EQ(commands.value(1), "Ep 20116 8 7D00 0000 FFFF 0010 0000 1388 0000 0000");
    EXPECT_EQ(commands.value(2), "EP 20102 2710");
    EXPECT_EQ(commands.value(5), "Ep 20136 8 0000 0000 0000 0000 0000 0000 0000 0000");

    struct Case
    {
        const char *name;
        std::function<void(CalibrationTable &)> change;
    };
    // W is scaled by 10000 and rounded before the 16-bit check. For example, 0.00004 becomes 0.4
    // and rounds to 0, while 3.27675 becomes 32767.5 and rounds past 32767. The edge case shows
    // 3.2767 and -32768 still fit.
    const Case refused[] = {
        {"an entry missing", [](CalibrationTable &t) { t.arrived.reset(20); }},
        {"W of 0", [](CalibrationTable &t) { t.w[1] = 0; }},
        {"W just rounding to 0", [](CalibrationTable &t) { t.w[1] = 0.00004; }},
        {"W above 32767", [](CalibrationTable &t) { t.w[2] = 3.27675; }},
        {"W not a number", [](CalibrationTable &t) { t.w[0] = std::nan(""); }},
        {"F above 32767", [](CalibrationTable &t) { t.fxyz[2][3] = 32767.5; }},
        {"F below -32768", [](CalibrationTable &t) { t.fxyz[3][0] = -32768.6; }},
    };
    for (const Case &c : refused) {
        CalibrationTable changed = table;
        c.change(changed);
        EXPECT_FALSE(configWords(changed)) << c.name;
    }
    CalibrationTable edge = table;
    edge.w[0] = 3.2767;
    edge.fxyz[1][1] = -32768;
    EXPECT_TRUE(configWords(edge));
}

TEST(Matching, CalibrationLinesAreBoundsCheckedAndNonNumbersIgnored)
{
    struct Case
    {
        const char *line;
        bool read;
        int entry;
        int value;
    };
    // A line is "EC", an entry number and a value. Entry 34 is the last valid one. A field that is
    // not a whole number rejects the line.
    const Case cases[] = {
        {"EC   0 10000", true, 0, 10000},
        {"EC   3   -12", true, 3, -12},
        {"EC  34 32767", true, 34, 32767},
        {"EC   x 10000", false, 0, 0},
        {"EC   5  12a4", false, 0, 0},
        {"EC   5      ", false, 0, 0},
        {"EC", false, 0, 0},
    };
    for (const Case &c : cases) {
        const std::optional<CalibrationEntry> e = readCalibrationLine(c.line);
        ASSERT_EQ(bool(e), c.read) << c.line;
        if (e) {
            EXPECT_EQ(e->entry, c.entry) << c.line;
            EXPECT_EQ(e->value, c.value) << c.line;
        }
    }

    CalibrationTable table;
    EXPECT_TRUE(table.setEntry(0, 10000));
    EXPECT_EQ(table.w[0], 1.0);
    // 40000 becomes 40000 - 65536 = -25536.
    EXPECT_TRUE(table.setEntry(3, 40000)); // wraps to 16 bits
    EXPECT_EQ(table.fxyz[0][0], 40000 - 65536);
    EXPECT_TRUE(table.setEntry(34, -1));
    EXPECT_EQ(table.fxyz[3][7], -1);
    const CalibrationTable before = table;
    // Entries outside 0 to 34 are refused and change neither the values nor the arrived set. The
    // set then holds just the three entries written.
    EXPECT_FALSE(table.setEntry(35, 5));
    EXPECT_FALSE(table.setEntry(-1, 5));
    EXPECT_EQ(table.fxyz, before.fxyz);
    EXPECT_EQ(table.arrived, before.arrived);
    EXPECT_EQ(table.arrived.count(), 3u);
}

TEST(Matching, AdcFieldsThatAreNotNumbersKeepTheirValue)
{
    std::array<double, Channels> adc{1, 2, 3, 4, 5, 6, 7, 8};
    readAdcLine("R  1234 O  2345 G  3456 C   456 B  5678 X  6789 Y  7890 Z  8901 ", adc);
    EXPECT_EQ(adc, (std::array<double, Channels>{1234, 2345, 3456, 456, 5678, 6789, 7890, 8901}));
    // "ab12" keeps O at 2345, and an empty G keeps 3456. C wraps to 16 bits, and the fields Y and
    // Z, absent from this line, keep their values.
    readAdcLine("R   -20 O  ab12 G       C 40000 B  5678", adc);
    EXPECT_EQ(adc, (std::array<double, Channels>{-20, 2345, 3456, 40000 - 65536, 5678, 6789, 7890,
                                                 8901}));

    MatchRows rows;
    // Row indices are valid from 0 to MaxMatchRows - 1.
    EXPECT_TRUE(rows.setReading(MaxMatchRows - 1, "R     1"));
    EXPECT_FALSE(rows.setReading(MaxMatchRows, "R     1"));
    EXPECT_FALSE(rows.setReading(-1, "R     1"));
    EXPECT_FALSE(rows.setReference(MaxMatchRows, 1, 2, 3));
}

TEST(Matching, LoopsValueIsClampedSoARunCannotHang)
{
    struct Case
    {
        const char *text;
        int loops;
    };
    // The comma is read as a decimal point and the value rounded, so "30,6" gives 31. Text, empty
    // input or negative values give 0. Huge values clamp to MaxLoops.
    for (const Case &c : {Case{"1000", 1000}, Case{"30,6", 31}, Case{"", 0}, Case{"abc", 0},
                          Case{"-5", 0}, Case{"1e300", MaxLoops}, Case{"99999999999", MaxLoops}})
        EXPECT_EQ(loopsFromText(c.text), c.loops) << c.text;

    // The widest radius tries each weight's whole span once; the run still ends.
    Fixture fx(1);
    // With 0 loops the search stops after its first round.
    EXPECT_EQ(doIteration(fx.state, MaxLoops, 0, 1, {}), 1);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < Channels; ++i) {
            EXPECT_GE(fx.state.table.fxyz[c + 1][i], weightBounds(c, i).lower);
            EXPECT_LE(fx.state.table.fxyz[c + 1][i], weightBounds(c, i).upper);
        }
}

TEST(Matching, StopRequestEndsTheRunAfterItsRound)
{
    Fixture fx;
    int rounds = 0;
    MatchHooks hooks;
    hooks.showRound = [&](const RoundProgress &) { ++rounds; };
    // A stop that is always requested still lets the first run finish its one round.
    hooks.stopRequested = [] { return true; };
    const MatchResult result = matchColor(fx.state, 25, hooks);
    EXPECT_EQ(result.runs, 1);
    EXPECT_EQ(rounds, 1);
}

} // namespace
