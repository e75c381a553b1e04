/*
 * Drives the colour and measurement database choices through the windows' Open commands and
 * through start-up. The inputs are files that are not a database of the wanted kind, real
 * databases built during the test, and scripted prompt answers. Each case queues the answers the
 * prompts object gives, then checks the texts shown, which database stays connected, what the
 * configuration names, and that refused files keep their bytes. The Kind constants supply each
 * kind's configuration section, its working file in the program folder and its message entries.
 * DatabaseChoiceTest builds the foreign files in a temporary folder kept apart from the program
 * folder.
 */
#include "ProgramFolder.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "data/Database.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "reports/XlsWriter.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/GetData.h"
#include "ui/ServerDatabase.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

namespace {

// Looks up a message as an offset from the DBOPEN block, so entry is a DbOpen value such as
// TableMissing; the text is in whatever language start() loaded.
QString dbOpen(int entry)
{
    return GetLanguageString(IndexOf("DBOPEN") + entry);
}

// Reads a whole file so its bytes can be compared before and after a case; a file that cannot be
// opened reads as an empty array.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Which database a case is about: its configuration key, its working file and the window's Open.
struct Kind
{
    // Prefix of the foreign file names built for this kind, and the kind's label in the trace.
    const char *name;
    // Configuration section whose DATABASE key names the file; the tests also tell the kinds apart
    // by comparing this pointer with Colour.section, which every copy of Colour keeps.
    const char *section;
    // Working database relative to the program folder; it is what start falls back to and what a
    // refused Open keeps.
    const char *workingFile;
    // DBOPEN offset of the sentence that refuses a file of this kind.
    int notUsable;
    // DBOPEN offset of the sentence that names the database staying open.
    int staysOpen;
};
// The only two kinds the tests use, so any Kind whose section is not Colour's is treated as the
// measurement kind.
const Kind Colour{"colour", "KALMIRDB", "DATABASE/ZRCOLORDB.abs", DbOpen::NoColourDatabase,
                  DbOpen::ColourStaysOpen};
const Kind Measurement{"measurement", "KALMIRDBDATA", "DATABASEM/ZRDATADB.abs",
                       DbOpen::NoMeasurementDatabase, DbOpen::MeasurementStaysOpen};

// Choosing a colour or measurement database that is not one, through the File menus and at
// start; the files that are not a database lie in a folder of their own.
class DatabaseChoiceTest : public ProgramFolderTest
{
protected:
    // Path inside the temporary folder, so foreign files never mix with the program folder's own
    // database folders.
    QString foreign(const QString &name) const { return QDir(elsewhere.path()).filePath(name); }

    // Replaces the file's content; a failed ASSERT here only returns from this helper, and the
    // calling test goes on.
    void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Files of every shape that is not a database of the kind, with why each is refused.
    struct Wrong
    {
        QString file;
        QString because; // the start of the reason line
    };
    // Builds every refused file for one kind, each paired with the start of its expected reason
    // line. Plain text and a spreadsheet are refused by the engine itself, with "File is not a
    // database". An empty database, or a database of the other kind, lacks the first table this
    // kind needs. For colours, a library without its RGB column lacks a field. The file names
    // differ between the two kinds, so both sets can lie in one folder at once.
    QList<Wrong> wrongFiles(const Kind &kind)
    {
        QString error;
        QList<Wrong> files;
        const QString prefix = kind.name;
        write(foreign(prefix + " notes.abs"), "Colours for the spring catalogue\n");
        files << Wrong{foreign(prefix + " notes.abs"), "File is not a database"};
        write(foreign(prefix + ".xls"),
              kzr::reports::xlsWorkbook({{"Colors", {"Name", "L"}, {{"Red", 50.0}}}}));
        files << Wrong{foreign(prefix + ".xls"), "File is not a database"};
        EXPECT_TRUE(createEmptyDatabase(foreign(prefix + " empty.abs"), &error))
            << error.toStdString();
        // An empty database fails on the first table the kind checks: COLORLIB for colours,
        // DATATAB for measurements.
        const QString firstTable = kind.section == Colour.section ? "COLORLIB" : "DATATAB";
        files << Wrong{foreign(prefix + " empty.abs"),
                       dbOpen(DbOpen::TableMissing).arg(firstTable)};
        if (kind.section == Colour.section) {
            EXPECT_TRUE(createMeasurementDatabase(foreign("log.abs"), &error));
            files << Wrong{foreign("log.abs"), dbOpen(DbOpen::TableMissing).arg("COLORLIB")};
            // A library whose colours have no swatch field.
            EXPECT_TRUE(createColorDatabase(foreign("noswatch.abs"), &error));
            {
                // This separate Database object lives only for the block, so it is gone before the
                // file is offered to the program.
                Database db;
                db.setFileName(foreign("noswatch.abs"));
                EXPECT_TRUE(db.connect());
                // Only the column is dropped and COLORLIB stays, so this file must be refused by
                // the field check rather than the table check.
                QSqlQuery(db.connection()).exec("ALTER TABLE COLORLIB DROP COLUMN RGB");
            }
            files << Wrong{foreign("noswatch.abs"),
                           dbOpen(DbOpen::FieldMissing).arg("COLORLIB", "RGB")};
        } else {
            EXPECT_TRUE(createColorDatabase(foreign("library.abs"), &error));
            files << Wrong{foreign("library.abs"), dbOpen(DbOpen::TableMissing).arg("DATATAB")};
        }
        return files;
    }

    // Returns the object that holds the kind's connection: the colour window's database for
    // colours, the data window's database for measurements.
    static Database *database(const Kind &kind)
    {
        return kind.section == Colour.section ? FrmColorDB->KALMIRDB : GetDataFrm->KALMIRDBData;
    }

    // Runs the File menu Open of the window that owns the kind; the colour database is opened from
    // the main window.
    static void open(const Kind &kind)
    {
        if (kind.section == Colour.section)
            FrmMain->OpenDatabase1Click();
        else
            GetDataFrm->OpenDatabase1Click();
    }

    // Holds the foreign files and is removed together with the fixture.
    QTemporaryDir elsewhere;
};

// Offers each wrong file through Open and expects the file dialog and then one error. The error
// has two lines: the refusal followed by the database that stays open, then the reason. After the
// error the working database must still be connected, no configuration file may exist, and the
// wrong file must keep its bytes.
TEST_F(DatabaseChoiceTest, OpenRefusesWhatIsNoSuchDatabaseAndKeepsTheOneInUse)
{
    start();
    GetDataFrm->ensureBuilt();
    Table *colours = FrmColorDB->COLORLIBTAB;
    // One library colour added before any refusal, so the end can show the grid still lists
    // exactly that row.
    ASSERT_TRUE(colours->append() && colours->field("Name").setString("Red") && colours->post());
    for (const Kind &kind : {Colour, Measurement}) {
        const QString inUse = path(kind.workingFile);
        for (const Wrong &wrong : wrongFiles(kind)) {
            SCOPED_TRACE(kind.name + (": " + wrong.file).toStdString());
            const QByteArray before = bytesOf(wrong.file);
            // Clearing per file makes shown()[0] this file's dialog and shown()[1] its error.
            prompts.clear();
            prompts.expectOpenFile(wrong.file);
            prompts.expectError();
            open(kind);
            ASSERT_EQ(prompts.shown().size(), 2);
            EXPECT_EQ(QFileInfo(prompts.shown()[0].file.path).canonicalFilePath(),
                      QFileInfo(inUse).canonicalFilePath())
                << "the dialog starts at the database in use, not at the last wrong file";
            const QStringList lines = prompts.shown()[1].text.split('\n');
            ASSERT_EQ(lines.size(), 2);
            // The first line joins two DBOPEN sentences with one space: the refusal naming the
            // wrong file's bare name, then the sentence naming the working file, such as
            // ZRCOLORDB.abs.
            EXPECT_EQ(lines[0], dbOpen(kind.notUsable).arg(QFileInfo(wrong.file).fileName()) + " " +
                                    dbOpen(kind.staysOpen).arg(QFileInfo(inUse).fileName()));
            EXPECT_TRUE(lines[1].startsWith(wrong.because)) << lines[1].toStdString();

            EXPECT_TRUE(database(kind)->isConnected());
            EXPECT_EQ(QFileInfo(database(kind)->fileName()), QFileInfo(inUse));
            // start() left no configuration file here, so any write by a refused Open would have
            // created one.
            EXPECT_FALSE(QFile::exists(ini())) << "the configuration is unchanged";
            EXPECT_EQ(bytesOf(wrong.file), before) << "a file that is not ours is never changed";
        }
    }
    // The library is still shown, in the window that owns it and in the main window's list.
    EXPECT_TRUE(colours->isActive());
    // The main window's list and both status panels still show the working databases after all the
    // refusals.
    EXPECT_EQ(FrmMain->SelColGrid->model()->rowCount(), 1);
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "ZRCOLORDB.abs");
    EXPECT_EQ(GetDataFrm->StatusPanel0->text(), "ZRDATADB.abs");
}

// Opens a real database of each kind, then opens again and cancels. The second dialog must start
// at the chosen file. The chosen database must stay connected. The kind's DATABASE key must now
// name that file.
TEST_F(DatabaseChoiceTest, OpenTakesARealDatabaseAndItsFolderIsTheNextStart)
{
    start();
    GetDataFrm->ensureBuilt();
    QString error;
    ASSERT_TRUE(createColorDatabase(foreign("Shop.abs"), &error));
    ASSERT_TRUE(createMeasurementDatabase(foreign("Shop log.abs"), &error));
    const struct
    {
        Kind kind;
        QString file;
    } cases[] = {{Colour, foreign("Shop.abs")}, {Measurement, foreign("Shop log.abs")}};
    for (const auto &c : cases) {
        prompts.clear();
        prompts.expectOpenFile(c.file);
        // An empty path answers the second dialog as a cancel.
        prompts.expectOpenFile(QString());
        open(c.kind);
        open(c.kind);
        // shown()[1] is the cancelled dialog, so its path tells where the next Open starts.
        EXPECT_EQ(prompts.shown()[1].file.path, c.file);
        EXPECT_TRUE(database(c.kind)->isConnected());
        EXPECT_EQ(database(c.kind)->fileName(), c.file) << "a cancelled dialog keeps it open";
        // Reads the key back from the configuration file; an empty result would mean nothing was
        // written.
        EXPECT_EQ(GetPrivateProfileString(c.kind.section, "DATABASE", "", 255, ini()), c.file);
    }
}

// A configured database that cannot be opened is told at start; the user falls back to the
// program folder's working database, which the configuration then names.
TEST_F(DatabaseChoiceTest, StartFallsBackToTheWorkingDatabase)
{
    // Both sections name the same text file, so both kinds fail at start and each asks one
    // question.
    const QString broken = foreign("broken.abs");
    write(broken, "no database at all");
    setConfig("KALMIRDB", "DATABASE", broken);
    setConfig("KALMIRDBDATA", "DATABASE", broken);
    // Both questions are answered yes, which accepts the working database each time.
    prompts.expectQuestion(true);
    prompts.expectQuestion(true);
    start();
    ASSERT_EQ(prompts.shown().size(), 2);
    for (const Kind &kind : {Colour, Measurement}) {
        SCOPED_TRACE(kind.name);
        // The colour question is expected first and the measurement one second.
        const QString question = prompts.shown()[kind.section == Colour.section ? 0 : 1].text;
        const QStringList lines = question.split('\n');
        // Three lines: the refusal, the engine's reason, and the offer of the working database
        // with native separators.
        ASSERT_EQ(lines.size(), 3) << question.toStdString();
        EXPECT_EQ(lines[0], dbOpen(kind.notUsable).arg("broken.abs"));
        EXPECT_TRUE(lines[1].startsWith("File is not a database"));
        EXPECT_EQ(lines[2], dbOpen(DbOpen::OfferWorkingDatabase)
                                .arg(QDir::toNativeSeparators(path(kind.workingFile))));
        EXPECT_TRUE(database(kind)->isConnected());
        // The stored path is compared through QFileInfo rather than as a string.
        EXPECT_EQ(QFileInfo(GetPrivateProfileString(kind.section, "DATABASE", "", 255, ini())),
                  QFileInfo(path(kind.workingFile)));
    }
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "ZRCOLORDB.abs");
    // The data window is built only on demand, so its status panel is read after ensureBuilt().
    GetDataFrm->ensureBuilt();
    EXPECT_EQ(GetDataFrm->StatusPanel0->text(), "ZRDATADB.abs");

    // The next start opens the working databases without a word.
    DestroyWindows();
    // The windows are destroyed and start() runs again, so this is a fresh start with the
    // configuration the fallback wrote.
    prompts.clear();
    start();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
}

// At start the configured database is checked on the connection it opens with: whatever is no
// such database is refused with its reason and left as it was, and the working one is offered.
TEST_F(DatabaseChoiceTest, StartRefusesWhatIsNoSuchDatabaseAndLeavesItAsItWas)
{
    start(); // the reasons are worded in the language it loads
    // The reasons are built once, while the language is loaded, before the loop begins destroying
    // and restarting the windows.
    QList<std::pair<Kind, Wrong>> cases;
    for (const Kind &kind : {Colour, Measurement})
        for (const Wrong &wrong : wrongFiles(kind))
            cases.append({kind, wrong});
    for (const auto &[kind, wrong] : cases) {
        SCOPED_TRACE(kind.name + (": " + wrong.file).toStdString());
        // A previous case's yes answer rewrote its section to the working database, so only this
        // case's section names a wrong file and exactly one question is asked.
        DestroyWindows();
        const QByteArray before = bytesOf(wrong.file);
        setConfig(kind.section, "DATABASE", wrong.file);
        prompts.clear();
        prompts.expectQuestion(true);
        start();
        ASSERT_EQ(prompts.shown().size(), 1);
        const QStringList lines = prompts.shown()[0].text.split('\n');
        ASSERT_EQ(lines.size(), 3) << prompts.shown()[0].text.toStdString();
        EXPECT_EQ(lines[0], dbOpen(kind.notUsable).arg(QFileInfo(wrong.file).fileName()));
        EXPECT_TRUE(lines[1].startsWith(wrong.because)) << lines[1].toStdString();
        EXPECT_TRUE(database(kind)->isConnected());
        // Compared as a string, because the fallback opens exactly path(workingFile).
        EXPECT_EQ(database(kind)->fileName(), path(kind.workingFile));
        EXPECT_EQ(bytesOf(wrong.file), before);
    }
}

// Instead of the working database the user may choose another file; the dialog starts in the
// program folder's database folder. A wrong choice is asked about again.
TEST_F(DatabaseChoiceTest, StartLetsTheUserChooseAnotherFile)
{
    const QString broken = foreign("broken.abs");
    write(broken, "no database at all");
    setConfig("KALMIRDB", "DATABASE", broken);
    QString error;
    ASSERT_TRUE(createColorDatabase(foreign("Shop.abs"), &error));
    // Queue: decline the working database, pick broken.abs again, decline once more, then pick
    // Shop.abs; that makes four prompts.
    prompts.expectQuestion(false);
    prompts.expectOpenFile(foreign("broken.abs"));
    prompts.expectQuestion(false);
    prompts.expectOpenFile(foreign("Shop.abs"));
    start();
    ASSERT_EQ(prompts.shown().size(), 4);
    // The first file dialog starts in the program folder's DATABASE folder, not in the broken
    // file's folder.
    EXPECT_EQ(QDir(prompts.shown()[1].file.path).canonicalPath(),
              QDir(path("DATABASE")).canonicalPath());
    EXPECT_EQ(prompts.shown()[1].file.caption, "Open Database");
    EXPECT_TRUE(FrmColorDB->COLORLIBTAB->isActive());
    EXPECT_EQ(FrmColorDB->KALMIRDB->fileName(), foreign("Shop.abs"));
    EXPECT_EQ(FrmMain->StatusPanel2->text(), "Shop.abs");
    EXPECT_EQ(GetPrivateProfileString("KALMIRDB", "DATABASE", "", 255, ini()), foreign("Shop.abs"));
    // The measurement section is left unconfigured, so its working database opens without any
    // question.
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected());
}

// Wherever the engine's words reach a message, a sentence of ours in the user's language
// comes first.
TEST_F(DatabaseChoiceTest, EngineMessagesFollowOurSentence)
{
    // Each case makes one operation fail. The last message shown must start with our sentence and
    // must still hold non-blank text after it, where the engine's words go.
    start();
    GetDataFrm->show();
    // Runs a statement over a second connection to the measurement database, so the program's open
    // tables lose what they rely on without being told.
    const auto otherConnection = [this](const QString &statement) {
        Database other;
        other.setFileName(path("DATABASEM/ZRDATADB.abs"));
        ASSERT_TRUE(other.connect());
        QSqlQuery query(other.connection());
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    };
    Table *jobs = FrmColorDB->JOBTAB;
    // A job named Spring, which the log case later selects from the job list.
    ASSERT_TRUE(jobs->append() && jobs->field("JOBID").setString("Spring") && jobs->post());
    const QString engineSays = "the engine's own words";
    Table *colours = FrmColorDB->COLORLIBTAB;
    write(foreign("notes.abs"), "not a database");
    // Each case pairs a label, the sentence expected first and a function that provokes the
    // failure. For the copy case, only the text before the message's first %1 is compared.
    const struct
    {
        const char *what;
        QString ours;
        std::function<void()> fail;
    } cases[] = {
        {"refused edit", dbOpen(DbOpen::RecordNotChanged),
         [&] {
             prompts.expectError();
             // Called directly with a made-up engine text; the operation passed chooses which
             // DBOPEN sentence leads the message.
             FrmColorDB->HandleMultiUserError(*colours, Table::Operation::Edit, EngineError::Other,
                                              engineSays);
         }},
        {"refused post", dbOpen(DbOpen::RecordNotSaved),
         [&] {
             prompts.expectError();
             FrmColorDB->HandleMultiUserError(*colours, Table::Operation::Post, EngineError::Other,
                                              engineSays);
         }},
        {"refused delete", dbOpen(DbOpen::RecordNotDeleted),
         [&] {
             prompts.expectError();
             FrmColorDB->HandleMultiUserError(*colours, Table::Operation::Delete,
                                              EngineError::Other, engineSays);
         }},
        {"colour database that is no database", dbOpen(DbOpen::NoColourDatabase).arg("notes.abs"),
         [&] {
             // The text file is picked in the colour database's Open dialog.
             prompts.expectOpenFile(foreign("notes.abs"));
             prompts.expectError();
             FrmMain->OpenDatabase1Click();
         }},
        {"second database that is no database",
         GetLanguageString(IndexOf("MESSAGES") + 24).arg("notes.abs"),
         [&] {
             prompts.expectError();
             // The text file is opened as the second database.
             FrmColorDB->OpenRefDB(foreign("notes.abs"));
         }},
        {"copy into a database that is not empty",
         GetLanguageString(IndexOf("MESSAGES") + 78).section("%1", 0, 0),
         [&] {
             // The copy target named is the working measurement database, which already holds
             // tables.
             prompts.expectInput(path("DATABASEM/ZRDATADB.abs"));
             prompts.expectError();
             FrmMain->CopyDatabase1Click();
         }},
        {"changed measurement that cannot be saved", dbOpen(DbOpen::MeasurementNotSaved),
         [&] {
             // A record is appended in a job table that another connection then drops, so closing
             // the window cannot save that pending record.
             Table *log = GetDataFrm->DATATable;
             QString error;
             ASSERT_TRUE(ensureJobTable(*GetDataFrm->KALMIRDBData, "Autumn", &error));
             log->setTableName("Autumn");
             ASSERT_TRUE(log->open() && log->append() && log->field("INFO").setString("x"));
             otherConnection("DROP TABLE Autumn");
             prompts.expectError();
             GetDataFrm->close();
         }},
        {"job log that cannot be made", dbOpen(DbOpen::LogNotMade).arg("Spring"),
         [&] {
             // Activated first so the job list is ready; then DATATAB is dropped behind the
             // window's back, and choosing Spring cannot make the job's log.
             GetDataFrm->FormActivate();
             otherConnection("DROP TABLE DATATAB");
             ASSERT_TRUE(jobs->locate("JOBID", "Spring"));
             prompts.expectError();
             GetDataFrm->JobIDListCloseUp();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        c.fail();
        ASSERT_FALSE(prompts.shown().isEmpty());
        const QString shown = prompts.shown().last().text;
        EXPECT_TRUE(shown.startsWith(c.ours)) << shown.toStdString();
        // Something must remain after our sentence once blanks are trimmed.
        EXPECT_FALSE(shown.mid(c.ours.size()).trimmed().isEmpty())
            << "the engine's words follow: " << shown.toStdString();
    }
}

TEST_F(DatabaseChoiceTest, GermanSentencesComeFirstToo)
{
    // The German language file is copied into the program folder and chosen in the KALMIRZR
    // section before start, so the literal sentences below check the order in that language.
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    setConfig("KALMIRZR", "SPRACHE", "German");
    start();
    write(foreign("notes.abs"), "not a database");
    prompts.expectOpenFile(foreign("notes.abs"));
    prompts.expectError();
    FrmMain->OpenDatabase1Click();
    EXPECT_TRUE(prompts.shown().last().text.startsWith(
        "notes.abs kann nicht als Farbdatenbank verwendet werden. Die Farbdatenbank "
        "ZRCOLORDB.abs bleibt geöffnet.\n"))
        << prompts.shown().last().text.toStdString();
}

} // namespace
