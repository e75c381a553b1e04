#include "SimulatorSession.h"
#include "core/mymath.h"
#include "data/MeasurementLog.h"
#include "device/Lines.h"
#include "device/Protocol.h"
#include "device/Session.h"
#include "device/WaitLoop.h"
#include "service/Matching.h"
#include "zrsim/Simulator.h"

#include <QList>
#include <gtest/gtest.h>

using namespace kzr::device;
using namespace kzr::service;

namespace {

struct Patch
{
    const char *name;
    double L, a, b;
};

// The white the matching grid starts with, then ten references: process colours, their
// overprints, a grey and a spot colour.
const Patch Patches[] = {
    {"Paper", 92.0, 0.0, 2.6},    {"Cyan", 55.5, -37.0, -50.0}, {"Magenta", 48.0, 74.0, -3.0},
    {"Yellow", 89.0, -5.0, 93.0}, {"Black", 16.0, 0.0, 0.0},    {"Red", 47.0, 68.0, 48.0},
    {"Green", 50.0, -65.0, 27.0}, {"Blue", 24.0, 22.0, -46.0},  {"Orange", 63.0, 51.0, 72.0},
    {"Grey", 60.0, 0.5, -1.0},    {"Sky", 70.0, -15.0, -30.0},
};
constexpr int PatchCount = int(std::size(Patches));

// Loops of a quick match: a search radius from 30 down to 20.
constexpr int Loops = 30;

// Sampling a reference reproduces the program's own computation up to the table's rounding to
// words and the line's two decimals.
constexpr double RoundingMargin = 0.05;

// The program's service computations on a session of their own against the simulated
// instrument, without any window: the lines arrive through the session's signals.
class MatchingAgainstSimulator : public SimulatorSessionTest
{
protected:
    void SetUp() override
    {
        SimulatorSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        QObject::connect(&session, &InstrumentSession::calibrationTableLine,
                         [this](const QString &line) {
                             if (const auto entry = readCalibrationLine(line))
                                 state.table.setEntry(entry->entry, entry->value);
                         });
        QObject::connect(&session, &InstrumentSession::adcLine, [this](const QString &line) {
            state.rows.setReading(selectedRow++, line);
        });
        QObject::connect(&session, &InstrumentSession::measurementLine,
                         [this](const QString &line) { measurements.append(line); });
    }
    // "Cc", and every entry of the table has arrived.
    bool readTable()
    {
        session.send(cmdCalTable());
        return WaitLoop::run([this] { return state.table.complete(); }, 5000);
    }

    // The white and the references as grid rows, each with the raw readings the instrument
    // sends while the row is selected.
    void measureRaw()
    {
        state.rows.count = PatchCount;
        selectedRow = 0;
        for (int k = 0; k < PatchCount; ++k) {
            const Patch &p = Patches[k];
            ASSERT_TRUE(state.rows.setReference(k, p.L, p.a, p.b));
            sim.sendPatchReadings({p.L, p.a, p.b});
            ASSERT_TRUE(WaitLoop::run([&] { return state.rows.hasReading[k]; }, 5000)) << p.name;
        }
        EXPECT_EQ(selectedRow, PatchCount) << "one ADC line per row";
    }

    // The measurement line the instrument sends when the patch is sampled, as the program
    // reads it.
    kzr::data::LogReading sample(const Patch &p)
    {
        measurements.clear();
        sim.sendSample({p.L, p.a, p.b});
        if (!WaitLoop::run([this] { return !measurements.isEmpty(); }, 5000))
            return {};
        EXPECT_EQ(classifyLine(measurements.first(), 0), LineKind::Measurement);
        return kzr::data::readLogLine(measurements.first());
    }

    // Every reference sampled, in row order.
    QList<kzr::data::LogReading> sampleReferences()
    {
        QList<kzr::data::LogReading> readings;
        for (int k = 1; k < PatchCount; ++k)
            readings.append(sample(Patches[k]));
        return readings;
    }

    MatchState state;
    int selectedRow = 0;
    QList<QString> measurements;
};

TEST_F(MatchingAgainstSimulator, CcBringsTheWholeStoredTable)
{
    sim.setCalibrationWord(2, 9999);
    sim.setCalibrationWord(3, quint16(-12));
    sim.setCalibrationWord(34, quint16(-7500));
    ASSERT_TRUE(readTable());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(state.table.w[c], qint16(sim.calibrationWord(c)) / 10000.0) << c;
    for (int e = 3; e < CalibrationEntries; ++e)
        EXPECT_EQ(state.table.fxyz[(e - 3) / 8][(e - 3) % 8], qint16(sim.calibrationWord(e))) << e;
    EXPECT_EQ(state.table.fxyz[0][0], -12);
    EXPECT_EQ(state.table.fxyz[3][7], -7500);
}

// INIT's table, the raw readings row by row, MATCH, CONFIG's words with their confirmations,
// and the references sampled again: the instrument now measures them as the match promised.
TEST_F(MatchingAgainstSimulator, ConfiguredTableBringsSampledReferencesWithinTheMatchedDe)
{
    const QList<kzr::data::LogReading> before = sampleReferences();
    ASSERT_TRUE(readTable());
    measureRaw();

    const MatchResult result = matchColor(state, Loops, {});
    ASSERT_FALSE(result.refused);
    EXPECT_LT(result.de.max, 1.0);

    const std::optional<ConfigWords> words = configWords(state.table);
    ASSERT_TRUE(words);
    for (const QString &command : configCommands(*words)) {
        const QString letters = command.section(u' ', 0, 0);
        const Awaited awaited = letters == u"EP" ? AwaitEepromPutMatching : AwaitEepromPut;
        EXPECT_TRUE(session.sendAndWait(commandLine(letters, command.section(u' ', 1)), awaited))
            << command.toStdString();
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(qint16(sim.calibrationWord(c)), words->w[c]) << "W " << c;
        for (int i = 0; i < Channels; ++i)
            EXPECT_EQ(qint16(sim.calibrationWord(11 + 8 * c + i)), words->f[c][i])
                << "F " << c << " " << i;
    }
    for (int i = 0; i < Channels; ++i)
        EXPECT_EQ(qint16(sim.calibrationWord(3 + i)), state.table.fxyz[0][i]) << "K is kept";

    // The program's own reading of each row with the words as the instrument now holds them.
    MatchState written = state;
    for (int c = 0; c < 3; ++c) {
        written.table.setEntry(c, words->w[c]);
        for (int i = 0; i < Channels; ++i)
            written.table.setEntry(11 + 8 * c + i, words->f[c][i]);
    }
    const QList<kzr::data::LogReading> after = sampleReferences();
    double sumBefore = 0, sumAfter = 0;
    for (int k = 1; k < PatchCount; ++k) {
        const Patch &p = Patches[k];
        SCOPED_TRACE(p.name);
        const kzr::data::LogReading &r = after[k - 1];
        const std::array<double, 3> raw = rawXyz(written.table, state.rows.adc[k]);
        double L = 0, a = 0, b = 0;
        GetLab(raw[0] * written.table.w[0], raw[1] * written.table.w[1],
               raw[2] * written.table.w[2], L, a, b);
        EXPECT_NEAR(r.L, L, 0.006);
        EXPECT_NEAR(r.a, a, 0.006);
        EXPECT_NEAR(r.b, b, 0.006);
        const double dE = GetDeltaE(r.L, r.a, r.b, p.L, p.a, p.b);
        EXPECT_LE(dE, result.de.max + RoundingMargin);
        EXPECT_NEAR(dE, state.rows.dE[k], RoundingMargin);
        sumBefore += GetDeltaE(before[k - 1].L, before[k - 1].a, before[k - 1].b, p.L, p.a, p.b);
        sumAfter += dE;
    }
    EXPECT_LT(sumAfter * 4, sumBefore) << "the factory table measured the references worse";
}

} // namespace
