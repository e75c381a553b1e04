#include "Link.h"
#include "device/Lines.h"
#include "zrsim/Sensor.h"
#include "zrsim/Simulator.h"

#include <gtest/gtest.h>

using kzr::device::classifyLine;
using kzr::device::LineKind;
using zrsim::Lab;
using zrsim::Readings;
using zrsim::Simulator;

namespace {

// Characters at 1-based positions from..to.
QByteArray at(const QByteArray &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1);
}

// As the program's dispatcher sees a received line: with the line-end markers.
LineKind kindOf(const QByteArray &line)
{
    return classifyLine(QString::fromLatin1(line) + "[13][10]", 0);
}

// A white, greys, process and spot colours, and one beyond what the sensor can read.
const Lab Patches[] = {{92.0, 0.0, 2.6},    {100, 0, 0},        {55.5, -37.0, -50.0},
                       {48.0, 74.0, -3.0},  {89.0, -5.0, 93.0}, {16.0, 0.0, 0.0},
                       {24.0, 22.0, -46.0}, {0, 0, 0},          {100, 127, -128}};

class ZrsimSensor : public ::testing::Test
{
protected:
    Simulator sim;
    Link link{sim.devicePath()};
};

TEST_F(ZrsimSensor, CalibrationTableHoldsTheDarkOffsetsInK)
{
    link.send("Cc");
    const QList<QByteArray> lines = link.readLines(Simulator::CalibrationCount);
    ASSERT_EQ(lines.size(), Simulator::CalibrationCount);
    for (int i = 0; i < zrsim::SensorChannels; ++i)
        EXPECT_EQ(at(lines[3 + i], 8, 12).trimmed().toInt(), zrsim::darkOffsets()[i]) << i;
    // Without light (X = Y = Z = 0) every channel reads its offset, up to the noise.
    for (quint32 seed : {1u, 2u, 4000000000u}) {
        sim.setSensorSeed(seed);
        const Readings dark = sim.readings({0, 0, 0});
        for (int i = 0; i < zrsim::SensorChannels; ++i)
            EXPECT_LE(std::abs(dark[i] - qint16(sim.calibrationWord(3 + i))), zrsim::SensorNoise)
                << "seed " << seed << ", channel " << i;
    }
}

TEST_F(ZrsimSensor, PatchReadingsGoOutAsAnAdcLineTheProgramRecognises)
{
    for (const Lab &patch : Patches) {
        SCOPED_TRACE(testing::Message() << patch.L << ' ' << patch.a << ' ' << patch.b);
        const Readings readings = sim.readings(patch);
        sim.sendPatchReadings(patch);
        const QByteArray line = link.readLines(1).value(0);
        EXPECT_EQ(kindOf(line), LineKind::Adc) << line.constData();
        EXPECT_EQ(line.size(), 64);
        for (int i = 0; i < zrsim::SensorChannels; ++i) {
            EXPECT_EQ(line[8 * i], "ROGCBXYZ"[i]);
            EXPECT_EQ(at(line, 8 * i + 2, 8 * i + 7).trimmed().toInt(), readings[i]);
            EXPECT_EQ(line[8 * i + 7], ' ');
        }
    }
}

// The readings are a fixed function of the patch and the seed; another seed moves them by the
// noise only; a lighter grey reads more on every channel, and a white stays within 16 bits.
TEST_F(ZrsimSensor, ReadingsAreFixedForASeedAndFollowTheLight)
{
    Simulator same, other;
    same.setSensorSeed(sim.sensorSeed());
    other.setSensorSeed(sim.sensorSeed() + 1);
    int moved = 0;
    for (const Lab &patch : Patches) {
        const Readings readings = sim.readings(patch);
        EXPECT_EQ(sim.readings(patch), readings);
        EXPECT_EQ(same.readings(patch), readings);
        const Readings shifted = other.readings(patch);
        for (int i = 0; i < zrsim::SensorChannels; ++i) {
            EXPECT_LE(std::abs(shifted[i] - readings[i]), 2 * zrsim::SensorNoise);
            moved += shifted[i] != readings[i];
        }
    }
    EXPECT_GT(moved, 0);

    Readings previous = sim.readings({0, 0, 0});
    for (const double L : {10.0, 30.0, 50.0, 70.0, 90.0, 100.0}) {
        const Readings grey = sim.readings({L, 0, 0});
        for (int i = 0; i < zrsim::SensorChannels; ++i) {
            EXPECT_GT(grey[i], previous[i] + 2 * zrsim::SensorNoise) << L << ", channel " << i;
            EXPECT_LT(grey[i], 32767) << L << ", channel " << i;
        }
        previous = grey;
    }
    EXPECT_GT(previous[0], 20000) << "a white uses most of the range";
}

TEST_F(ZrsimSensor, SampleIsAMeasurementLineComputedWithTheStoredTable)
{
    const Lab white{92.0, 0.0, 2.6};
    sim.setReference(0, 3, zrsim::Reference::filled("WHITE", "", 92.0, 0.0, 2.6, 0, 0, 0, 0, 0, 0));
    struct Case
    {
        const char *put; // a word written first, or nothing
        const char *ref;
    } cases[] = {{nullptr, "A3"}, {nullptr, "B0"}, {"EP 20102 4E20", "A3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.put ? c.put : "factory table");
        if (c.put) {
            EXPECT_TRUE(link.ask(c.put).startsWith("EE_PUT"));
        }
        const zrsim::Measurement m = sim.sample(white);
        sim.sendSample(white, c.ref);
        const QByteArray line = link.readLines(1).value(0);
        EXPECT_EQ(kindOf(line), LineKind::Measurement) << line.constData();
        const double L = at(line, 38, 44).toDouble(), a = at(line, 47, 53).toDouble(),
                     b = at(line, 56, 62).toDouble();
        EXPECT_NEAR(L, m.lab.L, 0.005);
        EXPECT_NEAR(a, m.lab.a, 0.005);
        EXPECT_NEAR(b, m.lab.b, 0.005);
        EXPECT_EQ(at(line, 64, 65), c.ref);
        // An empty place gives no colour difference.
        const double dE = c.ref == QByteArray("A3") ? zrsim::deltaE({L, a, b}, white) : 0;
        EXPECT_NEAR(at(line, 69, 74).toDouble(), dE, 0.01);
        // The paper reflects most of the light: low densities.
        for (int field = 0; field < 4; ++field) {
            const double density = at(line, 9 * field + 2, 9 * field + 8).toDouble();
            EXPECT_GT(density, 0) << field;
            EXPECT_LT(density, 0.3) << field;
        }
        if (c.put) {
            // W[Y] doubled: Y twice as large, L* well above the paper's.
            EXPECT_GT(L, 99);
        } else {
            // The factory table is near, but no match.
            EXPECT_NEAR(L, white.L, 5);
            EXPECT_GT(zrsim::deltaE(m.lab, white), 0.5);
        }
    }
}

} // namespace
