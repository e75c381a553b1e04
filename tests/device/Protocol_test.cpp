#include "device/Protocol.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ProtocolTest, FramesCommandsWithEscAndCrLf)
{
    EXPECT_EQ(CommandLine("I"), QByteArray("\x1bI\r\n"));
    EXPECT_EQ(CommandLine("EP", "3001E 126C"), QByteArray("\x1b"
                                                          "EP 3001E 126C\r\n"));
    EXPECT_EQ(CommandLine("Rg", {}), QByteArray("\x1bRg\r\n"));
}

TEST(ProtocolTest, BuildsEveryCommand)
{
    const struct
    {
        QByteArray line;
        const char *expected; // between ESC and CR LF
    } cases[] = {
        {CmdIdentity(), "I"},
        {CmdConfig(), "Ec"},
        {CmdScreen(), "S"},
        {CmdIslopeReset(), "ES"},
        {CmdUserDefaultSave(), "Es"},
        {CmdEepromPut(ParameterAddress(EE_CALDATE), EncodeDateWord(2019, 3, 12)), "EP 3001E 126C"},
        {CmdEepromPut(0x20100, -2), "EP 20100 FFFE"},
        {CmdEepromPut8(0x20110, {0, 1, -1, 0x7FFF, -32768, 0xABC, 10, 65535}),
         "Ep 20110 8 0000 0001 FFFF 7FFF 8000 0ABC 000A FFFF"},
        {CmdEU3(), "EU3"},
        {CmdEN1(), "EN1"},
        {CmdCalTable(), "Cc"},
        {CmdCalExit(), "CX"},
        {CmdResetReferences(), "ER"},
        {CmdRefStart(2), "RS 28"},
        {CmdRefDone(), "D"},
        {CmdRefGet(3, 5), "RG 35"},
        {CmdIsoGet(10), "Rg 0A"},
        {CmdIsoGet(0), "Rg 00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.line, "\x1b" + QByteArray(c.expected) + "\r\n") << c.expected;
}

TEST(ProtocolTest, HexFieldsHaveFixedUpperCaseDigits)
{
    const struct
    {
        QString text, expected;
    } cases[] = {
        {Hex16(0), "0000"},
        {Hex16(0x126C), "126C"},
        {Hex16(0xabcd), "ABCD"},
        {Hex16(-1), "FFFF"},
        {Hex16(-2), "FFFE"},
        {Hex16(-32768), "8000"},
        {Hex16(0x1FFFF), "FFFF"},
        {Hex8(10), "0A"},
        {Hex8(-1), "FF"},
        {Hex8(0x1FF), "FF"},
        {HexAddress(0x3001E), "3001E"},
        {HexAddress(0x100), "00100"},
        {HexDigit(7), "7"},
        {HexDigit(11), "B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(ProtocolTest, ParametersInNumberOrder)
{
    const QStringList &names = ParameterNames();
    ASSERT_EQ(names.size(), ParameterCount);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), ParameterCount);
    EXPECT_EQ(names.first(), "EE_UNIT_ID");
    EXPECT_EQ(names[EE_CALDATE], "EE_CALDATE");
    EXPECT_EQ(names[52], "EE_ZERO_C");
    EXPECT_EQ(names.last(), "EE_END");
    EXPECT_EQ(ParameterAddress(0), 0x30000);
    EXPECT_EQ(ParameterAddress(EE_CALDATE), 0x3001E);
    EXPECT_EQ(ParameterAddress(ParameterCount - 1), 0x300C6);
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
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeDateWord(c.year, c.month, c.day), c.word) << c.text;
        EXPECT_EQ(DateWordText(c.word), c.text);
    }
    EXPECT_EQ(DateWordText(0), "2010/0/0");
    EXPECT_EQ(DateWordText(0xFFFF), "2137/15/31"); // fields are shown as they stand
}

} // namespace
