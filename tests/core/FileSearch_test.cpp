#include "core/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Like, MatchesWholeTextWithStarAndQuestionMark)
{
    const struct
    {
        const char *text, *pattern;
        bool matches;
    } cases[] = {
        {"english.txt", "*.txt", true},
        {"english.txt", "*.TXT", false},
        {"a.txt.bak", "*.txt", false},
        {".txt", "*.txt", true},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"", "*", true},
        {"", "?", false},
        {"abc", "a*c", true},
        {"abxc", "a*c*", true},
        {"notes.doc", "*.txt", false},
        {"x*y", "x*y", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Like(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

QStringList texts(const QList<FoundEntry> &found, int tag)
{
    QStringList out;
    for (const FoundEntry &e : found)
        if (e.tag == tag)
            out << e.text;
    std::sort(out.begin(), out.end());
    return out;
}

class FindAllFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir root(dir.path());
        for (const char *name : {"English.txt", "German.TXT", "Notes.doc", "sub/French.txt",
                                 "STATISTICS/x.txt", "statistics.txt"}) {
            root.mkpath(QFileInfo(root.filePath(name)).path());
            QFile file(root.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        root.mkpath("folder.txt");
    }
    QTemporaryDir dir;
};

TEST_F(FindAllFilesTest, LanguageListGivesNamesWithoutExtension)
{
    const auto found = FindAllFiles(dir.path(), "*.TXT", false, false, false, false, true);
    EXPECT_EQ(texts(found, 0), QStringList({"English", "German", "statistics"}));
    EXPECT_TRUE(texts(found, 1).isEmpty());
}

TEST_F(FindAllFilesTest, FoldersPathsAndRecursion)
{
    const QString root = dir.path() + '/';
    const auto found = FindAllFiles(dir.path(), "*.txt", true, true, false, true, false);
    EXPECT_EQ(texts(found, 0), QStringList({root + "English.txt", root + "German.TXT",
                                            root + "statistics.txt", root + "sub/French.txt"}))
        << "STATISTICS is skipped, also as a folder to descend into";
    EXPECT_EQ(texts(found, 1), QStringList({root + "folder.txt"}))
        << "a folder is listed when its name matches the mask";

    const auto all = FindAllFiles(dir.path(), "*.txt", false, true, true, false, false);
    EXPECT_EQ(texts(all, 1), QStringList({"folder.txt", "sub"}));
}

} // namespace
