/*
 * Checks the fixed-column helpers for received lines. lineField cuts a 1-based inclusive column
 * span. The is*Line predicates and beginsWith recognise a layout by where letters first occur.
 * channelMark and channelDensityField read a trailing channel letter. parseHex accepts exactly a
 * given number of hex digits. classifyLine picks a kind from the line and the number of screen
 * rows still expected. Inputs end in the "[13][10]" markers that a received line carries, so each
 * line is built from the same pieces as the log produces.
 */
#include "device/Lines.h"

#include <gtest/gtest.h>

using namespace kzr::device;

namespace {

// Letters at 1, 10, 19, 28 (densities), 37, 46, 55 (L*a*b*), reference at 64, dE at 69-74.
const QString Densities = "C  1.234 M  0.567 Y  0.890 K  1.111";
const QString Lab = " L  50.12 a -10.50 b  20.30 A0     1.23";
// CR and LF as the receive log renders them, as bracketed markers and not as control bytes.
const QString End = "[13][10]";
// Eight fields, each a letter, a space and six digits, so each field is eight columns wide and the
// letters fall at columns 1, 9, 17 and so on.
const QString AdcLine = "R 001234O 001235G 001236C 001237B 001238X 001239Y 001240Z 001241" + End;

TEST(LinesTest, FullLineHasItsFieldsInPlace)
{
    const QString line = Densities + Lab + End;
    // Columns 2 to 8 are the seven characters after the C, including the leading spaces.
    EXPECT_EQ(lineField(line, 2, 8), "  1.234");
    EXPECT_EQ(lineField(line, 38, 44), "  50.12");
    EXPECT_EQ(lineField(line, 47, 53), " -10.50");
    EXPECT_EQ(lineField(line, 56, 62), "  20.30");
    EXPECT_EQ(lineField(line, 64, 65), "A0");
    EXPECT_EQ(lineField(line, 69, 74), "  1.23");
    // A span running past the end is clipped to what exists. A span that starts past the end gives
    // an empty string.
    EXPECT_EQ(lineField("abc", 2, 10), "bc");
    EXPECT_EQ(lineField("abc", 5, 8), "");
}

TEST(LinesTest, RecognisesLayoutsByFirstOccurrences)
{
    const struct
    {
        const char *name;
        QString line;
        bool density, measurement, adc;
    } cases[] = {
        {"full measurement line", Densities + Lab + End, true, true, false},
        {"density line", Densities + End, true, false, false},
        {"density line with channel mark", Densities + " SK" + End, true, false, false},
        {"first M at 9", "C  1.234M   0.567 Y  0.890 K  1.111" + End, false, false, false},
        {"M inside the cyan field", "C  1.M34 M  0.567 Y  0.890 K  1.111" + Lab + End, false, false,
         false},
        {"b inside the L field", Densities + " L  5b.12 a -10.50 b  20.30" + End, true, false,
         false},
        {"a inside the cyan field", "C  1.a34 M  0.567 Y  0.890 K  1.111" + Lab + End, true, false,
         false},
        {"ADC line", AdcLine, false, false, true},
        {"ADC line with an early C",
         "R 00C234O 001235G 001236C 001237B 001238X 001239Y "
         "001240Z 001241" +
             End,
         false, false, false},
        {"empty line", End, false, false, false},
    };
    // Each case is run through all three predicates, so a line of one layout must be refused by
    // the other two. The "inside" cases show that only the first occurrence of a letter counts. A
    // letter appearing earlier than its column fails that layout even though the right letter also
    // stands at the column. That is why "M inside the cyan field" is not a density line, while a
    // stray b or a only costs the measurement layout.
    for (const auto &c : cases) {
        EXPECT_EQ(isDensityLine(c.line), c.density) << c.name;
        EXPECT_EQ(isMeasurementLine(c.line), c.measurement) << c.name;
        EXPECT_EQ(isAdcLine(c.line), c.adc) << c.name;
    }
}

TEST(LinesTest, BeginsWithMeansTheFirstOccurrence)
{
    // The match is case-sensitive and anchored at the start. A doubled token still counts because
    // its first occurrence is at column 1.
    EXPECT_TRUE(beginsWith("SCREEN" + End, "SCREEN"));
    EXPECT_TRUE(beginsWith("SCREENSCREEN" + End, "SCREEN"));
    EXPECT_FALSE(beginsWith("XSCREEN" + End, "SCREEN"));
    EXPECT_FALSE(beginsWith("ENDSCREEN" + End, "SCREEN"));
    EXPECT_FALSE(beginsWith("screen" + End, "SCREEN"));
}

// channelMark returns the letter after the S, and channelDensityField returns the density field
// that belongs to that letter. The mark is still found when the L*a*b* part stands between the
// densities and the mark. With no S, or nothing after it, the mark is a null QChar and the field
// is empty.
TEST(LinesTest, ChannelMarkAndItsDensity)
{
    const struct
    {
        QString line;
        QChar mark;
        const char *field;
    } cases[] = {
        {Densities + " SC" + End, u'C', "  1.234"},
        {Densities + " SM" + End, u'M', "  0.567"},
        {Densities + " SY" + End, u'Y', "  0.890"},
        {Densities + Lab + " SK" + End, u'K', "  1.111"},
        {Densities + End, QChar(), ""},
        {"C 1.2 S", QChar(), ""}, // nothing after the S
    };
    for (const auto &c : cases) {
        EXPECT_EQ(channelMark(c.line), c.mark) << qPrintable(c.line);
        EXPECT_EQ(channelDensityField(c.line), c.field) << qPrintable(c.line);
    }
}

// The text must be exactly `digits` characters, all hex digits, in either case. A short or long
// string, a sign, a space, a "0x" prefix or a marker bracket each give nullopt, as does an empty
// string.
TEST(LinesTest, ParseHexTakesExactlyTheDigits)
{
    const struct
    {
        const char *text;
        int digits;
        std::optional<int> value;
    } cases[] = {
        {"00FF", 4, 255},        {"ff", 2, 255},           {"aB", 2, 0xAB},
        {"126c", 4, 0x126C},     {"1", 2, std::nullopt},   {"123", 2, std::nullopt},
        {"+1", 2, std::nullopt}, {" 1", 2, std::nullopt},  {"G0", 2, std::nullopt},
        {"[1", 2, std::nullopt}, {"0x1", 3, std::nullopt}, {"", 2, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseHex(QString(c.text), c.digits), c.value) << c.text;
}

TEST(LinesTest, ClassifiesInDispatchOrder)
{
    const struct
    {
        const char *name;
        QString line;
        int rowsExpected;
        LineKind kind;
    } cases[] = {
        {"screen start", "SCREEN" + End, 0, LineKind::ScreenStart},
        {"screen start during a dump", "SCREENSCREEN" + End, 40, LineKind::ScreenStart},
        {"screen end", "ENDSCREEN" + End, 0, LineKind::ScreenEnd},
        {"screen end during a dump", "ENDSCREEN" + End, 56, LineKind::ScreenEnd},
        {"not at the start", "XSCREEN" + End, 0, LineKind::Other},
        {"row", "FF00" + End, 1, LineKind::ScreenRow},
        {"measurement line during a dump", Densities + Lab + End, 96, LineKind::ScreenRow},
        {"calibration table line", "EC 0 1234 5678" + End, 0, LineKind::CalibrationTable},
        {"EC not at the start", "XEC 0" + End, 0, LineKind::Other},
        {"ADC line", AdcLine, 0, LineKind::Adc},
        {"measurement line", Densities + Lab + End, 0, LineKind::Measurement},
        {"density line", Densities + End, 0, LineKind::Density},
        {"reply", "KALMIR ZR ZR-100" + End, 0, LineKind::Other},
        {"after the dump", Densities + End, -1, LineKind::Density},
    };
    // The cases follow the dispatch order. SCREEN and ENDSCREEN win even during a dump. A positive
    // rowsExpected then turns any other line into a row, even a full measurement line. Only with
    // no rows expected (0 or -1) are calibration, ADC, measurement and density tried. A full
    // measurement line also passes isDensityLine, so the measurement check must come first.
    for (const auto &c : cases)
        EXPECT_EQ(classifyLine(c.line, c.rowsExpected), c.kind) << c.name;
}

} // namespace
