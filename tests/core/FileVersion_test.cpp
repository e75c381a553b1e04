/*
 * Tests GetVersionInfos, which reads a file's bytes and returns the version from a
 * KZR_FILEVERSION= record, or "?" when no record is valid. Each case overwrites the same temporary
 * file and then checks the result.
 */
#include "core/FileVersion.h"

#include "Bytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    const char *name;
    QByteArray contents;
    const char *version;
};

const VersionCase versionCases[] = {
    {"record amid binary bytes",
     Bytes("\x7f"
           "ELF\0\0KZR_FILEVERSION=5.1.0.0\0tail"),
     "5.1.0.0"},
    {"largest parts", Bytes("KZR_FILEVERSION=65535.0.12.7\0"), "65535.0.12.7"},
    {"bad record before a good one",
     Bytes("KZR_FILEVERSION=x\0KZR_FILEVERSION=KZR_FILEVERSION=2.3.4.5\0"), "2.3.4.5"},
    {"no record", Bytes("just some bytes\0\1\2"), "?"},
    {"empty file", QByteArray(), "?"},
    {"part above 65535", Bytes("KZR_FILEVERSION=1.2.70000.4\0"), "?"},
    {"three parts", Bytes("KZR_FILEVERSION=1.2.3\0"), "?"},
    {"no NUL at the end of the file", Bytes("KZR_FILEVERSION=1.2.3.4"), "?"},
    {"text after the fourth part", Bytes("KZR_FILEVERSION=1.2.3.4x\0"), "?"},
    {"negative part", Bytes("KZR_FILEVERSION=-1.2.3.4\0"), "?"},
    {"empty part", Bytes("KZR_FILEVERSION=1..3.4\0"), "?"},
    {"marker split", Bytes("KZR_FILE\0VERSION=1.2.3.4\0"), "?"},
};

TEST(GetVersionInfos, ReadsOnlyAValidRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const VersionCase &c : versionCases) {
        const QString path = dir.filePath("program");
        ASSERT_TRUE(WriteBytes(path, c.contents));
        EXPECT_EQ(GetVersionInfos(path), c.version) << c.name;
    }
}

TEST(GetVersionInfos, MissingFileGivesQuestionMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(GetVersionInfos(dir.filePath("missing")), "?");
    // A folder path also gives "?".
    EXPECT_EQ(GetVersionInfos(dir.path()), "?");
}

} // namespace
