/*
 * Gives each window test a program folder in a temporary directory. SetUp installs the scripted
 * prompt, creates the LANGUAGE, DATABASE and DATABASEM folders with the English texts, a colour
 * database and a measurement database, and then points the program directory at the folder.
 * TearDown undoes this in reverse order and fails the test if scripted answers were left untaken.
 */
#include "ProgramFolder.h"

#include "core/Home.h"
#include "core/Profile.h"
#include "data/Schemas.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QDir>
#include <QFile>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

void ProgramFolderTest::SetUp()
{
    // The previous prompt is kept so TearDown can reinstall it; installing ours first means
    // nothing shown during setup escapes the script.
    m_previousPrompt = kzr::ui::setPrompt(&prompts);
    ASSERT_TRUE(home.isValid());
    const QDir dir(home.path());
    ASSERT_TRUE(dir.mkpath("LANGUAGE") && dir.mkpath("DATABASE") && dir.mkpath("DATABASEM"));
    ASSERT_TRUE(
        QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt", path("LANGUAGE/English.txt")));
    QString error;
    ASSERT_TRUE(createColorDatabase(path("DATABASE/ZRCOLORDB.GEN"), &error)) << error.toStdString();
    // The working colour database is a copy of the freshly created .GEN file.
    ASSERT_TRUE(QFile::copy(path("DATABASE/ZRCOLORDB.GEN"), path("DATABASE/ZRCOLORDB.abs")));
    ASSERT_TRUE(createMeasurementDatabase(path("DATABASEM/ZRDATADB.abs"), &error));
    // Set last, after every file exists, so windows created later find a complete folder.
    setProgramDirectoryOverride(home.path());
}

void ProgramFolderTest::TearDown()
{
    // The windows are destroyed while the scripted prompt is still installed, so anything they
    // show while closing still goes to the script.
    DestroyWindows();
    setProgramDirectoryOverride(QString());
    kzr::ui::setPrompt(m_previousPrompt);
    EXPECT_EQ(prompts.pending(), 0) << "scripted answers were not taken";
}

QString ProgramFolderTest::path(const QString &relative) const
{
    return QDir(home.path()).filePath(relative);
}

void ProgramFolderTest::setConfig(const QString &section, const QString &key, const QString &value)
{
    // A failed ASSERT here only returns from setConfig; the test goes on with the failure
    // recorded.
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, ini()));
}

void ProgramFolderTest::start()
{
    CreateWindows();
    FrmMain->FormActivate();
}
