/*
 * Checks how commands are framed and how their numbers are encoded. Each command is ESC, the
 * command letters, an optional argument after one space, then CR LF. Numbers are sent as
 * fixed-width upper-case hex. Parameter names are listed in number order and map to EEPROM
 * addresses. A calibration date packs into one 16-bit word: year minus 2010 in the top seven bits,
 * the month in four bits and the day in five.
 */
#include "device/Protocol.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kzr::device;

namespace {

TEST(ProtocolTest, FramesCommandsWithEscAndCrLf)
{
    EXPECT_EQ(commandLine("I"), QByteArray("\x1bI\r\n"));
    EXPECT_EQ(commandLine("EP", "3001E 126C"), QByteArray("\x1b"
                                                          "EP 3001E 126C\r\n"));
    // An empty argument adds no space, so the line is the same as the one-argument form.
    EXPECT_EQ(commandLine("Rg", {}), QByteArray("\x1bRg\r\n"));
}

TEST(ProtocolTest, BuildsEveryCommand)
{
    const struct
    {
        QByteArray line;
        const char *expected; // between ESC and CR LF
    } cases[] = {
        {cmdIdentity(), "I"},
        {cmdConfig(), "Ec"},
        {cmdScreen(), "S"},
        {cmdIslopeReset(), "ES"},
        {cmdUserDefaultSave(), "Es"},
        {cmdEepromPut(parameterAddress(EE_CALDATE), encodeDateWord(2019, 3, 12)), "EP 3001E 126C"},
        {cmdEepromPut(0x20100, -2), "EP 20100 FFFE"},
        {cmdEepromPut8(0x20110, {0, 1, -1, 0x7FFF, -32768, 0xABC, 10, 65535}),
         "Ep 20110 8 0000 0001 FFFF 7FFF 8000 0ABC 000A FFFF"},
        {cmdEU3(), "EU3"},
        {cmdEN1(), "EN1"},
        {cmdCalTable(), "Cc"},
        {cmdCalExit(), "CX"},
        {cmdResetReferences(), "ER"},
        {cmdRefStart(2), "RS 28"},
        {cmdRefDone(), "D"},
        {cmdRefGet(3, 5), "RG 35"},
        {cmdIsoGet(10), "Rg 0A"},
        {cmdIsoGet(0), "Rg 00"},
    };
    // Each expected text is wrapped in ESC and CR LF here, so the table lists only the command and
    // its argument.
    for (const auto &c : cases)
        EXPECT_EQ(c.line, "\x1b" + QByteArray(c.expected) + "\r\n") << c.expected;
}

TEST(ProtocolTest, HexFieldsHaveFixedUpperCaseDigits)
{
    const struct
    {
        QString text, expected;
    } cases[] = {
        {hex16(0), "0000"},
        {hex16(0x126C), "126C"},
        {hex16(0xabcd), "ABCD"},
        {hex16(-1), "FFFF"},
        {hex16(-2), "FFFE"},
        {hex16(-32768), "8000"},
        {hex16(0x1FFFF), "FFFF"},
        {hex8(10), "0A"},
        {hex8(-1), "FF"},
        {hex8(0x1FF), "FF"},
        {hexAddress(0x3001E), "3001E"},
        {hexAddress(0x100), "00100"},
        {hexDigit(7), "7"},
        {hexDigit(11), "B"},
    };
    // hex16 and hex8 keep only the low 16 or 8 bits, so negative values come out as two's
    // complement (-2 gives FFFE) and larger values are cut (0x1FFFF gives FFFF). hexAddress always
    // gives five digits, padding with zeros.
    for (const auto &c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(ProtocolTest, ParametersInNumberOrder)
{
    const QStringList &names = parameterNames();
    ASSERT_EQ(names.size(), ParameterCount);
    // Converting to a set removes duplicates, so this check fails if any two parameters share a
    // name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), ParameterCount);
    EXPECT_EQ(names.first(), "EE_UNIT_ID");
    EXPECT_EQ(names[EE_CALDATE], "EE_CALDATE");
    EXPECT_EQ(names[52], "EE_ZERO_C");
    EXPECT_EQ(names.last(), "EE_END");
    EXPECT_EQ(parameterAddress(0), 0x30000);
    EXPECT_EQ(parameterAddress(EE_CALDATE), 0x3001E);
    EXPECT_EQ(parameterAddress(ParameterCount - 1), 0x300C6);
}

TEST(ProtocolTest, DateWords)
{
    const struct
    {
        int year, month, day;
        quint16 word;
        const char *text;
    } cases[] = {
        {2019, 3, 12, 0x126C, "2019/3/12"},
        {2010, 1, 1, 0x0021, "2010/1/1"},
        {2137, 12, 31, 0xFF9F, "2137/12/31"},
        {2024, 2, 29, 0x1C5D, "2024/2/29"},
    };
    // Worked example: 2019/3/12 packs as (9 << 9) | (3 << 5) | 12 = 0x126C. Reading back reverses
    // the split, so every case must round-trip.
    for (const auto &c : cases) {
        EXPECT_EQ(encodeDateWord(c.year, c.month, c.day), c.word) << c.text;
        EXPECT_EQ(dateWordText(c.word), c.text);
    }
    EXPECT_EQ(dateWordText(0), "2010/0/0");
    EXPECT_EQ(dateWordText(0xFFFF), "2137/15/31"); // fields are shown as they stand

    // Years outside the word's seven bits wrap and would read back as another year.
    for (const auto &[year, holds] :
         {std::pair{2009, false}, {2010, true}, {2137, true}, {2138, false}, {1999, false}}) {
        EXPECT_EQ(dateWordHolds(year), holds) << year;
        if (!holds) {
            // A year outside 2010 to 2137 loses its high bits when encoded, so only its decoded
            // year is compared.
            EXPECT_NE(dateWordText(encodeDateWord(year, 1, 1)).section('/', 0, 0).toInt(), year);
        }
    }
}

} // namespace
