/*
 * Tests drive the simulator through a Link on its pty, writing ESC-framed commands and reading
 * replies, whose fields are checked at fixed 1-based positions with at(). Other tests call the
 * simulator's setters and send* methods directly and check the lines that then arrive on the link,
 * or read the stored state back through accessors such as reference(), isoEntry() and
 * calibrationWord(). The fixture builds a Simulator first and then a Link to its devicePath(). A
 * parameterised table covers commands that answer with a fixed text and framings that get no
 * answer at all. The last tests open the pty with QSerialPort and run the simulator in its own
 * thread.
 */
#include "Link.h"
#include "zrsim/Simulator.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QThread>
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using zrsim::IsoEntry;
using zrsim::Reference;
using zrsim::Simulator;

namespace {

// Characters at 1-based positions from..to, as the program reads reply fields.
QByteArray at(const QByteArray &line, int from, int to)
{
    // mid() takes a 0-based start and a length; at(line, 11, 16) becomes mid(10, 6), six
    // characters. A line shorter than the range gives fewer characters, so a short reply fails the
    // comparison rather than crashing.
    return line.mid(from - 1, to - from + 1);
}

class ZrsimSimulator : public ::testing::Test
{
protected:
    // Declared before link because members are built in declaration order: the pty must exist
    // before the Link opens devicePath().
    Simulator sim;
    Link link{sim.devicePath()};
};

TEST_F(ZrsimSimulator, IdentityShowsTheVersionAtPositions11To16)
{
    ASSERT_TRUE(link.isOpen());
    sim.setVersion("V9.87Z");
    const QByteArray line = link.ask("I");
    EXPECT_TRUE(line.contains("KALMIR ZR"));
    // The version is set after construction and still shows, so the identity line is built at the
    // time of each request.
    EXPECT_EQ(at(line, 11, 16), "V9.87Z");
}

TEST_F(ZrsimSimulator, ConfigurationFieldsStandAtTheirPositions)
{
    sim.setSerial(0x00FF);
    sim.setProductionDate(0x126C);
    sim.setTypeWord(0xA000);
    sim.setCalibrationDate(0x1234);
    const QByteArray line = link.ask("Ec");
    EXPECT_TRUE(line.contains("EE_CONFIG"));
    EXPECT_EQ(at(line, 16, 19), "00FF");
    EXPECT_EQ(at(line, 21, 24), "126C");
    EXPECT_EQ(at(line, 26, 29), "A000");
    // The words come back as four upper-case hex digits with leading zeros, each in its own fixed
    // column.
    EXPECT_EQ(at(line, 46, 49), "1234");
}

TEST_F(ZrsimSimulator, WritingEeCaldateChangesTheNextConfigurationLine)
{
    // Address and value are hex; the test checks that the write reaches ParamCalDate and then
    // appears in the next Ec line.
    EXPECT_TRUE(link.ask("EP 3001E 126C").contains("EE_PUT"));
    EXPECT_EQ(sim.parameter(Simulator::ParamCalDate), 0x126C);
    EXPECT_EQ(at(link.ask("Ec"), 46, 49), "126C");
}

struct Exchange
{
    const char *bytes; // the whole line as sent, framing included
    const char *reply; // nullptr: no reply at all
};

// Lets gtest print a parameter readably: percent-encoding every byte except space makes ESC, CR
// and LF visible in test names and failure messages.
void PrintTo(const Exchange &e, std::ostream *os)
{
    *os << QByteArray(e.bytes).toPercentEncoding(" ").constData();
}

class ZrsimExchange : public ZrsimSimulator, public ::testing::WithParamInterface<Exchange>
{};

TEST_P(ZrsimExchange, RepliesWithTheInstrumentsTextOrNothing)
{
    const Exchange &e = GetParam();
    // writeRaw adds no framing, so each table entry carries its own ESC and CR LF, and broken
    // framings can be tested.
    link.writeRaw(e.bytes);
    if (e.reply) {
        EXPECT_EQ(link.readLines(1).value(0), e.reply);
    } else {
        // Silence means nothing at all arrives within 300 ms, not even part of a line.
        EXPECT_EQ(link.readFor(300), QByteArray());
    }
}

// ESC is written \033 so that no letter after it is taken as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Commands, ZrsimExchange,
    ::testing::Values(Exchange{"\033ES\r\n", "ISLOPE RESET done"},
                      Exchange{"\033Es\r\n", "User Default Saved to EEPROM"},
                      Exchange{"\033EU3\r\n", "User Default Saved"},
                      Exchange{"\033EN1\r\n", "----"},
                      Exchange{"\033ER\r\n", "Default References Saved"},
                      Exchange{"junk\033EP 30002 00FF\r\n", "EE_PUT 30002 00FF"},
                      Exchange{"\033Ep 20100 8 0001 0002 0003 0004 0005 0006 0007 0008\r\n",
                               "EE_PUT 20100 8"},
                      Exchange{"\033RS 08\r\n", nullptr}, Exchange{"\033D\r\n", nullptr},
                      Exchange{"\033CX\r\n", nullptr}, Exchange{"\033XY\r\n", nullptr},
                      Exchange{"\033I\n", nullptr},               // no CR
                      Exchange{"I\r\n", nullptr},                 // no ESC
                      Exchange{"\033EP 3001F 0000\r\n", nullptr}, // odd address
                      Exchange{"\033EP 40000 0000\r\n", nullptr}, // no such address
                      Exchange{"\033EP 3001e 126c\r\n", nullptr}, // lower-case digits
                      Exchange{"\033Ep 20130 8 0 0 0 0 0 0 0 0\r\n", nullptr},
                      Exchange{"\033Ep 20138 8 0001 0001 0001 0001 0001 0001 0001 0001\r\n",
                               nullptr}, // runs past the table
                      Exchange{"\033RC 00 398 FFF1 001A 14 01\r\n", nullptr},
                      Exchange{"\033RG 48\r\n", nullptr}, Exchange{"\033Rg 0F\r\n", nullptr}));

TEST_F(ZrsimSimulator, CalibrationTableWrittenWithEpComesBackInTheCcLines)
{
    // Ep writes eight words starting at address 20116, and the echo repeats the address and the
    // count. Entry e sits at hex 20100 + 2e, so 20116 is entry 11 and 20106 is entry 3.
    EXPECT_EQ(link.ask("Ep 20116 8 7D00 0000 FFFF 0010 0000 1388 0000 0000"), "EE_PUT 20116 8");
    EXPECT_EQ(link.ask("EP 20106 FFF4"), "EE_PUT 20106 FFF4"); // K[0] = -12
    link.send("Cc");
    const QList<QByteArray> lines = link.readLines(Simulator::CalibrationCount);
    ASSERT_EQ(lines.size(), Simulator::CalibrationCount);
    // The written words read as signed 16-bit: 7D00 is 32000, FFFF is -1, 0010 is 16 and 1388 is
    // 5000; they land in entries 11 to 18.
    const std::array<int, 8> fx = {32000, 0, -1, 16, 0, 5000, 0, 0};
    for (int e = 0; e < Simulator::CalibrationCount; ++e) {
        const QByteArray &line = lines[e];
        SCOPED_TRACE(line.constData());
        EXPECT_TRUE(line.startsWith("EC"));
        EXPECT_EQ(at(line, 5, 6).trimmed().toInt(), e);
        // Every line must agree with the simulator's own table, read as signed, and not only the
        // entries written here.
        EXPECT_EQ(at(line, 8, 12).trimmed().toInt(), qint16(sim.calibrationWord(e)));
        if (e >= 11 && e <= 18) {
            EXPECT_EQ(qint16(sim.calibrationWord(e)), fx[e - 11]);
        }
    }
    EXPECT_EQ(lines[3], "EC   3   -12");
    // Entry 0 is untouched by the writes, and its default reads 10000 right-aligned in columns 8
    // to 12.
    EXPECT_EQ(lines[0], "EC   0 10000");
}

// The fields of a reference record read at the program's positions.
struct ReadBack
{
    // Each field is a raw slice of text, so the comparison also checks padding and leading zeros.
    QByteArray C, M, Y, K, dTol, L, a, b, dE, flag, name, descr;
    bool operator==(const ReadBack &) const = default;
};

ReadBack readRecord(const QByteArray &line)
{
    return {at(line, 8, 11),  at(line, 13, 16), at(line, 18, 21), at(line, 23, 26),
            at(line, 28, 31), at(line, 33, 36), at(line, 38, 41), at(line, 43, 46),
            at(line, 48, 49), at(line, 51, 52), at(line, 54, 59), at(line, 63, 68)};
}

TEST_F(ZrsimSimulator, BookRoundTripGivesTheWrittenRecordsBackAtTheReadPositions)
{
    struct Written
    {
        QByteArray place, nameDescr, colour, density;
        ReadBack expected;
    };
    // The second place uses extreme words (FFFF, 8000, 7FFF) and a byte above 127 in the
    // description, to check that they pass through unchanged.
    const Written places[] = {
        {"00",
         "RED   x     ",
         "0398 FFF1 001A 14 01",
         "05AA 003E 0000 0064 0096",
         {"05AA", "003E", "0000", "0064", "0096", "0398", "FFF1", "001A", "14", "01", "RED   ",
          "x     "}},
        {"25",
         "SKYBLU\351ABCDE",
         "8000 0000 FFFF FF 81",
         "FFFF 0001 7FFF 8000 1234",
         {"FFFF", "0001", "7FFF", "8000", "1234", "8000", "0000", "FFFF", "FF", "81", "SKYBLU",
          "\351ABCDE"}},
    };
    for (const Written &w : places) {
        // RN answers with the command text itself.
        EXPECT_EQ(link.ask("RN " + w.place + ' ' + w.nameDescr),
                  "RN " + w.place + ' ' + w.nameDescr);
        EXPECT_TRUE(link.ask("RC " + w.place + ' ' + w.colour).contains("RC"));
        EXPECT_TRUE(link.ask("RD " + w.place + ' ' + w.density).contains("RD"));
    }
    for (const Written &w : places) {
        const QByteArray line = link.ask("RG " + w.place);
        SCOPED_TRACE(line.constData());
        EXPECT_TRUE(line.contains("RG"));
        EXPECT_EQ(readRecord(line), w.expected);
        // A record line is exactly 68 characters, ending with the six-character description.
        EXPECT_EQ(line.size(), 68);
    }
    // Place "25" is book 2, entry 5: the RC words show up in the stored record, and L 8000 read as
    // signed is -32768.
    const Reference second = sim.reference(2, 5);
    EXPECT_EQ(second.flag, 0x81);
    EXPECT_EQ(qint16(second.L), -32768);
    EXPECT_EQ(second.descr, "\351ABCDE");

    // Place 13 was never written, so it reads zero words and blank text.
    const ReadBack empty{"0000", "0000", "0000", "0000", "0000",   "0000",
                         "0000", "0000", "00",   "00",   "      ", "      "};
    EXPECT_EQ(readRecord(link.ask("RG 13")), empty);
}

TEST_F(ZrsimSimulator, PlaceWithFlagZeroReadsEmptyWhateverItsOtherRecordsHold)
{
    // RN and RD are stored first, but no RC sets a flag, so the place still reads as empty.
    link.ask("RN 30 BLUE  dark  ");
    link.ask("RD 30 0001 0002 0003 0004 0005");
    EXPECT_EQ(at(link.ask("RG 30"), 51, 52), "00");
    EXPECT_EQ(at(link.ask("RG 30"), 54, 59), "      ");
    link.ask("RC 30 0001 0002 0003 04 01");
    // Once RC stores flag 01, the name written earlier by RN appears.
    EXPECT_EQ(at(link.ask("RG 30"), 54, 59), "BLUE  ");
}

// A preloaded book answers "RG" with its values at the records' scales; the places after the
// loaded ones read empty, whatever they held before.
TEST_F(ZrsimSimulator, PreloadedBookReadsBackAtTheRecordsScales)
{
    // Filled beforehand so the test can show that loadBook clears places after the ones it loads.
    sim.setReference(2, 5, Reference::filled("OLD", "", 1, 1, 1, 1, 1, 1, 1, 1, 1));
    // Values are scaled to words: L, a and b by 10 (92.0 gives 0398, -1.5 gives FFF1), dE by 10
    // (2.0 gives 14), and C to D-Tol by 1000 (1.45 gives 05AA). The true argument gives flag 81
    // instead of 01, and the name is cut to six characters.
    sim.loadBook(2, {Reference::filled("SKYBLUE 2", "red", 92.0, -1.5, 2.6, 2.0, 1.45, 0.062, 0,
                                       0.1, 0.15, true),
                     Reference::filled("B", "", -3276.8, 0, 0, 25.5, -0.001, 0, 0, 0, 65.535)});
    EXPECT_EQ(link.ask("RG 20"), "RG 20: 05AA 003E 0000 0064 0096 0398 FFF1 001A 14 81 SKYBLU   "
                                 "red   ");
    // The extremes in record 21: L -3276.8 becomes 8000, dE 25.5 becomes FF, C -0.001 becomes FFFF
    // and D-Tol 65.535 becomes FFFF.
    EXPECT_EQ(link.ask("RG 21"), "RG 21: FFFF 0000 0000 0000 FFFF 8000 0000 0000 FF 01 B        "
                                 "      ");
    // Place 25 is among these, so its earlier contents are gone.
    for (const char *place : {"RG 22", "RG 25", "RG 27"})
        EXPECT_EQ(at(link.ask(place), 51, 52), "00") << place;
}

TEST_F(ZrsimSimulator, IsoRoundTripGivesTheFieldsBackAtTheReadPositions)
{
    EXPECT_EQ(link.ask("Rc 00 0398 FFF1 001A 14"), "Rc 00 0398 FFF1 001A 14");
    EXPECT_TRUE(link.ask("Rc 0C 0011 FFFD 0004 05").contains("Rc"));
    struct Case
    {
        QByteArray nn, f1, f2, f3, f4;
    };
    // Entry 0E was never written and reads all zeros.
    for (const Case &c :
         {Case{"00", "0398", "FFF1", "001A", "0014"}, Case{"0C", "0011", "FFFD", "0004", "0005"},
          Case{"0E", "0000", "0000", "0000", "0000"}}) {
        const QByteArray line = link.ask("Rg " + c.nn);
        SCOPED_TRACE(line.constData());
        EXPECT_TRUE(line.contains("Rg"));
        EXPECT_EQ(at(line, 6, 9), c.f1);
        EXPECT_EQ(at(line, 11, 14), c.f2);
        EXPECT_EQ(at(line, 16, 19), c.f3);
        EXPECT_EQ(at(line, 21, 24), c.f4);
    }
    // Place 0C is hex, so it is ISO entry 12.
    EXPECT_EQ(sim.isoEntry(12), (IsoEntry{0x11, 0xFFFD, 4, 5}));
}

TEST_F(ZrsimSimulator, ResetEmptiesBooksAndIsoEntries)
{
    // RC 17 goes to book 1, entry 7, and Rc 03 goes to ISO entry 3; both are checked after ER
    // through the link and directly.
    link.ask("RC 17 0398 FFF1 001A 14 81");
    link.ask("Rc 03 0398 FFF1 001A 14");
    EXPECT_EQ(link.ask("ER"), "Default References Saved");
    EXPECT_EQ(at(link.ask("RG 17"), 51, 52), "00");
    EXPECT_EQ(at(link.ask("Rg 03"), 6, 9), "0000");
    EXPECT_EQ(sim.reference(1, 7), Reference());
    EXPECT_EQ(sim.isoEntry(3), IsoEntry());
}

TEST_F(ZrsimSimulator, ScreenDumpDecodesToTheDisplayTurnedBack)
{
    // The dump is checked both when it is asked for with S and when the simulator sends it on its
    // own.
    for (bool onRequest : {false, true}) {
        if (onRequest)
            sim.sendScreenDump();
        else
            link.send("S");
        // 98 lines: SCREEN, 96 pixel rows, then ENDSCREEN.
        const QList<QByteArray> lines = link.readLines(98);
        ASSERT_EQ(lines.size(), 98);
        EXPECT_EQ(lines.first(), "SCREEN");
        EXPECT_EQ(lines.last(), "ENDSCREEN");
        // Decode as the program paints: row i at canvas y = 96 - i, bit k of byte j at canvas
        // x = 201 - 8j - k; the display occupies canvas columns 2-201 and rows 1-96.
        int black = 0, mismatches = 0;
        for (int i = 0; i < 96; ++i) {
            const QByteArray &row = lines[i + 1];
            // 25 bytes as two hex digits each, which is 200 pixels per row.
            ASSERT_EQ(row.size(), 50);
            for (int j = 0; j < 25; ++j) {
                bool ok = false;
                const int byte = row.mid(2 * j, 2).toInt(&ok, 16);
                ASSERT_TRUE(ok) << row.constData();
                for (int k = 0; k < 8; ++k) {
                    const bool set = byte & (0x80 >> k);
                    black += set;
                    // Subtracting the canvas offsets 2 and 1 gives display coordinates. For
                    // example, row i = 0, byte j = 0, bit k = 0 is canvas (201, 96), which is
                    // display (199, 95): the last pixel of the display comes first.
                    mismatches += set != sim.displayPixel(201 - 8 * j - k - 2, 96 - i - 1);
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(black, 0);
    }
    // The display is no mirror image of itself, so a turned or flipped decoding would show.
    int asymmetric = 0;
    // Compares each pixel with its partner under a half turn, which is the transform the decoding
    // applies.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 200; ++x)
            asymmetric += sim.displayPixel(x, y) != sim.displayPixel(199 - x, 95 - y);
    EXPECT_GT(asymmetric, 0);
    EXPECT_TRUE(sim.displayPixel(0, 0) && sim.displayPixel(199, 95)); // the frame
}

TEST_F(ZrsimSimulator, MeasurementLineHasItsLettersAndValuesAtTheirPositions)
{
    // Arguments are C, M, Y, K, L, a, b, then ref and dE, which is the order the letters appear in
    // the line.
    sim.sendMeasurement(1.45, 0.062, 0, 0.1, 92, -1.5, 2.6, "B3", 1.25);
    const QByteArray line = link.readLines(1).value(0);
    SCOPED_TRACE(line.constData());
    const char letters[] = "CMYKLab";
    const double values[] = {1.45, 0.062, 0, 0.1, 92, -1.5, 2.6};
    for (int i = 0; i < 7; ++i) {
        // Each letter first occurs at 0-based 9i, and its value fills the seven characters after
        // it (1-based 9i+2 to 9i+8).
        EXPECT_EQ(line.indexOf(letters[i]), 9 * i) << letters[i];
        EXPECT_DOUBLE_EQ(at(line, 9 * i + 2, 9 * i + 8).trimmed().toDouble(), values[i]);
    }
    EXPECT_EQ(at(line, 64, 65), "B3");
    EXPECT_DOUBLE_EQ(at(line, 69, 74).trimmed().toDouble(), 1.25);
}

TEST_F(ZrsimSimulator, DensityLineCarriesTheChannelMarkAfterTheDensities)
{
    const double values[] = {1.234, 0.5, -0.012, 2.001};
    for (char channel : {'C', 'M', 'Y', 'K'}) {
        sim.sendDensity(values[0], values[1], values[2], values[3], channel);
        const QByteArray line = link.readLines(1).value(0);
        SCOPED_TRACE(line.constData());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(line.indexOf("CMYK"[i]), 9 * i);
        // A density line carries no L field.
        EXPECT_EQ(line.indexOf('L'), -1);
        // As density calibration reads it: the letter after the first S, then the seven
        // characters after that letter's first occurrence.
        const char mark = line.at(line.indexOf('S') + 1);
        EXPECT_EQ(mark, channel);
        // The channel picks its own field; for example, 'Y' is index 2 and must read -0.012.
        const int field = int(QByteArray("CMYK").indexOf(channel));
        EXPECT_DOUBLE_EQ(line.mid(line.indexOf(mark) + 1, 7).trimmed().toDouble(), values[field]);
    }
}

TEST_F(ZrsimSimulator, AdcLineHasItsLettersAndReadingsAtTheirPositions)
{
    // Includes a negative, a zero and 32767 to check sign and width in the six-character field.
    const std::array<int, 8> readings = {1234, 2345, 3456, 456, -5678, 6789, 0, 32767};
    sim.sendAdc(readings);
    const QByteArray line = link.readLines(1).value(0);
    SCOPED_TRACE(line.constData());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(line.indexOf("ROGCBXYZ"[i]), 8 * i);
        EXPECT_EQ(at(line, 8 * i + 2, 8 * i + 7).trimmed().toInt(), readings[i]);
    }
    // Each reading is right-aligned in six characters after its letter and a space, and a space
    // separates the fields.
    EXPECT_TRUE(line.startsWith("R  1234 O  2345 G  3456 C   456 B -5678"));
}

TEST_F(ZrsimSimulator, SilentAnswersNothingUntilSwitchedOff)
{
    sim.setSilent(true);
    link.send("I");
    // While silent, nothing arrives within 300 ms; after silent is switched off, a new command is
    // answered.
    EXPECT_EQ(link.readFor(300), QByteArray());
    sim.setSilent(false);
    EXPECT_TRUE(link.ask("I").contains("KALMIR ZR"));
}

TEST_F(ZrsimSimulator, SlowHoldsTheReplyBack)
{
    sim.setSlowMs(600);
    link.send("I");
    // With a 600 ms delay, nothing arrives within 150 ms; readLines' default 5 s time-out then
    // covers the rest of the wait.
    EXPECT_EQ(link.readFor(150), QByteArray());
    EXPECT_TRUE(link.readLines(1).value(0).contains("KALMIR ZR"));
}

TEST_F(ZrsimSimulator, SplitDeliversEachLineInTwoBlocks)
{
    sim.setSplit(true, 300);
    link.send("I");
    // With the blocks 300 ms apart, the first read returns only the first part, which has no line
    // end yet.
    const QByteArray first = link.readBlock();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(first.contains('\n'));
    const QByteArray rest = link.readLines(1).value(0);
    EXPECT_TRUE((first + rest).startsWith("KALMIR ZR "));
}

TEST_F(ZrsimSimulator, NoiseInsertsBytesOutsidePrintableAscii)
{
    sim.setNoise(true);
    QByteArray line = link.ask("I");
    EXPECT_TRUE(line.contains('\0') && line.contains('\x1b') && line.contains('\xff'));
    // Removing the three-byte run restores the clean reply, so the test relies on the bytes 0, 27
    // and 255 arriving together in that order.
    line.replace(QByteArray("\0\x1b\xff", 3), "");
    sim.setNoise(false);
    EXPECT_EQ(line, link.ask("I"));
}

TEST_F(ZrsimSimulator, DropHangsUpAndReopenGivesAWorkingNewPty)
{
    // The spy counts devicePathChanged across both drop and reopen; two emissions are expected.
    QSignalSpy changed(&sim, &Simulator::devicePathChanged);
    sim.drop();
    EXPECT_TRUE(link.hungUp());
    EXPECT_FALSE(sim.isOpen());
    EXPECT_TRUE(sim.devicePath().isEmpty());
    ASSERT_TRUE(sim.reopen());
    EXPECT_EQ(changed.size(), 2);
    // A new Link is needed because the old descriptor belongs to the hung-up pty.
    Link again(sim.devicePath());
    EXPECT_TRUE(again.ask("I").contains("KALMIR ZR"));
}

TEST(ZrsimSerialPort, QSerialPortOpensTalksAndReopens)
{
    Simulator sim;
    for (int round = 0; round < 2; ++round) {
        // A fresh port each round shows that the pty can be opened again after a QSerialPort has
        // closed it.
        QSerialPort port(sim.devicePath());
        port.setBaudRate(QSerialPort::Baud19200);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        port.write("\033I\r\n");
        QByteArray got;
        QDeadlineTimer deadline(5000);
        while (!got.contains('\n') && !deadline.hasExpired()) {
            // Events must be processed here, because the simulator lives in this thread and
            // otherwise could not answer.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            got += port.readAll();
        }
        EXPECT_TRUE(got.startsWith("KALMIR ZR ")) << got.constData();
        EXPECT_TRUE(got.endsWith("\r\n"));
    }
}

TEST(ZrsimThread, AnswersFromItsOwnThreadWithDelaysToo)
{
    QThread thread;
    auto *sim = new Simulator;
    sim->setSlowMs(50); // the delay timer must have moved along
    const QString path = sim->devicePath();
    // The path is read before the move. Once the thread has started, the simulator handles
    // commands in that thread, and deleteLater on finished destroys it there.
    sim->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, sim, &QObject::deleteLater);
    thread.start();
    Link link(path);
    EXPECT_TRUE(link.ask("I").contains("KALMIR ZR"));
    thread.quit();
    thread.wait();
}

} // namespace
