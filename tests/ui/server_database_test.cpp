#include "PostgresServer.h"
#include "ProgramFolder.h"
#include "core/Profile.h"
#include "data/Database.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/GetData.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

namespace {

// The File menus' server databases, on the test run's own PostgreSQL server.
class ServerDatabaseTest : public ProgramFolderTest
{
protected:
    // The location text of a new, empty server database.
    QString newServerDatabase()
    {
        QString error;
        const auto server = kzr::test::PostgresServer::instance().newDatabase(&error);
        EXPECT_TRUE(server) << error.toStdString();
        return server ? serverLocationText(*server) : QString();
    }

    static QString shown(const QString &location)
    {
        return shownServerName(*serverLocationOf(location));
    }

    static void addColour(const QString &name)
    {
        Table *colours = FrmColorDB->COLORLIBTAB;
        ASSERT_TRUE(colours->append());
        ASSERT_TRUE(colours->field("Name").setValue(name));
        ASSERT_TRUE(colours->post()) << colours->lastError().toStdString();
    }
};

TEST_F(ServerDatabaseTest, ColourDatabaseIsCreatedOpenedAndShownOnTheServer)
{
    start();
    const QString server = newServerDatabase();
    prompts.expectInput(server);
    FrmMain->CreateServerDatabase1Click();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].caption, "Create Server Database");
    EXPECT_EQ(prompts.shown()[0].proposed, "postgresql://user@host:5432/") << "no server yet";
    EXPECT_TRUE(FrmColorDB->KALMIRDB->isServer() && FrmColorDB->KALMIRDB->isConnected());
    EXPECT_TRUE(FrmColorDB->JOBTAB->isActive());
    EXPECT_EQ(FrmMain->StatusPanel2->text(), shown(server));
    EXPECT_EQ(GetPrivateProfileString("KALMIRDB", "DATABASE", "", 255, ini()), server);
    addColour("On the server");

    // Its tables exist now: creating them again is refused and changes nothing.
    prompts.clear();
    prompts.expectInput(server);
    prompts.expectError();
    FrmMain->CreateServerDatabase1Click();
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].proposed, server);
    EXPECT_TRUE(prompts.shown()[1].text.startsWith("No database was created"));
    EXPECT_TRUE(prompts.shown()[1].text.contains("not empty"));

    // Opened again, and by a later start from the configuration.
    prompts.clear();
    prompts.expectInput(server);
    FrmMain->OpenServerDatabase1Click();
    ASSERT_TRUE(FrmColorDB->COLORLIBTAB->locate("Name", "On the server"));
    DestroyWindows();
    start();
    EXPECT_EQ(FrmMain->StatusPanel2->text(), shown(server));
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->locate("Name", "On the server"));
}

// A text that names no server database, or carries a password, is refused; nothing is kept.
TEST_F(ServerDatabaseTest, TextThatNamesNoServerDatabaseIsRefused)
{
    start();
    for (const QString typed :
         {"ZRCOLORDB.abs", "postgresql://host", "postgresql://kzr:secret@host/db"}) {
        prompts.clear();
        prompts.expectInput(typed);
        prompts.expectError();
        FrmMain->OpenServerDatabase1Click();
        ASSERT_EQ(prompts.shown().size(), 2) << typed.toStdString();
        EXPECT_TRUE(prompts.shown()[1].text.contains("names no server database"));
        EXPECT_FALSE(prompts.shown()[1].text.contains("secret"));
        EXPECT_FALSE(QFile::exists(ini()));
    }
}

// The open library moves to the server in one step, and the copy opens there.
TEST_F(ServerDatabaseTest, LibraryIsCopiedToTheServerAndBack)
{
    start();
    addColour("Shop red");
    const QString server = newServerDatabase();
    prompts.expectInput(server);
    prompts.expectInformation();
    FrmMain->CopyDatabase1Click();
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].caption, "Copy Database");
    EXPECT_TRUE(prompts.shown()[1].text.contains(shown(server)));

    prompts.clear();
    prompts.expectInput(server);
    FrmMain->OpenServerDatabase1Click();
    EXPECT_EQ(FrmMain->StatusPanel2->text(), shown(server));
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->locate("Name", "Shop red"));

    // Back into a new file; the server database, no longer empty, is never a target again.
    const QString back = path("DATABASE/Back.abs");
    prompts.clear();
    prompts.expectInput(back);
    prompts.expectInformation();
    prompts.expectInput(server);
    prompts.expectError();
    FrmMain->CopyDatabase1Click();
    FrmMain->CopyDatabase1Click();
    ASSERT_EQ(prompts.shown().size(), 4);
    EXPECT_TRUE(prompts.shown()[3].text.contains("not empty"))
        << prompts.texts().join("\n").toStdString();
    Database copy;
    copy.setFileName(back);
    ASSERT_TRUE(copy.connect());
    Table colours(&copy);
    colours.setTableName("COLORLIB");
    ASSERT_TRUE(colours.open());
    EXPECT_TRUE(colours.locate("Name", "Shop red"));
}

TEST_F(ServerDatabaseTest, MeasurementDatabaseOnTheServer)
{
    start();
    GetDataFrm->ensureBuilt();
    const QString server = newServerDatabase();
    prompts.expectInput(server);
    GetDataFrm->CreateServerDatabase1Click();
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isServer() && GetDataFrm->KALMIRDBData->isConnected());
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->tableExists("DATATAB"));
    EXPECT_EQ(GetDataFrm->StatusPanel0->text(), shown(server));
    EXPECT_EQ(GetPrivateProfileString("KALMIRDBDATA", "DATABASE", "", 255, ini()), server);
}

} // namespace
