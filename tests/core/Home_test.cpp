/*
 * Tests programDirectory: an override comes back with one trailing slash, added only when it is
 * missing, and without an override the result is the executable's folder plus a slash.
 */
#include "core/Home.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

class ProgramDirectoryTest : public ::testing::Test
{
protected:
    // Setting an empty override restores the default for later tests.
    void TearDown() override { setProgramDirectoryOverride(QString()); }
};

TEST_F(ProgramDirectoryTest, OverrideWinsAndEndsWithSlash)
{
    setProgramDirectoryOverride("/opt/kzr");
    EXPECT_EQ(programDirectory(), "/opt/kzr/");
    setProgramDirectoryOverride("/opt/kzr/");
    EXPECT_EQ(programDirectory(), "/opt/kzr/");
}

TEST_F(ProgramDirectoryTest, DefaultsToTheExecutablesFolder)
{
    EXPECT_EQ(programDirectory(), QCoreApplication::applicationDirPath() + '/');
}

} // namespace
