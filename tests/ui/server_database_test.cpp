#include "Drags.h"
#include "PostgresServer.h"
#include "ProgramFolder.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/GetData.h"
#include "ui/Navigator.h"
#include "ui/ServerDatabase.h"
#include "ui/ServerWait.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <functional>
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

    static QString serverText(int entry) { return GetLanguageString(IndexOf("SERVER") + entry); }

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

    // The library window on a new server database holding `names`; the database's location.
    QString libraryOnNewServer(const QStringList &names)
    {
        start();
        const QString server = newServerDatabase();
        prompts.expectInput(server);
        FrmMain->CreateServerDatabase1Click();
        for (const QString &name : names)
            addColour(name);
        FrmColorDB->ShowPage(0);
        return server;
    }

    // Once the server is back: Edit, a new description and Post work without a word.
    void editAndPostDescription(const QString &description)
    {
        TFrmColorDB *w = FrmColorDB;
        prompts.clear();
        w->ColorDBNavigator->click(NavigatorBar::Button::Edit);
        ASSERT_EQ(w->COLORLIBTAB->state(), Table::State::Edit);
        ASSERT_TRUE(w->COLORLIBTAB->field("Descr").setString(description));
        w->ColorDBNavigator->click(NavigatorBar::Button::Post);
        EXPECT_TRUE(prompts.shown().isEmpty());
        EXPECT_EQ(w->COLORLIBTAB->state(), Table::State::Browse);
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

// A text that names no server database, or carries a password in any form, is refused without
// being shown back; nothing is kept.
TEST_F(ServerDatabaseTest, TextThatNamesNoServerDatabaseIsRefused)
{
    start();
    const QString noServer = "names no server database";
    const QString password = serverText(3);
    const struct
    {
        const char *typed;
        const QString &told;
    } cases[] = {
        {"ZRCOLORDB.abs", noServer},
        {"postgresql://host", noServer},
        {"postgresql://kzr:secret@host/db", password},
        {"postgres://kzr:secret@host:5432/db", password},
        {"postgresql://kzr@host/db?password=secret", password},
        {"host=host dbname=db user=kzr password=secret", password},
    };
    for (const auto &c : cases) {
        prompts.clear();
        prompts.expectInput(QString(c.typed));
        prompts.expectError();
        FrmMain->OpenServerDatabase1Click();
        ASSERT_EQ(prompts.shown().size(), 2) << c.typed;
        EXPECT_TRUE(prompts.shown()[1].text.contains(c.told)) << c.typed;
        EXPECT_FALSE(prompts.shown()[1].text.contains("secret")) << c.typed;
        EXPECT_FALSE(QFile::exists(ini()));
    }
}

// The library on a server that stops: Refresh says so and keeps the rows shown; once the server
// is back, Edit works without opening the database again.
TEST_F(ServerDatabaseTest, StoppedServerIsToldOnRefreshAndOutlived)
{
    const QString server = libraryOnNewServer({"Red", "Blue"});
    TFrmColorDB *w = FrmColorDB;
    auto &postgres = kzr::test::PostgresServer::instance();
    const auto restart = qScopeGuard([&postgres] { postgres.startAgain(); });
    ASSERT_TRUE(postgres.shutDown());

    prompts.clear();
    prompts.expectError();
    w->ColorDBNavigator->click(NavigatorBar::Button::Refresh);
    ASSERT_EQ(prompts.shown().size(), 1);
    const QString told = prompts.shown()[0].text;
    EXPECT_TRUE(told.startsWith(serverText(4).arg(shown(server)))) << told.toStdString();
    EXPECT_TRUE(told.contains(serverText(1).arg(shown(server)))) << told.toStdString();
    EXPECT_EQ(w->COLORLIBTAB->recordCount(), 2);

    ASSERT_TRUE(postgres.startAgain()) << postgres.error().toStdString();
    editAndPostDescription("after the stop");
}

// The library on a server that stalls: the windows keep answering while Refresh waits, a prompt
// names the server, its Cancel ends the wait (long before the time-out) and Refresh says the
// wait was given up, the rows shown staying. Once the server continues, Edit and Post work.
TEST_F(ServerDatabaseTest, StalledServerShowsAPromptWhoseCancelEndsTheWait)
{
    const QString server = libraryOnNewServer({"Red"});
    TFrmColorDB *w = FrmColorDB;
    auto &postgres = kzr::test::PostgresServer::instance();
    const auto resume = qScopeGuard([&postgres] { postgres.resume(); });

    // What the user sees and does while Refresh waits: the prompt comes, and is cancelled.
    QStringList seen;
    int ticks = 0, ticksAtPrompt = -1;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (!box || box->objectName() != "ServerWait" || !box->isVisible() || !seen.isEmpty())
                continue;
            seen << box->text();
            seen << (QApplication::activeModalWidget() == box ? "modal" : "not modal");
            ticksAtPrompt = ticks;
            box->findChild<QPushButton *>("ServerWaitCancel")->click();
            seen << "cancel";
        }
    });
    user.start(20);
    ASSERT_TRUE(postgres.pause());
    prompts.clear();
    prompts.expectError();
    w->ColorDBNavigator->click(NavigatorBar::Button::Refresh);
    seen << "refresh returned";
    user.stop();
    const QString waiting =
        GetLanguageString(IndexOf("SERVERWAIT") + ServerWaitText::Waiting).arg(shown(server));
    EXPECT_EQ(seen, (QStringList{waiting, "modal", "cancel", "refresh returned"}));
    EXPECT_GT(ticksAtPrompt, 1) << "timers ran before the prompt came";
    ASSERT_EQ(prompts.shown().size(), 1);
    const QString told = prompts.shown()[0].text;
    EXPECT_TRUE(told.contains(serverWaitText(ServerWaitText::GivenUp).arg(shown(server))))
        << told.toStdString();
    EXPECT_EQ(w->COLORLIBTAB->recordCount(), 1);

    ASSERT_TRUE(postgres.resume());
    editAndPostDescription("after the stall");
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

// The library window's second database on the server: shown read-only, one colour dragged
// across, then everything that is missing copied.
TEST_F(ServerDatabaseTest, SecondDatabaseOnTheServerIsReadOnlyAndCopiesColours)
{
    start();
    addColour("Red");
    const QString server = newServerDatabase();
    ASSERT_EQ(createServerTables(server, createColorTables), "");
    const QStringList names = {"Red", "Cyan", "Magenta", "Yellow"};
    {
        Database shop;
        shop.setLocation(server);
        ASSERT_TRUE(shop.connect());
        Table colours(&shop);
        colours.setTableName(TableName::ColorLib);
        ASSERT_TRUE(colours.open());
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(colours.append());
            ASSERT_TRUE(colours.field("Name").setValue(names[i]));
            ASSERT_TRUE(colours.field("L").setValue(40.0 + i));
            ASSERT_TRUE(colours.post()) << colours.lastError().toStdString();
        }
    }
    TFrmColorDB *w = FrmColorDB;
    w->ShowPage(0);
    prompts.expectInput(server);
    w->DBImportServer->click();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].caption, GetLanguageString(IndexOf("MESSAGES") + 79));
    EXPECT_TRUE(w->KALMIRDBA->isServer() && w->KALMIRDBA->isConnected());
    EXPECT_TRUE(w->ColRefPanel->isVisibleTo(w));
    EXPECT_EQ(w->CBDBName->text(), shown(server) + "  ");
    EXPECT_EQ(w->COLTABA->recordCount(), 4);

    // Every change is refused, by the program and by the server's session.
    Table *source = w->COLTABA;
    const struct
    {
        const char *what;
        std::function<bool()> change;
    } changes[] = {
        {"append", [&] { return source->append(); }},
        {"edit", [&] { return source->edit(); }},
        {"delete", [&] { return source->remove(); }},
        {"empty", [&] { return source->emptyTable(); }},
        {"transaction", [&] { return w->KALMIRDBA->transaction(); }},
    };
    for (const auto &c : changes)
        EXPECT_FALSE(c.change()) << c.what;
    QSqlQuery write(w->KALMIRDBA->connection());
    EXPECT_FALSE(write.exec("DELETE FROM \"COLORLIB\"")) << "the session itself is read-only";

    // One colour dragged across, then the rest.
    RecordedDrags drags;
    dragFrom(w->COLREFDBGrid,
             w->COLREFDBGrid->visualRect(w->COLREFDBGrid->model()->index(1, 0)).center());
    ASSERT_EQ(w->COLTABA->recNo(), 1);
    EXPECT_TRUE(dropOn(w->ColorLibGrid->viewport(), DragCode::SecondDatabase,
                       w->ColorLibGrid->viewport()->rect().center()));
    ASSERT_TRUE(w->COLORLIBTAB->locate("Name", "Cyan"));
    EXPECT_DOUBLE_EQ(w->COLORLIBTAB->field("L").asDouble(), 41.0);
    prompts.expectInformation();
    w->CopyAllbtn->click();
    EXPECT_EQ(prompts.texts().last(), GetLanguageString(IndexOf("MESSAGES") + 25).arg(2).arg(2));
    QStringList library;
    for (int row = 0; row < w->COLORLIBTAB->recordCount(); ++row)
        library << w->COLORLIBTAB->text(row, w->COLORLIBTAB->fieldIndex("Name"));
    EXPECT_EQ(library, (QStringList{"Red", "Cyan", "Magenta", "Yellow"}));

    // Opened again, the server database is proposed; closed, it holds what it held.
    w->CloseRefDB->click();
    EXPECT_FALSE(w->KALMIRDBA->isConnected());
    prompts.expectInput(std::nullopt);
    w->DBImportServer->click();
    EXPECT_EQ(prompts.shown().last().proposed, server);
    EXPECT_FALSE(w->ColRefPanel->isVisibleTo(w));
    Database shop;
    shop.setLocation(server);
    ASSERT_TRUE(shop.connect());
    Table colours(&shop);
    colours.setTableName(TableName::ColorLib);
    ASSERT_TRUE(colours.open());
    EXPECT_EQ(colours.recordCount(), 4);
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

// A server database without the tables of its kind is refused before anything is closed: the
// files in use stay open and the configuration keeps naming them.
TEST_F(ServerDatabaseTest, ServerDatabaseWithoutItsTablesIsRefused)
{
    start();
    GetDataFrm->ensureBuilt();
    const QString empty = newServerDatabase(), library = newServerDatabase();
    ASSERT_EQ(createServerTables(library, createColorTables), "");
    const auto dbOpen = [](int entry) { return GetLanguageString(IndexOf("DBOPEN") + entry); };
    const struct
    {
        QString server;
        bool colours;
        QString missing;
    } cases[] = {{empty, true, "COLORLIB"}, {empty, false, "DATATAB"}, {library, false, "DATATAB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing.toStdString() + (c.colours ? " colours" : " log"));
        prompts.clear();
        prompts.expectInput(c.server);
        prompts.expectError();
        if (c.colours)
            FrmMain->OpenServerDatabase1Click();
        else
            GetDataFrm->OpenServerDatabase1Click();
        ASSERT_EQ(prompts.shown().size(), 2);
        const QString expected =
            c.colours ? dbOpen(DbOpen::NoColourDatabase).arg(shown(c.server)) + " " +
                            dbOpen(DbOpen::ColourStaysOpen).arg("ZRCOLORDB.abs")
                      : dbOpen(DbOpen::NoMeasurementDatabase).arg(shown(c.server)) + " " +
                            dbOpen(DbOpen::MeasurementStaysOpen).arg("ZRDATADB.abs");
        EXPECT_EQ(prompts.shown()[1].text,
                  expected + "\n" + dbOpen(DbOpen::TableMissing).arg(c.missing));
        EXPECT_FALSE(FrmColorDB->KALMIRDB->isServer());
        EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
        EXPECT_FALSE(GetDataFrm->KALMIRDBData->isServer());
        EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected());
        EXPECT_FALSE(QFile::exists(ini()));
    }
    Database check;
    check.setLocation(empty);
    ASSERT_TRUE(check.connect());
    EXPECT_TRUE(check.tableNames().isEmpty()) << "looking made nothing";
}

} // namespace
