/*
 * Checks how screen-dump rows are decoded and painted. A row is 50 hex digits, which is
 * ScreenRowBytes (25) bytes of one-bit pixels. Pixels are painted from column 201 leftwards, most
 * significant bit first, so the first byte fills columns 201 to 194 and the last byte's lowest bit
 * lands at column 2. Decoding stops at the first bad pair but keeps the bytes before it.
 * screenRowError reports the kind of failure for a given row number, and screenImageRow maps dump
 * rows to image rows bottom-up.
 */
#include "device/Screen.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace kzr::device;

namespace {

// Column -> black, for each pixel painted at row y.
QMap<int, bool> Paint(const ScreenRow &row, int y)
{
    QMap<int, bool> pixels;
    // The callback must paint each column once, at the given row, so a missing or doubled pixel
    // shows up in the map.
    paintScreenRow(row, y, [&](int x, int atY, bool black) {
        EXPECT_EQ(atY, y);
        EXPECT_FALSE(pixels.contains(x)) << "column " << x << " painted twice";
        pixels[x] = black;
    });
    return pixels;
}

TEST(ScreenTest, FirstByteLandsAtTheRightEdgeMostSignificantBitFirst)
{
    // The trailing markers come after all 25 bytes, so decoding ends before them and the row is
    // still valid.
    const ScreenRow row = decodeScreenRow("FF00" + QString(44, u'0') + "01" + "[13][10]");
    ASSERT_TRUE(row.ok);
    EXPECT_EQ(row.bytesDecoded, ScreenRowBytes);
    const QMap<int, bool> pixels = Paint(row, 7);
    ASSERT_EQ(pixels.size(), ScreenRowPixels);
    EXPECT_EQ(pixels.firstKey(), 2);
    EXPECT_EQ(pixels.lastKey(), 201);
    for (int x = 194; x <= 201; ++x)
        EXPECT_TRUE(pixels[x]) << x;
    for (int x = 186; x <= 193; ++x)
        EXPECT_FALSE(pixels[x]) << x;
    EXPECT_TRUE(pixels[2]); // the last byte's lowest bit
    EXPECT_FALSE(pixels[3]);
}

TEST(ScreenTest, BitOrderWithinAByte)
{
    const struct
    {
        const char *firstByte;
        int blackColumn;
    } cases[] = {{"80", 201}, {"40", 200}, {"02", 195}, {"01", 194}, {"10", 198}};
    for (const auto &c : cases) {
        // Worked example: "40" has bit 6 set, which is the second bit from the top, so it lands at
        // column 201 - 1 = 200.
        const ScreenRow row = decodeScreenRow(c.firstByte + QString(48, u'0'));
        ASSERT_TRUE(row.ok) << c.firstByte;
        const QMap<int, bool> pixels = Paint(row, 1);
        for (int x = 194; x <= 201; ++x)
            EXPECT_EQ(pixels[x], x == c.blackColumn) << c.firstByte << " column " << x;
    }
}

TEST(ScreenTest, EitherCase)
{
    const QString upper = "A5C3" + QString(46, u'F');
    // Only the painted bits are compared, so upper and lower case digits must decode to the same
    // pixels.
    EXPECT_EQ(decodeScreenRow(upper).black, decodeScreenRow(upper.toLower()).black);
}

TEST(ScreenTest, BadRowsKeepThePixelsBeforeTheBadPair)
{
    using Kind = ScreenRowError::Kind;
    const struct
    {
        const char *name;
        QString line;
        int bytesDecoded;
        const char *badPair;
        ScreenRowError error;
    } cases[] = {
        {"not hexadecimal",
         "FFzz" + QString(46, u'0'),
         1,
         "zz",
         {Kind::NotHexadecimal, 3, 0, "zz"}},
        {"half a pair", "FF0g" + QString(46, u'0'), 1, "0g", {Kind::NotHexadecimal, 3, 0, "0g"}},
        {"48 digits and the markers",
         "FF" + QString(46, u'0') + "[13][10]",
         24,
         "[1",
         {Kind::NotHexadecimal, 3, 0, "[1"}},
        {"cut short", "FFF", 1, "F", {Kind::CutShort, 3, 3, {}}},
        {"empty", "", 0, "", {Kind::CutShort, 3, 0, {}}},
    };
    for (const auto &c : cases) {
        const ScreenRow row = decodeScreenRow(c.line);
        EXPECT_FALSE(row.ok) << c.name;
        EXPECT_EQ(row.bytesDecoded, c.bytesDecoded) << c.name;
        EXPECT_EQ(row.badPair, c.badPair) << c.name;
        EXPECT_EQ(screenRowError(row, 3), c.error) << c.name;
        const QMap<int, bool> pixels = Paint(row, 1);
        // Exactly the bytes before the bad pair are painted, each as 8 pixels. A leading FF puts
        // black at both ends of the first byte.
        EXPECT_EQ(pixels.size(), 8 * c.bytesDecoded) << c.name;
        if (c.bytesDecoded > 0) {
            EXPECT_TRUE(pixels[201] && pixels[194]) << c.name;
        }
    }
}

TEST(ScreenTest, RowsArePaintedBottomUp)
{
    EXPECT_EQ(screenImageRow(ScreenDumpRows - 1), 96); // the first row after SCREEN
    EXPECT_EQ(screenImageRow(0), 1);                   // the 96th
}

} // namespace
