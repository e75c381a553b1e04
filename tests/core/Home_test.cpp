#include "core/Home.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class ProgramDirectoryTest : public ::testing::Test
{
protected:
    void TearDown() override { SetProgramDirectoryOverride(QString()); }
};

TEST_F(ProgramDirectoryTest, OverrideWinsAndEndsWithSlash)
{
    SetProgramDirectoryOverride("/opt/kzr");
    EXPECT_EQ(ProgramDirectory(), "/opt/kzr/");
    SetProgramDirectoryOverride("/opt/kzr/");
    EXPECT_EQ(ProgramDirectory(), "/opt/kzr/");
}

TEST_F(ProgramDirectoryTest, DefaultsToTheExecutablesFolder)
{
    EXPECT_EQ(ProgramDirectory(), QCoreApplication::applicationDirPath() + '/');
}

} // namespace
