#include "core/Profile.h"

#include "Bytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath("KALMIRZRconnect.INI");
    }
    QString Read(const QString &section, const QString &key, int bufferSize = 30)
    {
        return GetPrivateProfileString(section, key, "default", bufferSize, ini);
    }

    QTemporaryDir dir;
    QString ini;
};

TEST_F(ProfileTest, DefaultsWhenFileSectionOrKeyIsMissing)
{
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), "default");
    EXPECT_EQ(GetPrivateProfileInt("KALMIRZR", "COM", 7, ini), 7);
    ASSERT_TRUE(WriteBytes(ini, "[KALMIRZR]\r\nSPRACHE=Deutsch\r\n"));
    EXPECT_EQ(Read("KALMIRDB", "SPRACHE"), "default");
    EXPECT_EQ(Read("KALMIRZR", "ISOCHECK"), "default");
    EXPECT_EQ(GetPrivateProfileInt("KALMIRZR", "COM", 7, ini), 7);
}

TEST_F(ProfileTest, LooksUpLikeWindows)
{
    ASSERT_TRUE(WriteBytes(ini, "garbage line without equals sign\n"
                                "KEY=before any section\n"
                                "[KALMIRZR]\n"
                                "  Sprache =  Deutsch  \r\n"
                                ";ISOCHECK=ON\n"
                                "ISOCHECK=on\n"
                                "SPRACHE=second key of that name\n"
                                "\n"
                                "[kalmirzr]\n"
                                "MATCHZR=muvendop\n"
                                "[QUOTES]\r"
                                "Double=\"  spaced  \"\r"
                                "Single='x'\r"
                                "Mixed=\"x'\r"
                                "Lone=\"\r"
                                "Inner=a\"b\"\r"
                                "Blank=\r"
                                "Equals=a=b"));
    const struct
    {
        const char *section, *key, *value;
    } cases[] = {
        {"KALMIRZR", "SPRACHE", "Deutsch"}, // trimmed; first key of that name
        {"kalmirzr", "sprache", "Deutsch"},
        {"KALMIRZR", "ISOCHECK", "on"},     // the comment line does not count
        {"KALMIRZR", "MATCHZR", "default"}, // only the first section of that name is searched
        {"KALMIRZR", "KEY", "default"},
        {"QUOTES", "Double", "  spaced  "},
        {"QUOTES", "Single", "x"},
        {"QUOTES", "Mixed", "\"x'"},
        {"QUOTES", "Lone", "\""},
        {"QUOTES", "Inner", "a\"b\""},
        {"QUOTES", "Blank", ""},
        {"QUOTES", "Equals", "a=b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Read(c.section, c.key), c.value) << c.section << '/' << c.key;
}

TEST_F(ProfileTest, KeepsAtMostBufferSizeMinusOneCharacters)
{
    const QString longValue = QString(300, 'p');
    ASSERT_TRUE(WriteBytes(ini, "[KALMIRDB]\r\nDATABASE=" + longValue.toLatin1() + "\r\nQUOTED=\"" +
                                    longValue.toLatin1() + "\"\r\n"));
    EXPECT_EQ(Read("KALMIRDB", "DATABASE", 30), longValue.left(29));
    EXPECT_EQ(Read("KALMIRDB", "DATABASE", 255), longValue.left(254));
    EXPECT_EQ(Read("KALMIRDB", "QUOTED", 30), longValue.left(29));
    EXPECT_EQ(GetPrivateProfileString("KALMIRDB", "MISSING", longValue, 30, ini),
              longValue.left(29));
}

TEST_F(ProfileTest, IntegerIsTheLeadingDecimalNumber)
{
    ASSERT_TRUE(WriteBytes(ini, "[KALMIRZR]\r\n"
                                "A=12abc\r\nB=-3\r\nC=x\r\nD=+7\r\nE=\r\nF=\"42\"\r\nG= 5 \r\n"
                                "H=4294967295\r\n"));
    const struct
    {
        const char *key;
        int value;
    } cases[] = {
        {"A", 12}, {"B", -3}, {"C", 0},  {"D", 7},        {"E", 99},
        {"F", 42}, {"G", 5},  {"H", -1}, {"MISSING", 99},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPrivateProfileInt("KALMIRZR", c.key, 99, ini), c.value) << c.key;
}

TEST_F(ProfileTest, FirstWriteCreatesTheFile)
{
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", "Deutsch", ini));
    EXPECT_EQ(ReadBytes(ini), "[KALMIRZR]\r\nSPRACHE=Deutsch\r\n");
}

TEST_F(ProfileTest, NextReadSeesTheWrittenValue)
{
    for (const char *value : {"Deutsch", "English", ""}) {
        ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", value, ini));
        EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), value);
    }
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "COM", "3", ini));
    EXPECT_EQ(GetPrivateProfileInt("KALMIRZR", "COM", 0, ini), 3);
    EXPECT_EQ(ReadBytes(ini), "[KALMIRZR]\r\nSPRACHE=\r\nCOM=3\r\n");
}

TEST_F(ProfileTest, WritingKeepsEveryOtherLine)
{
    const QByteArray before = "just garbage \x81\xff\n"
                              ";comment=1\n"
                              "[ISOREF]\n"
                              "ISO_L1=50\n"
                              "noise\n"
                              "\n"
                              "[isoref]\n"
                              "ISO_a1=7\n"
                              "[KALMIRZR]\r\n"
                              "iso_l1 = 1 \r\n"
                              "\r\n";
    ASSERT_TRUE(WriteBytes(ini, before));
    // Replaces in the first section of that name, appends after its last non-blank line,
    // and appends a new section at the end.
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "ISO_L1", "2", ini));
    ASSERT_TRUE(WritePrivateProfileString("ISOREF", "ISO_a1", "-3", ini));
    ASSERT_TRUE(WritePrivateProfileString("KALMIRDB", "DATABASE", "/db/x.abs", ini));
    EXPECT_EQ(ReadBytes(ini), QByteArray("just garbage \x81\xff\n"
                                         ";comment=1\n"
                                         "[ISOREF]\n"
                                         "ISO_L1=50\n"
                                         "noise\n"
                                         "ISO_a1=-3\r\n"
                                         "\n"
                                         "[isoref]\n"
                                         "ISO_a1=7\n"
                                         "[KALMIRZR]\r\n"
                                         "ISO_L1=2\r\n"
                                         "\r\n"
                                         "[KALMIRDB]\r\n"
                                         "DATABASE=/db/x.abs\r\n"));
    EXPECT_EQ(Read("ISOREF", "ISO_a1"), "-3");
}

TEST_F(ProfileTest, WritingEndsAnUnterminatedLastLineFirst)
{
    ASSERT_TRUE(WriteBytes(ini, "[A]\r\nx=1"));
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", ini));
    EXPECT_EQ(ReadBytes(ini), "[A]\r\nx=1\r\ny=2\r\n");
    ASSERT_TRUE(WriteBytes(ini, "[A]"));
    ASSERT_TRUE(WritePrivateProfileString("B", "y", "2", ini));
    EXPECT_EQ(ReadBytes(ini), "[A]\r\n[B]\r\ny=2\r\n");
}

TEST_F(ProfileTest, TextIsWindows1252)
{
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", "Gr\u00fcn \u4e2d", ini));
    EXPECT_EQ(ReadBytes(ini), "[KALMIRZR]\r\nSPRACHE=Gr\xfcn ?\r\n");
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), "Gr\u00fcn ?");
    ASSERT_TRUE(WriteBytes(ini, "[\xdc"
                                "BER]\r\nK\xfc=\x80\r\n"));
    EXPECT_EQ(Read("\u00fc"
                   "ber",
                   "K\u00dc"),
              "\u20ac");
}

TEST_F(ProfileTest, FailedWriteReturnsFalse)
{
    const QString unreachable = dir.filePath("no such folder/KALMIRZRconnect.INI");
    EXPECT_FALSE(WritePrivateProfileString("KALMIRZR", "SPRACHE", "Deutsch", unreachable));
    EXPECT_FALSE(QFile::exists(unreachable));
}

} // namespace
