/*
 * Tests of the main window and its companion windows, run on the ProgramFolderTest fixture. Each
 * test sets configuration entries with setConfig, then builds the windows with start() or with
 * CreateWindows/DestroyWindows, and checks widget texts, visibility and database connections.
 * Dialogs go through the fixture's `prompts` object. It is told each answer in advance
 * (expectQuestion, expectOpenFile, expectSaveFile, expectError) and records what was shown, so
 * tests check both the windows and prompts.shown(). ini() names the configuration file, and
 * several tests check that it stays absent to prove an action wrote nothing. The last test checks
 * the glyph icons on their own, without the fixture.
 */
#include "Drags.h"
#include "ProgramFolder.h"
#include "core/Home.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/AcceptColorFrm.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/GetData.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include "ui/FDDDBGrid.h"
#include "ui/Glyphs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

namespace {

using MainWindowTest = ProgramFolderTest;

// With no configuration file present, start() must bring up the defaults. These are English texts,
// ZRCOLORDB.abs from the program folder's DATABASE directory with its three tables open, the ISO
// tab and both service entries hidden, and the first book page current.
TEST_F(MainWindowTest, StartsWithoutConfigurationFile)
{
    start();
    // ini() is the configuration file's path, so its absence shows that starting used the defaults
    // without saving them.
    EXPECT_FALSE(QFile::exists(ini())) << "a start writes nothing";
    EXPECT_TRUE(FrmMain->windowTitle().startsWith("KALMIRZR Connect v"));
    EXPECT_EQ(FrmMain->Sprache, "English");
    EXPECT_EQ(FrmMain->Databtn->text(), "DATA");
    EXPECT_EQ(FrmMain->Jobbtn->text(), "Jobs");
    EXPECT_EQ(FrmMain->ClearTabbtn->text(), "EMPTY");
    EXPECT_NE(FrmMain->ClearTabbtn->text(), FrmMain->ZRClearbtn->text())
        << "the table's emptying is not the instrument's reset";
    // Caption and tooltip are both compared, so neither button may reuse the other's text.
    EXPECT_NE(FrmMain->ClearTabbtn->toolTip(), FrmMain->ZRClearbtn->toolTip());
    EXPECT_FALSE(FrmMain->BookPages->isTabVisible(FrmMain->BookPages->indexOf(FrmMain->ISOCheck)));
    EXPECT_FALSE(FrmMain->MatchDevice1->isVisible());
    EXPECT_FALSE(FrmMain->CalibrateDensity1->isVisible());
    EXPECT_EQ(FrmMain->BookPages->currentWidget(), FrmMain->BookA);
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "Select Interface");
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "ZRCOLORDB.abs");
    // GetDataFrm is built only on demand (see the next test), so its status panel is null until
    // ensureBuilt() runs.
    GetDataFrm->ensureBuilt();
    EXPECT_EQ(GetDataFrm->StatusPanel0->text(), "ZRDATADB.abs");
    ASSERT_TRUE(FrmColorDB->KALMIRDB->isConnected());
    // Both sides go through canonicalFilePath, so the files themselves are compared whatever form
    // of path each holds. A missing file would give an empty string and fail the check.
    EXPECT_EQ(QFileInfo(FrmColorDB->KALMIRDB->fileName()).canonicalFilePath(),
              QFileInfo(path("DATABASE/ZRCOLORDB.abs")).canonicalFilePath());
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
    EXPECT_TRUE(FrmColorDB->JOBTAB->isActive());
    EXPECT_TRUE(FrmColorDB->CUSTOMERTAB->isActive());
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected());
    // Row 0 of each book table and of the ISO table holds column titles, checked here at fixed
    // columns.
    EXPECT_EQ(FrmMain->bookTable(0)->item(0, 1)->text(), "Name");
    EXPECT_EQ(FrmMain->bookTable(3)->item(0, 12)->text(), "Descr");
    EXPECT_EQ(FrmMain->isoTable()->item(0, 8)->text(), "%Tol");
    // A default start may raise no dialog at all.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// The windows hidden at start are built on their first show; the operations that other
// windows and the line routing call on them build them on demand.
TEST_F(MainWindowTest, HiddenWindowsAreBuiltWhenNeeded)
{
    start();
    // Before any use, the lazily built windows still have null widget members. The library tables
    // opened at start are already active.
    EXPECT_EQ(FrmColorDB->PageControl1, nullptr);
    EXPECT_EQ(FrmMess->MessGrid, nullptr);
    EXPECT_EQ(MatchFrm->CALTable, nullptr);
    EXPECT_EQ(GetDataFrm->DATAGrid, nullptr);
    EXPECT_EQ(CalDensFrm->MessGrid, nullptr);
    EXPECT_EQ(FrmAcceptColor->MessGrid, nullptr);
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive()) << "the library's tables exist from start";

    // Feeding a reading to the unbuilt measurement window builds it. The text after the leading
    // letter, blanks included, lands in row 1, column 3, and the average counts one reading, yet
    // the window stays hidden.
    FrmMess->SetMessung("C  1.234");
    ASSERT_NE(FrmMess->MessGrid, nullptr);
    EXPECT_EQ(FrmMess->MessGrid->item(1, 3)->text(), "  1.234");
    EXPECT_EQ(FrmMess->AVGMess.count, 1);
    EXPECT_FALSE(FrmMess->isVisible());
    // Eight letter-tagged values. The fourth (C) is parsed as 456, and the whole line is kept as
    // the first row's string.
    const QString adc = "R  1234 O  2345 G  3456 C   456 B  5678 X  6789 Y  7890 Z  8901 ";
    MatchFrm->SetADCValue(adc);
    ASSERT_NE(MatchFrm->MessGrid, nullptr);
    EXPECT_EQ(MatchFrm->matchState().rows.adcStrings[0], adc);
    EXPECT_EQ(MatchFrm->matchState().rows.adc[0][3], 456);
    EXPECT_EQ(MatchFrm->MessGrid->currentRow(), 2) << "the next row takes the next reading";
    EXPECT_EQ(MatchFrm->MessGrid->rowCount(), 32) << "its creation work is done when built";
    EXPECT_EQ(MatchFrm->MessGrid->columnCount(), 10);
    // Setting the language is another operation that builds its window first. The button text
    // comes from entry 32 after the MAINPANEL heading.
    FrmAcceptColor->SetLanguage();
    EXPECT_EQ(FrmAcceptColor->FindColorbtn->text(), GetLanguageString(IndexOf("MAINPANEL") + 32));

    // The Jobs button shows the colour database window on its second page (index 1).
    FrmMain->JobbtnClick();
    ASSERT_NE(FrmColorDB->PageControl1, nullptr);
    EXPECT_TRUE(FrmColorDB->isVisible());
    EXPECT_EQ(FrmColorDB->PageControl1->currentIndex(), 1);
    // The Data button shows the data window, with its database name in the status panel.
    FrmMain->DatabtnClick();
    EXPECT_TRUE(GetDataFrm->isVisible());
    EXPECT_EQ(GetDataFrm->StatusPanel0->text(), "ZRDATADB.abs");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// A window's activation handler runs when it becomes the active window.
TEST_F(MainWindowTest, ActivationRunsTheWindowsHandler)
{
    start();
    FrmColorDB->ShowPage(0); // shows it and makes it the active window
    // qWaitForWindowActive lets the window system deliver the activation. The handler fills the
    // status panel only then, so checking without the wait would race it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmColorDB));
    EXPECT_FALSE(FrmColorDB->KALMIRDB->fileName().isEmpty());
    EXPECT_EQ(FrmColorDB->StatusPanel1->text(), FrmColorDB->KALMIRDB->fileName());
}

TEST_F(MainWindowTest, ServiceSwitchesAreExactAndCaseSensitive)
{
    // Each case gives the two configuration values and whether the ISO tab and the service entries
    // (MatchDevice1, CalibrateDensity1) should show.
    struct Case
    {
        const char *isoCheck, *matchZr;
        bool isoShown, serviceShown;
    };
    // Only the exact-case values switch anything on. "ONN" shows that a longer value does not
    // match by its prefix.
    const Case cases[] = {
        {"ON", "muvendop", true, true},
        {"on", "MUVENDOP", false, false},
        {"OFF", "muvendop ", false, true}, // blanks around a value are not part of it
        {"ONN", "x", false, false},
    };
    for (const Case &c : cases) {
        setConfig("KALMIRZR", "ISOCHECK", c.isoCheck);
        setConfig("KALMIRZR", "MATCHZR", c.matchZr);
        // CreateWindows reads the configuration on each pass. DestroyWindows after the checks lets
        // the next case build fresh windows from its own values.
        CreateWindows();
        EXPECT_EQ(FrmMain->BookPages->isTabVisible(FrmMain->BookPages->indexOf(FrmMain->ISOCheck)),
                  c.isoShown)
            << c.isoCheck;
        EXPECT_EQ(FrmMain->MatchDevice1->isVisible(), c.serviceShown) << c.matchZr;
        EXPECT_EQ(FrmMain->CalibrateDensity1->isVisible(), c.serviceShown) << c.matchZr;
        DestroyWindows();
    }
}

TEST_F(MainWindowTest, IsoTableComesBackFromConfiguration)
{
    // Each ISOREF key below fills one cell of the ISO table; the checks after start() show which
    // cell each key fills.
    setConfig("KALMIRZR", "ISOCHECK", "ON");
    setConfig("ISOREF", "ISO_L1", " 92.0");
    setConfig("ISOREF", "ISO_rgb11", "16777215");
    setConfig("ISOREF", "ISO_dE7", "2.5");
    setConfig("ISOREF", "ISO_751", "78");
    setConfig("ISOREF", "ISO_254", "21");
    start();
    const QTableWidget *iso = FrmMain->isoTable();
    EXPECT_EQ(iso->item(1, 1)->text(), "92.0"); // the profile reader trims blanks
    EXPECT_EQ(iso->item(11, 0)->text(), "16777215");
    EXPECT_EQ(iso->item(7, 4)->text(), "2.5");
    EXPECT_EQ(iso->item(2, 5)->text(), "78");
    EXPECT_EQ(iso->item(5, 7)->text(), "21");
    // A cell with no key in the configuration comes back empty.
    EXPECT_EQ(iso->item(1, 5)->text(), "");
    EXPECT_EQ(iso->item(0, 1)->text(), "L") << "headers are written over the loaded table";
}

TEST_F(MainWindowTest, ConfiguredDatabaseFile)
{
    // A full path of an existing file is opened and its name shown.
    QTemporaryDir elsewhere;
    // A name with a blank, outside the program folder, copied from the ZRCOLORDB.GEN template so
    // that it opens as a database.
    const QString other = QDir(elsewhere.path()).filePath("Shop 2.abs");
    ASSERT_TRUE(QFile::copy(path("DATABASE/ZRCOLORDB.GEN"), other));
    setConfig("KALMIRDB", "DATABASE", other);
    start();
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "Shop 2.abs");
    // The configured path is kept exactly as given, not rewritten into the program folder.
    EXPECT_EQ(FrmColorDB->KALMIRDB->fileName(), other);
    EXPECT_TRUE(FrmColorDB->KALMIRDB->isConnected());
}

TEST_F(MainWindowTest, MissingBareNameFallsBackToDefault)
{
    // Not HomeDir + "DATABASE/" + the bare name, even if such a file exists there.
    ASSERT_TRUE(QFile::copy(path("DATABASE/ZRCOLORDB.GEN"), path("DATABASE/NOWHERE.abs")));
    setConfig("KALMIRDB", "DATABASE", "NOWHERE.abs");
    start();
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "ZRCOLORDB.abs");
    EXPECT_EQ(QFileInfo(FrmColorDB->KALMIRDB->fileName()).fileName(), "ZRCOLORDB.abs");
    EXPECT_TRUE(FrmColorDB->KALMIRDB->isConnected());
}

TEST_F(MainWindowTest, SecondActivationDoesNothing)
{
    start();
    // Activation does its start work once. After start(), a changed cell and a closed database
    // survive a further FormActivate unchanged.
    FrmMain->bookTable(0)->item(3, 1)->setText("CYAN");
    FrmColorDB->KALMIRDB->disconnect();
    FrmMain->FormActivate();
    EXPECT_EQ(FrmMain->bookTable(0)->item(3, 1)->text(), "CYAN");
    EXPECT_FALSE(FrmColorDB->KALMIRDB->isConnected());
}

// When the working database itself cannot be opened the user may choose another file or start
// without one; either way the user was told, and the measurement database opens all the same.
TEST_F(MainWindowTest, UnreadableColourDatabaseIsReportedOnceAndLeftUnchanged)
{
    // Overwriting the database with text makes the open fail. prompts.expectQuestion(false)
    // answers the resulting question with No.
    const QByteArray garbage = "this is not a database\n";
    {
        QFile file(path("DATABASE/ZRCOLORDB.abs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    prompts.expectQuestion(false);
    start();
    ASSERT_EQ(prompts.shown().size(), 1);
    const QString dbOpen = "DBOPEN";
    // The message has three lines: the DBOPEN entry naming the file, the database's error text,
    // and the question.
    const QStringList lines = prompts.shown()[0].text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], GetLanguageString(IndexOf(dbOpen) + 1).arg("ZRCOLORDB.abs"));
    EXPECT_TRUE(lines[1].startsWith("File is not a database"));
    EXPECT_EQ(lines[2], GetLanguageString(IndexOf(dbOpen) + 8)) << "choose another file?";
    EXPECT_FALSE(FrmColorDB->KALMIRDB->isConnected());
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected());
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "ZRCOLORDB.abs");
    FrmMain->FormActivate();
    EXPECT_EQ(prompts.shown().size(), 1) << "no second attempt, no second message";
    // The unreadable file is neither repaired nor replaced, and declining writes no configuration.
    QFile file(path("DATABASE/ZRCOLORDB.abs"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(MainWindowTest, OpenDatabaseCancelledKeepsTheOpenDatabase)
{
    start();
    // The open-file dialog is answered with no file chosen.
    prompts.expectOpenFile(QString());
    FrmMain->OpenDatabase1Click();
    ASSERT_EQ(prompts.shown().size(), 1);
    // The request offers the current database in the DATABASE directory as the starting file.
    const kzr::ui::FileRequest &asked = prompts.shown()[0].file;
    EXPECT_EQ(asked.caption, "Open Database");
    EXPECT_EQ(QFileInfo(asked.path).fileName(), "ZRCOLORDB.abs");
    EXPECT_EQ(QFileInfo(asked.path).dir().canonicalPath(), QDir(path("DATABASE")).canonicalPath());
    EXPECT_EQ(asked.filter, "KALMIRConnect Database (*.abs)");
    EXPECT_TRUE(FrmColorDB->KALMIRDB->isConnected());
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "ZRCOLORDB.abs");
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(MainWindowTest, OpenDatabaseRemembersTheChosenFile)
{
    start();
    const QString other = path("DATABASE/Second.abs");
    ASSERT_TRUE(QFile::copy(path("DATABASE/ZRCOLORDB.GEN"), other));
    prompts.expectOpenFile(other);
    FrmMain->OpenDatabase1Click();
    EXPECT_TRUE(FrmColorDB->KALMIRDB->isConnected());
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "Second.abs");
    // The chosen full path is written to the KALMIRDB section, read back here with an empty
    // default and a 255-character limit.
    EXPECT_EQ(GetPrivateProfileString("KALMIRDB", "DATABASE", "", 255, ini()), other);
}

TEST_F(MainWindowTest, CreateDatabase)
{
    start();
    const QString fresh = path("DATABASE/New shop.abs");
    // The save dialog is answered with a new name in the DATABASE directory. The request itself
    // must start in that directory and add the abs suffix.
    prompts.expectSaveFile(fresh);
    FrmMain->CreateDatabase1Click();
    ASSERT_EQ(prompts.shown().size(), 1);
    const kzr::ui::FileRequest &asked = prompts.shown()[0].file;
    EXPECT_EQ(asked.caption, "Create Database");
    EXPECT_EQ(QDir(asked.path).canonicalPath(), QDir(path("DATABASE")).canonicalPath());
    EXPECT_EQ(asked.filter, "KALMIRConnect Database (*.abs)");
    EXPECT_EQ(asked.defaultSuffix, "abs");
    EXPECT_FALSE(asked.confirmOverwrite) << "an existing file is never offered for replacing";
    ASSERT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(FrmColorDB->KALMIRDB->isConnected());
    // The new database starts with an empty colour library, becomes the working one and is
    // remembered in the configuration.
    EXPECT_EQ(FrmColorDB->COLORLIBTAB->recordCount(), 0);
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "New shop.abs");
    EXPECT_EQ(GetPrivateProfileString("KALMIRDB", "DATABASE", "", 255, ini()), fresh);
}

// Nothing is created over an existing file or without the empty database; the user is told
// why, the chosen file stays byte for byte as it was and the colour database in use stays open.
TEST_F(MainWindowTest, CreateDatabaseRefusesAndSaysWhy)
{
    start();
    const QString existing = path("DATABASE/Keep.abs");
    // The length is given because the literal holds a NUL, which would otherwise end it. The CR,
    // LF and 0xFF bytes make any rewrite show in the final comparison.
    const QByteArray kept("keep\r\n\0\xFF", 8);
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    const QString missingTemplate = path("DATABASE/ZRCOLORDB.GEN");
    const QString otherNew = path("DATABASE/Other.abs");
    const struct
    {
        QString chosen;
        bool removeTemplate;
        QString because;
    } cases[] = {
        {existing, false, QDir::toNativeSeparators(existing) + " already exists."},
        {otherNew, true, QDir::toNativeSeparators(missingTemplate) + " is missing."},
    };
    // The first case refuses an existing file. The second removes the template first, so a new
    // name fails for lack of it. The order matters because the template is not put back.
    for (const auto &c : cases) {
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::remove(missingTemplate));
        }
        // Clearing the prompts makes index 1 this case's error, after the save dialog at index 0.
        prompts.clear();
        prompts.expectSaveFile(c.chosen);
        prompts.expectError();
        FrmMain->CreateDatabase1Click();
        ASSERT_EQ(prompts.shown().size(), 2);
        const ScriptedPrompt::Shown &error = prompts.shown()[1];
        EXPECT_EQ(error.kind, ScriptedPrompt::Kind::Error);
        EXPECT_TRUE(error.text.startsWith("No database was created")) << error.text.toStdString();
        // The reason names the file with native separators, so the check holds on each platform.
        EXPECT_TRUE(error.text.endsWith(c.because)) << error.text.toStdString();
        EXPECT_TRUE(FrmColorDB->KALMIRDB->isConnected());
        EXPECT_FALSE(QFile::exists(ini())) << "the configured database stays";
    }
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kept);
    EXPECT_FALSE(QFile::exists(otherNew));
}

TEST_F(MainWindowTest, ExitButtonsCloseTheirDatabases)
{
    start();
    // File > Exit closes the colour database only. DestroyWindows and a second start() then give
    // the close button fresh windows.
    FrmMain->Exit1Click();
    EXPECT_FALSE(FrmColorDB->KALMIRDB->isConnected());
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected()) << "File > Exit closes only the colours";
    DestroyWindows();

    start();
    FrmMain->ClosebtnClick();
    EXPECT_FALSE(FrmColorDB->KALMIRDB->isConnected());
    EXPECT_FALSE(GetDataFrm->KALMIRDBData->isConnected());
}

TEST_F(MainWindowTest, GermanTexts)
{
    // KZR_RESOURCES_DIR is a string literal joined to the path at compile time. The German table
    // is copied into the program folder's LANGUAGE directory before start reads it.
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    setConfig("KALMIRZR", "SPRACHE", "German");
    start();
    EXPECT_EQ(FrmMain->Sprache, "German");
    EXPECT_EQ(FrmMain->Device1->title(), "Gerät");
    EXPECT_EQ(FrmMain->ZRClearbtn->text(), "LÖSCHEN");
    EXPECT_EQ(FrmMain->Databtn->text(), "DATEN");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nein")
        << "Qt's own texts follow from the start";
}

TEST_F(MainWindowTest, ListsFollowTheSharedTablesAndStartDrags)
{
    start();
    Table *colours = FrmColorDB->COLORLIBTAB;
    // "4711" is a name made only of digits, used below for the colour-painting check.
    for (const char *name : {"RED", "4711", "BLUE"}) {
        ASSERT_TRUE(colours->append());
        colours->field("Name").setString(name);
        colours->field("RGB").setInteger(255);
        ASSERT_TRUE(colours->post());
    }
    // Grid row and table cursor stay in step in both directions.
    FrmMain->SelColGrid->setRow(1);
    EXPECT_EQ(colours->recNo(), 1) << "selecting a row moves the library's current record";
    colours->first();
    EXPECT_EQ(FrmMain->SelColGrid->Row(), 0) << "and the other way round";
    EXPECT_EQ(FrmMain->SelColGrid->itemDelegateForColumn(0), nullptr)
        << "a name that is a number is not painted as a colour";
    EXPECT_NE(FrmMain->SelColGrid->itemDelegateForColumn(1), nullptr);

    // The window is sized and shown so that rows get real geometry for visualRect and the mouse
    // events reach the viewport.
    FrmMain->resize(1200, 900);
    FrmMain->show();
    RecordedDrags drags;
    const QPoint row0 =
        FrmMain->SelColGrid->visualRect(FrmMain->SelColGrid->model()->index(0, 0)).center();
    QTest::mouseClick(FrmMain->SelColGrid->viewport(), Qt::LeftButton, {}, row0);
    EXPECT_EQ(FrmMain->DragDropSource, 0) << "a click starts no drag";
    // dragFrom starts at the same row point as the click. The main window then records 2 as the
    // drag source.
    dragFrom(FrmMain->SelColGrid, row0);
    EXPECT_EQ(FrmMain->DragDropSource, 2);
}

// The buttons' pictures are drawn when first asked for, at the size asked for.
TEST(Glyphs, AreDrawnAtTheSizeAskedFor)
{
    // A plain TEST, since the glyphs need no program folder.
    const QIcon exit = GlyphIcon(Glyph::Exit);
    for (int size : {64, 32}) {
        // The same icon is asked for at two sizes. Each pixmap must come back at exactly that
        // size, with the same colour at its centre.
        const QImage picture = exit.pixmap(size, size).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size));
        EXPECT_EQ(QColor(picture.pixel(size / 2, size / 2)), QColor(31, 95, 139)) << size;
        EXPECT_EQ(qAlpha(picture.pixel(size / 2, 1)), 0) << "transparent around the cross";
    }
}

} // namespace
