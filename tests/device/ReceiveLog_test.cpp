/*
 * Checks how ReceiveLog turns raw blocks into logged lines. Each byte becomes exactly one
 * character, with control bytes shown as "[n]" markers and upper bytes as the code-page letters
 * that fromAnsi gives. A line that ends in a line feed is passed to the dispatcher, and the
 * unfinished tail stays as the log's last line. The log caps both the number of kept lines and the
 * length of a line. The fixture rebuilds the log from the signals alone and compares it with
 * lines() after every test.
 */
#include "device/ReceiveLog.h"

#include "core/Ansi.h"

#include <gtest/gtest.h>

using namespace kzr::device;

namespace {

// Feeds blocks, records what is dispatched and keeps a mirror of the log built from the
// signals alone, which must always match the log.
class ReceiveLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&log, &ReceiveLog::currentLineChanged,
                         [this](const QString &line) { setLast(line); });
        QObject::connect(&log, &ReceiveLog::lineCompleted, [this](const QString &line) {
            setLast(line);
            // A completed line is always followed by a new, empty current line, so the mirror
            // gains an empty entry just as lines() does.
            mirror.append(QString());
        });
        // Dropping and clearing must be mirrored as well, or the TearDown comparison would fail.
        QObject::connect(&log, &ReceiveLog::firstLineDropped, [this] { mirror.removeFirst(); });
        QObject::connect(&log, &ReceiveLog::cleared, [this] { mirror.clear(); });
    }
    void TearDown() override { EXPECT_EQ(mirror, log.lines()); }

    bool feed(const QByteArray &block)
    {
        // feed returns false as soon as the dispatcher refuses a line. Assigning `rejected`
        // chooses that line.
        return log.feed(block, [this](const QString &line) {
            dispatched.append(line);
            return line != rejected;
        });
    }
    void setLast(const QString &line)
    {
        // The current-line signal overwrites the mirror's last entry. On an empty mirror it starts
        // the first one.
        if (mirror.isEmpty())
            mirror.append(line);
        else
            mirror.last() = line;
    }

    ReceiveLog log;
    QStringList dispatched, mirror;
    QString rejected; // the dispatcher refuses this line
};

TEST_F(ReceiveLogTest, LineSplitOverTwoBlocksIsDispatchedOnceComplete)
{
    EXPECT_TRUE(feed("KALMIR Z"));
    EXPECT_TRUE(dispatched.isEmpty());
    EXPECT_EQ(log.lines(), QStringList{"KALMIR Z"});
    EXPECT_TRUE(feed("R ZR-100\r\n"));
    // Nothing is dispatched until the line feed arrives. The dispatched text then has both blocks'
    // bytes and the end markers.
    EXPECT_EQ(dispatched, QStringList{"KALMIR ZR ZR-100[13][10]"});
    EXPECT_EQ(log.lines(), QStringList({"KALMIR ZR ZR-100[13][10]", ""}));
}

TEST_F(ReceiveLogTest, LinesOfOneBlockAreDispatchedInOrder)
{
    EXPECT_TRUE(feed("RN\r\nC  1.234\r\nEE"));
    EXPECT_EQ(dispatched, QStringList({"RN[13][10]", "C  1.234[13][10]"}));
    EXPECT_EQ(log.lines(), QStringList({"RN[13][10]", "C  1.234[13][10]", "EE"}));
}

TEST_F(ReceiveLogTest, ControlBytesBecomeMarkersAndUpperBytesTheCodePagesLetters)
{
    const struct
    {
        QByteArray bytes;
        const char16_t *text;
    } cases[] = {
        {QByteArray(1, '\0'), u"[0]"},
        {"\x07", u"[7]"},
        {"\x1b", u"[27]"},
        {"\x7f", u"[127]"},
        {"\x80", u"\u20ac"},
        {"\xe4", u"\u00e4"},
        {"\xfc", u"\u00fc"},
        {"\xff", u"\u00ff"},
        {"\x81", u"\u0081"}, // undefined in the code page: still one character
        {"\t", u"[9]"},
        {"\r", u"[13]"},
        {" ~", u" ~"},
        {"\x1f ", u"[31] "},
        {"Gr\xfcn Spezial", u"Gr\u00fcn Spezial"},
    };
    for (const auto &c : cases) {
        dispatched.clear();
        feed(c.bytes + "\n");
        EXPECT_EQ(dispatched, QStringList{QString::fromUtf16(c.text) + "[10]"})
            << c.bytes.toHex().constData();
    }
}

TEST_F(ReceiveLogTest, EveryUpperByteTakesOnePlaceSoFieldsAfterItStay)
{
    // A reference record's name field with each of the bytes 128 to 255 in its second place:
    // the description behind it stays at its position.
    for (int b = 128; b < 256; ++b) {
        dispatched.clear();
        feed("R" + QByteArray(1, char(b)) + "D      x     \r\n");
        ASSERT_EQ(dispatched.size(), 1);
        const QString &line = dispatched[0];
        // The two end markers add 8 characters to the 15 bytes. Because each upper byte takes one
        // character, the field starting at index 9 stays at index 9 for every byte value.
        EXPECT_EQ(line.size(), 15 + 8) << b;
        EXPECT_EQ(line.mid(1, 1), fromAnsi(QByteArray(1, char(b)))) << b;
        EXPECT_EQ(line.mid(9, 6), "x     ") << b;
    }
}

TEST_F(ReceiveLogTest, BackspaceDeletesTheLastCharacterEvenOfAMarker)
{
    const struct
    {
        QByteArray bytes;
        const char *line;
    } cases[] = {
        {"AB\bC\n", "AC[10]"},
        {"A\r\b\n", "A[13[10]"},
        {"\b\bA\n", "A[10]"},
        {"AB\b\b\b\n", "[10]"},
    };
    // Backspace removes one character, even from inside a marker, so "A\r\b" leaves "A[13". On an
    // empty line it does nothing.
    for (const auto &c : cases) {
        dispatched.clear();
        feed(c.bytes);
        EXPECT_EQ(dispatched, QStringList{c.line}) << c.line;
    }
}

TEST_F(ReceiveLogTest, BackspaceReachesIntoTheLineOfTheLastBlock)
{
    feed("AB");
    feed("\bC");
    EXPECT_EQ(log.lines(), QStringList{"AC"});
    // A line emptied by backspaces is not written back: the log keeps "AC", and the next
    // block continues from there.
    feed("\b\b");
    EXPECT_EQ(log.lines(), QStringList{"AC"});
    feed("D\n");
    EXPECT_EQ(dispatched, QStringList{"ACD[10]"});
}

TEST_F(ReceiveLogTest, KeepsTheLastTenThousandCompletedLines)
{
    int dropped = 0;
    QObject::connect(&log, &ReceiveLog::firstLineDropped, [&] { ++dropped; });
    // Each iteration completes one line, so after MaxLines lines the log holds them all plus the
    // empty current line, and nothing has been dropped yet.
    for (int i = 1; i <= ReceiveLog::MaxLines; ++i)
        feed(QByteArray::number(i) + "\n");
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(log.lines().size(), ReceiveLog::MaxLines + 1);
    feed("10001\nnext");
    EXPECT_EQ(dropped, 1);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), ReceiveLog::MaxLines + 1);
    EXPECT_EQ(lines.first(), "2[10]");
    EXPECT_EQ(lines[ReceiveLog::MaxLines - 1], "10001[10]");
    EXPECT_EQ(lines.last(), "next");
    EXPECT_EQ(dispatched.size(), ReceiveLog::MaxLines + 1);
}

TEST_F(ReceiveLogTest, RefusedLineAbandonsTheRestOfTheBlock)
{
    rejected = "0g[10]";
    // After "0g" is refused, "00" and "01" are neither dispatched nor logged. The log ends with an
    // empty current line, and the next block is handled normally.
    EXPECT_FALSE(feed("FF\n0g\n00\n01"));
    EXPECT_EQ(dispatched, QStringList({"FF[10]", "0g[10]"}));
    EXPECT_EQ(log.lines(), QStringList({"FF[10]", "0g[10]", ""}));
    EXPECT_TRUE(feed("02\n"));
    EXPECT_EQ(dispatched.last(), "02[10]");
}

TEST_F(ReceiveLogTest, ClearingDropsThePartialLine)
{
    feed("A\nKALMIR");
    log.clear();
    EXPECT_TRUE(log.lines().isEmpty());
    feed(" ZR\n");
    // The partial text from before clear() is gone, so the next line starts fresh.
    EXPECT_EQ(dispatched, QStringList({"A[10]", " ZR[10]"}));
    EXPECT_EQ(log.lines(), QStringList({" ZR[10]", ""}));
}

TEST_F(ReceiveLogTest, OverlongLineIsCutInTheLogAndNeverDispatched)
{
    // A device streaming bytes without a line feed; the end of its stream looks like a reply.
    const int max = ReceiveLog::MaxLineLength;
    const QByteArray stream(2 * max + 100, 'x');
    EXPECT_TRUE(feed(stream.left(max - 1)));
    EXPECT_EQ(log.lines(), QStringList{QString(max - 1, 'x')});
    // Every piece of an overlong line is cut at MaxLineLength in the log and never dispatched.
    // Here that is max, max, then 100 x's ending in the reply text. The reply therefore counts as
    // part of the overlong line, and dispatching resumes only with the next complete line.
    EXPECT_TRUE(feed(stream.mid(max - 1) + "KALMIR ZR V1.23A\r\n"));
    EXPECT_TRUE(feed("RN\r\n"));
    EXPECT_EQ(log.lines(),
              QStringList({QString(max, 'x'), QString(max, 'x'),
                           QString(100, 'x') + "KALMIR ZR V1.23A[13][10]", "RN[13][10]", ""}));
    EXPECT_EQ(dispatched, QStringList{"RN[13][10]"});
}

TEST_F(ReceiveLogTest, OverlongLineOfMarkersIsCutAfterAWholeMarker)
{
    const QString markers = QString("[27]").repeated(ReceiveLog::MaxLineLength / 3);
    EXPECT_TRUE(feed("x" + QByteArray(ReceiveLog::MaxLineLength / 3, '\x1b')));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    // Markers are added whole, so a cut lands after the marker that reaches the limit. The line is
    // therefore between MaxLineLength and MaxLineLength + 3 characters long, and the two pieces
    // joined give back the input.
    EXPECT_GE(lines[0].size(), ReceiveLog::MaxLineLength);
    EXPECT_LT(lines[0].size(), ReceiveLog::MaxLineLength + 4);
    EXPECT_TRUE(lines[0].endsWith("[27]"));
    EXPECT_EQ(lines[0] + lines[1], "x" + markers);
    EXPECT_TRUE(feed("\n"));
    EXPECT_TRUE(dispatched.isEmpty());
}

TEST_F(ReceiveLogTest, ClearingEndsAnOverlongLine)
{
    feed(QByteArray(ReceiveLog::MaxLineLength + 1, 'x'));
    log.clear();
    feed("RN\r\n");
    // clear() also ends the overlong state, so the very next complete line is dispatched.
    EXPECT_EQ(dispatched, QStringList{"RN[13][10]"});
}

TEST_F(ReceiveLogTest, DispatcherThatReceivesMoreKeepsTheLogInOrder)
{
    // A dispatcher may wait, and the wait may take the next block before this one is done.
    bool nested = false;
    log.feed("A\nB", [&](const QString &line) {
        dispatched.append(line);
        if (!nested) {
            nested = true;
            feed("x\ny");
        }
        return true;
    });
    EXPECT_EQ(dispatched, QStringList({"A[10]", "x[10]"}));
    // The nested feed dispatches "x" and leaves "y" as the current line. The outer block's
    // remaining "B" is then appended after it, so the nested block's bytes come before the rest of
    // the outer block. The unterminated "yB" is never dispatched.
    EXPECT_EQ(log.lines(), QStringList({"A[10]", "x[10]", "yB"}));
}

} // namespace
