/*
 * Tests the INI helpers GetPrivateProfileString, GetPrivateProfileInt and
 * WritePrivateProfileString on a file in a temporary folder. Sections and keys match regardless of
 * case, and only the first section and the first key of a name count. Values are trimmed, lose one
 * pair of matching quotes, and come back with at most bufferSize minus one characters. Writing
 * keeps every other line byte for byte and ends the lines it adds with CR LF. Text is stored as
 * Windows-1252 until a value needs more; then the whole file becomes UTF-8 with a byte-order mark.
 */
#include "core/Profile.h"

#include "Bytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath("KALMIRZRconnect.INI");
    }
    // Reads with "default" as the fallback and a buffer of 30 unless one is given, so values come
    // back cut to 29 characters.
    QString Read(const QString &section, const QString &key, int bufferSize = 30)
    {
        return GetPrivateProfileString(section, key, "default", bufferSize, ini);
    }

    QTemporaryDir dir;
    QString ini;
};

// A missing file, section or key each gives the default, for strings and integers alike.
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
    // The file mixes LF, CR LF and lone CR line ends, and its last line has none. A key before any
    // section is ignored, a line starting with ';' is a comment, and a value splits at its first
    // '='.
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
    // One pair of quotes is removed only when the value starts and ends with the same quote
    // character and has at least two characters; Mixed, Lone and Inner keep theirs.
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
    // A value of 300 characters read with buffer 30 gives 29. The limit also applies after the
    // quotes are removed, and to the default itself.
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
    // The integer is the leading decimal number after trimming and quote removal. "12abc" gives
    // 12, a plus sign is allowed, and "x" gives 0 rather than the default, while an empty value
    // gives the default. 4294967295 is 2^32 − 1 and comes back as -1, which has the same bits in a
    // 32-bit int.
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
    // The first write creates the file with the section header and the key, each line ending in CR
    // LF.
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", "Deutsch", ini));
    EXPECT_EQ(ReadBytes(ini), "[KALMIRZR]\r\nSPRACHE=Deutsch\r\n");
}

TEST_F(ProfileTest, NextReadSeesTheWrittenValue)
{
    // Writing an empty value keeps the key with nothing after '='. It reads as empty rather than
    // as the default, as the bytes checked at the end confirm.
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
    // The bytes 0x81 and 0xFF and the LF line ends survive the rewrite unchanged; only the
    // replaced key line and the added lines use CR LF.
    ASSERT_TRUE(WriteBytes(ini, before));
    // Replaces in the first section of that name, appends after its last non-blank line,
    // and appends a new section at the end.
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "ISO_L1", "2", ini));
    ASSERT_TRUE(WritePrivateProfileString("ISOREF", "ISO_a1", "-3", ini));
    ASSERT_TRUE(WritePrivateProfileString("KALMIRDB", "DATABASE", "/db/x.abs", ini));
    // The key line "iso_l1 = 1 " is rewritten with the name as passed. ISO_a1 lands after "noise",
    // ahead of the blank line, and the second [isoref] section is left alone.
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
    // A last line without a line end gets CR LF before the new line, whether that last line is a
    // key or a section header.
    ASSERT_TRUE(WriteBytes(ini, "[A]\r\nx=1"));
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", ini));
    EXPECT_EQ(ReadBytes(ini), "[A]\r\nx=1\r\ny=2\r\n");
    ASSERT_TRUE(WriteBytes(ini, "[A]"));
    ASSERT_TRUE(WritePrivateProfileString("B", "y", "2", ini));
    EXPECT_EQ(ReadBytes(ini), "[A]\r\n[B]\r\ny=2\r\n");
}

TEST_F(ProfileTest, TextIsWindows1252)
{
    // In Windows-1252, ü is byte 0xFC and € is 0x80. On reading, "über" finds the section written
    // as ÜBER and "KÜ" finds the key Kü, so case is ignored for these letters too.
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", "Gr\u00fcn \u20ac", ini));
    EXPECT_EQ(ReadBytes(ini), "[KALMIRZR]\r\nSPRACHE=Gr\xfcn \x80\r\n");
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), "Gr\u00fcn \u20ac");
    ASSERT_TRUE(WriteBytes(ini, "[\xdc"
                                "BER]\r\nK\xfc=\x80\r\n"));
    EXPECT_EQ(Read("\u00fc"
                   "ber",
                   "K\u00dc"),
              "\u20ac");
}

// A language named in Cyrillic, a database below a folder named in Chinese: Windows-1252 cannot
// hold them, so the file becomes UTF-8 with a byte-order mark and they read back as written.
TEST_F(ProfileTest, ValueOutsideWindows1252TurnsTheFileIntoUtf8)
{
    const QString language =
        QString::fromUtf8("\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9");
    const QString database = QString::fromUtf8("/home/\xe6\x95\xb0\xe6\x8d\xae/Farben.abs");
    const QByteArray before = "garbage \x81\xff\n"
                              "[KALMIRZR]\r\n"
                              "SPRACHE=Deutsch\r\n"
                              "COM=2\r\n"
                              "[ISOREF]\r\n"
                              "ISO_L1=Gr\xfcn\r\n";
    ASSERT_TRUE(WriteBytes(ini, before));
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", language, ini));
    // Once the file turns into UTF-8, every existing line is re-encoded. The bytes 0x81 and 0xFF
    // become the UTF-8 forms of U+0081 and ÿ, and the ü in Grün becomes two bytes.
    EXPECT_EQ(ReadBytes(ini), "\xEF\xBB\xBF"
                              "garbage \xc2\x81\xc3\xbf\n"
                              "[KALMIRZR]\r\n"
                              "SPRACHE=" +
                                  language.toUtf8() +
                                  "\r\n"
                                  "COM=2\r\n"
                                  "[ISOREF]\r\n"
                                  "ISO_L1=Gr\xc3\xbcn\r\n");
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), language);
    EXPECT_EQ(GetPrivateProfileInt("KALMIRZR", "COM", 0, ini), 2);
    EXPECT_EQ(Read("ISOREF", "ISO_L1"), "Gr\u00fcn");

    // A file with the mark stays UTF-8, also for values Windows-1252 could hold.
    ASSERT_TRUE(WritePrivateProfileString("ISOREF", "ISO_a1", "\u00e9", ini));
    ASSERT_TRUE(WritePrivateProfileString("KALMIRDB", "DATABASE", database, ini));
    EXPECT_TRUE(ReadBytes(ini).endsWith("ISO_L1=Gr\xc3\xbcn\r\n"
                                        "ISO_a1=\xc3\xa9\r\n"
                                        "[KALMIRDB]\r\n"
                                        "DATABASE=" +
                                        database.toUtf8() + "\r\n"));
    EXPECT_EQ(Read("ISOREF", "ISO_a1"), "\u00e9");
    // The path is longer than 29 characters, so a larger buffer is needed to read it whole.
    EXPECT_EQ(Read("KALMIRDB", "DATABASE", 255), database);
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), language);
}

TEST_F(ProfileTest, NewFileWithAValueOutsideWindows1252)
{
    const QString value = QString::fromUtf16(u"\u4e2d\U0001F600");
    // A new file gets the mark at its start when its first value needs it, and the surrogate pair
    // reads back intact.
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", value, ini));
    EXPECT_EQ(ReadBytes(ini), "\xEF\xBB\xBF[KALMIRZR]\r\nSPRACHE=" + value.toUtf8() + "\r\n");
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), value);
}

// A file saved as UTF-8 with a mark by an editor is read the same way, limits and all.
TEST_F(ProfileTest, ReadsUtf8WithByteOrderMarkLikeWindows1252)
{
    ASSERT_TRUE(WriteBytes(ini, "\xEF\xBB\xBF[kalmirzr]\n"
                                "  Sprache = \xc3\x9c\xc3\xa9 \n"
                                "SPRACHE=second\n"
                                "Long=" +
                                    QString(40, QChar(0x0416)).toUtf8() + "\n"));
    // Each Ж takes two bytes in UTF-8, yet 29 of them come back, so the limit counts characters,
    // not bytes. Section case, key trimming and first-key rules hold as they do for Windows-1252.
    EXPECT_EQ(Read("KALMIRZR", "SPRACHE"), "\u00dc\u00e9");
    EXPECT_EQ(Read("KALMIRZR", "LONG"), QString(29, QChar(0x0416)));
}

TEST_F(ProfileTest, FailedWriteReturnsFalse)
{
    const QString unreachable = dir.filePath("no such folder/KALMIRZRconnect.INI");
    // The folder does not exist, so the write returns false and creates no file;
    // writeProfileString returns a non-empty text in that case.
    EXPECT_FALSE(WritePrivateProfileString("KALMIRZR", "SPRACHE", "Deutsch", unreachable));
    EXPECT_FALSE(QFile::exists(unreachable));
    EXPECT_FALSE(kzr::core::writeProfileString("KALMIRZR", "SPRACHE", "x", unreachable).isEmpty());
}

} // namespace
