/*
 * Tests zrsim's control commands. RunControl takes one text line, acts on a Simulator and returns
 * an empty string on success or text starting "error:" on a bad line, while a Link opened on the
 * simulator's device path reads what the simulator writes. The tests check the written lines
 * against what direct Simulator calls send, the fault switches, the reported state of stored
 * references and that bad lines change nothing. The last test starts the built zrsim program,
 * reads the device path from its first output line and ends it with "quit".
 */
#include "Link.h"
#include "zrsim/Control.h"
#include "zrsim/Simulator.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using zrsim::RunControl;
using zrsim::Simulator;

namespace {

class ZrsimControl : public ::testing::Test
{
protected:
    // Passes the fixture's flag so that the "quit" command can set it.
    QString run(const QString &line) { return RunControl(sim, line, &quit); }

    Simulator sim;
    // Declared after sim, so sim exists when its device path is read here.
    Link link{sim.devicePath()};
    bool quit = false;
};

TEST_F(ZrsimControl, SendCommandsPutTheirLinesOnTheLink)
{
    struct Case
    {
        const char *command;
        const char *line;
    };
    // Omitted trailing fields are filled in. "measure 50 0 0 1 1 1 1" ends with "A0     0.00", and
    // a density line gains " SM" only when "M" is given.
    const Case cases[] = {
        {"measure 92 -1.5 2.6 1.45 0.062 0 0.1 B3 1.25",
         "C  1.450 M  0.062 Y  0.000 K  0.100 L  92.00 a  -1.50 b   2.60 B3     1.25"},
        {"measure 50 0 0 1 1 1 1", "C  1.000 M  1.000 Y  1.000 K  1.000 L  50.00 a   0.00 b   "
                                   "0.00 A0     0.00"},
        {"density 1.2 0.5 0 0.1 M", "C  1.200 M  0.500 Y  0.000 K  0.100 SM"},
        {"density 1.2 0.5 0 0.1", "C  1.200 M  0.500 Y  0.000 K  0.100"},
        {"adc 1 2 3 4 5 6 7 -8",
         "R     1 O     2 G     3 C     4 B     5 X     6 Y     7 Z    -8 "},
        {"raw hello", "hello"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QString::fromLatin1(c.command)), QString()) << c.command;
        // value(0) yields an empty line when nothing arrives, so a missing line fails the
        // comparison.
        EXPECT_EQ(link.readLines(1).value(0), c.line) << c.command;
    }
}

// The sensor's commands send what the simulator itself sends for the patch.
TEST_F(ZrsimControl, PatchAndSampleSendThePatchsLinesUnderTheSeed)
{
    const zrsim::Lab patch{55.5, -37, -50};
    EXPECT_EQ(run(QStringLiteral("seed 77")), QString());
    EXPECT_EQ(sim.sensorSeed(), 77u);
    struct Case
    {
        const char *command;
        std::function<void()> direct;
    } cases[] = {
        {"patch 55.5 -37 -50", [&] { sim.sendPatchReadings(patch); }},
        {"sample 55.5 -37 -50", [&] { sim.sendSample(patch, "A0"); }},
        {"sample 55.5 -37 -50 B3", [&] { sim.sendSample(patch, "B3"); }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QString::fromLatin1(c.command)), QString()) << c.command;
        // The command's line is read off the link before the direct call writes its own, so the
        // two can be compared one after the other.
        const QByteArray line = link.readLines(1).value(0);
        c.direct();
        EXPECT_EQ(link.readLines(1).value(0), line) << c.command;
        EXPECT_FALSE(line.isEmpty()) << c.command;
    }
}

TEST_F(ZrsimControl, FaultSwitchesReachTheSimulator)
{
    run(QStringLiteral("silent on"));
    run(QStringLiteral("slow 250"));
    run(QStringLiteral("split on 50"));
    run(QStringLiteral("noise on"));
    EXPECT_TRUE(sim.silent());
    EXPECT_EQ(sim.slowMs(), 250);
    EXPECT_TRUE(sim.split());
    EXPECT_TRUE(sim.noise());
    for (const char *off : {"silent off", "slow 0", "split off", "noise off"})
        run(QString::fromLatin1(off));
    EXPECT_FALSE(sim.silent() || sim.split() || sim.noise());
    EXPECT_EQ(sim.slowMs(), 0);

    run(QStringLiteral("drop"));
    EXPECT_FALSE(sim.isOpen());
    // After a drop, reopen answers with the same device line that the program prints when it
    // starts.
    const QString reopened = run(QStringLiteral("reopen"));
    EXPECT_TRUE(sim.isOpen());
    EXPECT_EQ(reopened, QStringLiteral("zrsim: device %1\n").arg(sim.devicePath()));
}

TEST_F(ZrsimControl, BadCommandsAreReportedAndChangeNothing)
{
    // These lines have too few numbers, a stray word or letter, a non-finite value, a band that
    // patch does not take, a missing or negative seed, or an unknown command.
    for (const char *bad :
         {"measure 1 2 3", "measure 1 2 3 4 5 6 x", "density 1 2 3 4 Q", "adc 1 2 3 4 5 6 7",
          "patch 1 2", "patch 1 2 3 A0", "patch nan 0 0", "sample 1 x 3", "sample 50 inf 0", "seed",
          "seed -1", "silent maybe", "slow fast", "frobnicate"}) {
        EXPECT_TRUE(run(QString::fromLatin1(bad)).startsWith(u"error:")) << bad;
    }
    // Nothing arrives within the wait, so no bad line wrote to the link. The seed is still 1 and
    // quit is still unset.
    EXPECT_EQ(link.readFor(200), QByteArray());
    EXPECT_FALSE(sim.silent());
    EXPECT_EQ(sim.sensorSeed(), 1u);
    EXPECT_FALSE(quit);
    run(QStringLiteral("quit"));
    EXPECT_TRUE(quit);
}

TEST_F(ZrsimControl, StatusListsStoredReferencesInPlainUnits)
{
    // Stores references through the device protocol so that status has something to list. Slot 12
    // appears as B2 and slot 13 as B3 in the expected text.
    link.ask("RN 12 RED   x     ");
    link.ask("RC 12 0398 FFF1 001A 14 81");
    link.ask("RD 12 05AA 003E 0000 0064 0096");
    link.ask("Rc 0B 004B 0032 0019 05");
    // Names are kept as the code page's bytes.
    link.ask("RN 13 Gr\xFCn SBla\xDF  ");
    link.ask("RC 13 0000 0000 0000 00 01");
    const QString status = run(QStringLiteral("status"));
    EXPECT_TRUE(status.contains(u"B3 Grün S Blaß   L 0.0")) << status.toStdString();
    EXPECT_TRUE(status.contains(u"B2 RED    x      L 92.0 a -1.5 b 2.6 dE 2.0 C 1.450 M 0.062 "
                                u"Y 0.000 K 0.100 D-Tol 0.150 flag 81"))
        << status.toStdString();
    EXPECT_TRUE(status.contains(u"ISO 11 75.0 50.0 25.0 5.0")) << status.toStdString();
    EXPECT_TRUE(status.contains(u"calibration W 10000 10000 8400 K 212 187 243 158 301 129 176 "
                                u"264 X 12000 4000 -2000 0 0 32000 -2000 0 Y -2000 4000 12000 0 0 "
                                u"-2000 32000 0 Z 0 -2000 -2000 12000 16000 0 -2000 32000, sensor "
                                u"seed 1\n"))
        << status.toStdString();
}

TEST(ZrsimProgram, PrintsItsDeviceAnswersAndQuits)
{
    QProcess zrsim;
    zrsim.start(QStringLiteral(KZR_ZRSIM_EXE), {});
    ASSERT_TRUE(zrsim.waitForStarted());
    ASSERT_TRUE(zrsim.waitForReadyRead(5000));
    const QString first = QString::fromLocal8Bit(zrsim.readLine()).trimmed();
    ASSERT_TRUE(first.startsWith(u"zrsim: device /dev/")) << first.toStdString();
    {
        // mid(14) skips "zrsim: device " and keeps the path.
        Link link(first.mid(14));
        EXPECT_TRUE(link.ask("I").contains("KALMIR ZR"));
        zrsim.write("density 1 2 3 4\n");
        EXPECT_EQ(link.readLines(1).value(0), "C  1.000 M  2.000 Y  3.000 K  4.000");
    }
    // The link's scope has closed before the program is told to quit.
    zrsim.write("quit\n");
    ASSERT_TRUE(zrsim.waitForFinished(5000));
    EXPECT_EQ(zrsim.exitCode(), 0);
}

} // namespace
