#include "DiskFull.h"
#include "ProgramFolder.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kzr::ui;

namespace {

class ConfigWriteTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        start();
    }

    QByteArray iniBytes() const
    {
        QFile file(ini());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString failure() const
    {
        return GetLanguageString(IndexOf("SAVING") + 1)
            .arg(QDir::toNativeSeparators(ini()), "File too large");
    }
};

// A choice that cannot be written into the configuration file is told once, with the file and
// the reason, and the file keeps what it held.
TEST_F(ConfigWriteTest, FailedWritesAreToldOnce)
{
    const QByteArray before = iniBytes();
    {
        DiskFull full;
        prompts.expectError();
        switchLanguage("English");
        prompts.expectError();
        FrmMain->SaveISOToINI(); // sixty keys, one message
    }
    EXPECT_EQ(prompts.texts(), QStringList({failure(), failure()}));
    EXPECT_EQ(iniBytes(), before);

    FrmMain->SaveISOToINI();
    EXPECT_EQ(prompts.texts().size(), 2) << "a write that succeeds says nothing";
    EXPECT_NE(iniBytes(), before);
}

} // namespace
