/*
 * Tests the language loader. readTextLines turns raw bytes into lines, choosing the encoding from
 * a byte-order mark and splitting at line ends. LoadLanguage fills the global langStrings list,
 * which IndexOf and GetLanguageString read. The fixture points the global HomeDir at a temporary
 * folder with a LANGUAGE subfolder, then restores HomeDir, the program-directory override and the
 * failure handler afterwards. A refused or missing file ends the process, so those cases run under
 * EXPECT_EXIT.
 */
#include "core/Language.h"

#include "Bytes.h"
#include "core/Home.h"
#include "core/Profile.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

struct LinesCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

// Each of CR, LF and CR LF ends a line, and a final line end adds no empty line. For example,
// "a\rb\n\nc\r\r\n" splits into a, b, an empty line, c, and an empty line between the lone CR and
// the CR LF. Without a mark, bytes decode as Windows-1252, so the UTF-8 bytes for ü become two
// characters.
const LinesCase linesCases[] = {
    {"empty file", QByteArray(), {}},
    {"LF, last line unterminated", "a\nb", {"a", "b"}},
    {"CR LF, final line end", "a\r\nb\r\n", {"a", "b"}},
    {"CR, LF and CR LF mixed", "a\rb\n\nc\r\r\n", {"a", "b", "", "c", ""}},
    {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
    {"only a line end", "\n", {""}},
    {"not trimmed", " x \t", {" x \t"}},
    {"UTF-8 with BOM", "\xEF\xBB\xBFGr\xC3\xBCn\r\n\xC3\xA9", {"Gr\u00fcn", "\u00e9"}},
    {"same bytes without BOM are Windows-1252", "Gr\xC3\xBCn", {"Gr\u00c3\u00bcn"}},
    {"UTF-16 LE", Bytes("\xFF\xFEG\0\xFC\0\r\0\n\0\xAC\x20"), {"G\u00fc", "\u20ac"}},
    {"UTF-16 BE", Bytes("\xFE\xFF\0G\0\xFC\0\n\x20\xAC\0\n"), {"G\u00fc", "\u20ac"}},
    {"Windows-1252", "\x80 \xFC", {"\u20ac \u00fc"}},
};

TEST(readTextLines, EncodingsAndLineEnds)
{
    for (const LinesCase &c : linesCases)
        EXPECT_EQ(readTextLines(c.bytes), c.lines) << c.name;
}

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("LANGUAGE"));
        savedHomeDir = HomeDir;
        // Paths are built as HomeDir followed by "LANGUAGE/", so the folder needs its trailing
        // slash.
        HomeDir = dir.path() + '/';
        // After CreateLanguage the list is empty, as EmptyBeforeLoading shows, so each test starts
        // with no strings; TearDown calls it again for the next test.
        CreateLanguage();
    }
    void TearDown() override
    {
        HomeDir = savedHomeDir;
        setProgramDirectoryOverride(QString());
        setLanguageFailureHandler(nullptr);
        CreateLanguage();
    }
    void WriteLanguage(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(WriteBytes(dir.filePath("LANGUAGE/" + name + ".txt"), bytes));
    }

    QTemporaryDir dir;
    QString savedHomeDir;
};

TEST_F(LanguageTest, EmptyBeforeLoading)
{
    EXPECT_EQ(IndexOf("MAINPANEL"), -1);
    EXPECT_EQ(GetLanguageString(0), "0 not found");
}

TEST_F(LanguageTest, SectionsAndEntries)
{
    WriteLanguage("Test", "mainpanel\r\n"
                          "CONNECT\r\n"
                          "COLORS\r\n"
                          "MESSAGES\r\n"
                          "first\r\n"
                          " MAINMENU\r\n"
                          "Messages\r\n"
                          "second\r\n");
    ASSERT_TRUE(LoadLanguage("Test"));
    // IndexOf finds "mainpanel" as MAINPANEL, so section names match regardless of case;
    // GetLanguageString(i) returns line i.
    EXPECT_EQ(IndexOf("MAINPANEL"), 0);
    EXPECT_EQ(GetLanguageString(IndexOf("MAINPANEL") + 1), "CONNECT");
    EXPECT_EQ(GetLanguageString(IndexOf("MESSAGES") + 1), "first"); // the first of two counts
    EXPECT_EQ(IndexOf("MAINMENU"), -1);                             // blanks make no match
    EXPECT_EQ(GetLanguageString(IndexOf("MAINMENU") + 2), "CONNECT");
    EXPECT_EQ(GetLanguageString(57), "57 not found");
    EXPECT_EQ(GetLanguageString(-1), "-1 not found");
}

TEST_F(LanguageTest, EntryPastTheEndNamesItsLineIndex)
{
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += (i == 10 ? QByteArray("MAINPANEL") : QByteArray::number(i)) + "\n";
    WriteLanguage("Test", text);
    ASSERT_TRUE(LoadLanguage("Test"));
    EXPECT_EQ(GetLanguageString(IndexOf("MAINPANEL") + 29), "39");
    EXPECT_EQ(GetLanguageString(IndexOf("MAINPANEL") + 31), "41 not found");
}

TEST_F(LanguageTest, LoadingReplacesTheWholeList)
{
    WriteLanguage("Long", "a\nb\nc\n");
    WriteLanguage("Short", "x\n");
    ASSERT_TRUE(LoadLanguage("Long"));
    ASSERT_TRUE(LoadLanguage("Short"));
    EXPECT_EQ(langStrings, QStringList{"x"});
}

TEST_F(LanguageTest, UsesProgramDirectoryWhenHomeDirIsUnset)
{
    WriteLanguage("Test", "from program directory\n");
    HomeDir.clear();
    // With HomeDir empty, the LANGUAGE folder is looked for in the program directory, which is
    // pointed here at the same temporary folder.
    setProgramDirectoryOverride(dir.path());
    ASSERT_TRUE(LoadLanguage("Test"));
    EXPECT_EQ(GetLanguageString(0), "from program directory");
}

TEST_F(LanguageTest, BinaryFileLoads)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    WriteLanguage("Binary", bytes);
    ASSERT_TRUE(LoadLanguage("Binary"));
    // 0x0A and 0x0D end the first two lines.
    ASSERT_EQ(langStrings.size(), 3);
    EXPECT_EQ(langStrings[0].size(), 10);
    EXPECT_EQ(langStrings[2].size(), 0x100 - 0x0E);
}

TEST_F(LanguageTest, MissingFileEndsTheProgram)
{
    setLanguageFailureHandler(
        [](const QString &message) { std::fprintf(stderr, "handler: %s\n", qPrintable(message)); });
    // The expected output holds the message and then the handler's echo of it. So the message is
    // printed before the handler is called, and the process then exits with code 1.
    const QString message = "Language file " + HomeDir + "LANGUAGE/Nowhere.txt not found!";
    EXPECT_EXIT(LoadLanguage("Nowhere"), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr((message + "\nhandler: " + message).toStdString()));
}

// The name comes from the configuration file: anything but a plain file name is refused like a
// missing file, even where a file of that name exists.
TEST_F(LanguageTest, OnlyAPlainFileNameIsAccepted)
{
    ASSERT_TRUE(WriteBytes(dir.filePath("outside.txt"), "outside\n"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("LANGUAGE/sub"));
    WriteLanguage("sub/Test", "below\n");
    WriteLanguage("..Test", "dots\n");
    // Separators of either kind, an absolute path, the empty name and the dot names are each
    // refused with the same message a missing file gives.
    const QString refused[] = {"../outside", "..\\outside", "sub/Test", dir.path() + "/outside",
                               "",           ".",           ".."};
    for (const QString &name : refused) {
        EXPECT_FALSE(kzr::core::isPlainFileName(name)) << name.toStdString();
        const QString message = "Language file " + HomeDir + "LANGUAGE/" + name + ".txt not found!";
        EXPECT_EXIT(LoadLanguage(name), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(message.toStdString()))
            << name.toStdString();
    }
    EXPECT_FALSE(kzr::core::isPlainFileName(QString("sub") + QChar(0) + "x"));
    // Leading dots alone do not get a name refused.
    ASSERT_TRUE(LoadLanguage("..Test"));
    EXPECT_EQ(GetLanguageString(0), "dots");
}

// A language named in Cyrillic, picked and kept in the configuration, loads at the next start.
TEST_F(LanguageTest, NameOutsideWindows1252SurvivesTheConfiguration)
{
    const QString name = QString::fromUtf16(u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
    WriteLanguage(name, "\xEF\xBB\xBFMAINPANEL\n\xD0\x9F\n");
    const QString ini = dir.filePath("KALMIRZRconnect.INI");
    // Windows-1252 cannot hold the Cyrillic name, so the configuration file turns into UTF-8 and
    // the name reads back unchanged. The language file's own mark makes it decode as UTF-8.
    ASSERT_TRUE(WritePrivateProfileString("KALMIRZR", "SPRACHE", name, ini));
    const QString stored = GetPrivateProfileString("KALMIRZR", "SPRACHE", "English", 30, ini);
    EXPECT_EQ(stored, name);
    ASSERT_TRUE(LoadLanguage(stored));
    EXPECT_EQ(GetLanguageString(IndexOf("MAINPANEL") + 1), QString::fromUtf16(u"\u041f"));
}

} // namespace

TEST_F(LanguageTest, ASectionIsFoundWhereTheLanguageLoadedNowHasIt)
{
    // Each load replaces the list, and IndexOf answers from the file loaded last, also for mixed
    // case such as MainPanel at index 0.
    const std::pair<QByteArray, int> languages[] = {{"a\nb\nMAINPANEL\n", 2},
                                                    {"MainPanel\nb\n", 0},
                                                    {"a\nb\nc\nd\n", -1},
                                                    {"a\nMAINPANEL\n", 1}};
    for (const auto &[text, index] : languages) {
        WriteLanguage("Moved", text);
        ASSERT_TRUE(LoadLanguage("Moved"));
        EXPECT_EQ(IndexOf("MAINPANEL"), index) << text.constData();
        EXPECT_EQ(IndexOf("mainpanel"), index) << text.constData();
    }
}
