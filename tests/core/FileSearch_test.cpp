/*
 * Tests the wildcard matcher Like and the folder scan FindAllFiles. Like is checked three ways:
 * against a table of chosen cases, against masks with many stars that must still finish quickly,
 * and against an anchored regular expression for every text and mask up to five characters.
 * FindAllFiles runs over a small tree of empty files that the fixture builds fresh for each test.
 * The texts helper splits its results by tag and sorts them, so the scan's order does not matter.
 */
#include "core/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The cases show that matching is case sensitive, must cover the whole text, and lets a star match
// nothing. In "abcbcd" ~ "a*bcd" the star must end up taking "bc" rather than the empty string, so
// that "bcd" meets the tail.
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
        {"abcbcd", "a*bcd", true}, // the star must give back what it took first
        {"abcbce", "a*bcd", false},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*i?s*p?i", true},
        {"mississippi", "m*iss*pp", false},
        {"aab", "**a?*", true},
        {"ab", "a**?**", true},
        {"a", "a**?**", false},
        {"axbxc", "*x*x*", true},
        {"axbc", "*x*x*", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Like(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

// A mask of many stars that fails only at its end once took exponential time.
TEST(Like, ManyStarsStayCheap)
{
    const QString text(200, u'a');
    EXPECT_FALSE(Like(text, QString("*a").repeated(60) + "b"));
    EXPECT_TRUE(Like(text, QString("*a").repeated(60) + "*"));
    // Each "*?" pair needs at least one character. 202 pairs need 202 characters but the text has
    // only 201, so the mask fails; 201 pairs fit exactly.
    EXPECT_FALSE(Like(text + "b", QString("*?").repeated(202)));
    EXPECT_TRUE(Like(text + "b", QString("*?").repeated(201)));
}

// Every text and mask over a small alphabet agrees with an independent wildcard matcher.
TEST(Like, AgreesWithARegularExpression)
{
    // Builds every word over the alphabet up to maxLength, breadth first; the index loop also
    // reaches words appended during the loop. For "ab" and 5 that gives 1+2+4+8+16+32 = 63 texts.
    const auto all = [](const QString &alphabet, int maxLength) {
        QStringList words{QString()};
        for (qsizetype from = 0; from < words.size(); ++from)
            if (words[from].size() < maxLength)
                for (const QChar c : alphabet)
                    words << words[from] + c;
        return words;
    };
    const QStringList texts = all("ab", 5);
    for (const QString &pattern : all("ab?*", 5)) {
        QString expression;
        // The letters a and b need no escaping, so the translation only turns '*' into ".*" and
        // '?' into "."; anchoring makes the expression cover the whole text, as Like does.
        for (const QChar c : pattern)
            expression += c == u'*' ? QString(".*") : c == u'?' ? QString(".") : QString(c);
        const QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                                    QRegularExpression::DotMatchesEverythingOption);
        // ASSERT stops at the first disagreement instead of reporting it again for thousands of
        // pairs.
        for (const QString &text : texts)
            ASSERT_EQ(Like(text, pattern), re.match(text).hasMatch())
                << text.toStdString() << " ~ " << pattern.toStdString();
    }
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
    // Parent folders are made before each file is opened for writing, because opening a file does
    // not create them. folder.txt is a folder whose name matches the masks used below.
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
    // Both English.txt and German.TXT match "*.TXT", so with these arguments the scan compares
    // names regardless of case, unlike Like. Nothing from sub is listed and no entry gets tag 1.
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

    // With these arguments sub gets tag 1 although its name does not match the mask, while
    // STATISTICS is still left out.
    const auto all = FindAllFiles(dir.path(), "*.txt", false, true, true, false, false);
    EXPECT_EQ(texts(all, 1), QStringList({"folder.txt", "sub"}));
}

} // namespace
