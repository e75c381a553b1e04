#include "PostgresServer.h"
#include "core/FileVersion.h"
#include "core/Language.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out, err;
};

// The program runs with an application data folder of its own (where the demo mode keeps its
// folder), never the user's.
ProgramRun runProgram(const QStringList &arguments, const QString &homeVariable = {},
                      const QString &dataHome = {}, const QString &program = KZR_PROGRAM)
{
    QTemporaryDir ownDataHome;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", dataHome.isEmpty() ? ownDataHome.path() : dataHome);
    env.remove("KALMIRZR_HOME");
    if (!homeVariable.isEmpty())
        env.insert("KALMIRZR_HOME", homeVariable);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(Program, VersionAndHelp)
{
    const ProgramRun version = runProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), "KALMIRZR Connect " KZR_VERSION);

    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--home")) << help.out.toStdString();
    // The usage line names the program as it was called.
    EXPECT_TRUE(QRegularExpression("^Usage: \\S*KALMIRZRconnect \\[options\\]\n")
                    .match(help.out)
                    .hasMatch())
        << help.out.toStdString();

    const ProgramRun wrong = runProgram({"--no-such-option"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.err.contains("no-such-option")) << wrong.err.toStdString();
}

TEST(Program, ExecutableCarriesItsVersion)
{
    EXPECT_EQ(GetVersionInfos(KZR_PROGRAM), KZR_VERSION);
}

// Installed, the program finds its shared files in ../share/kalmirzr-connect and works in the
// user's data folder, made from them on the first start and kept afterwards; --home still
// chooses another folder.
TEST(Program, InstalledWorksInTheUsersDataFolder)
{
    QTemporaryDir prefix, dataHome;
    const QDir root(prefix.path());
    const QString shared = "share/kalmirzr-connect/";
    ASSERT_TRUE(root.mkpath("bin") && root.mkpath(shared + "LANGUAGE") &&
                root.mkpath(shared + "DATABASE") && root.mkpath(shared + "DATABASEM"));
    const QString program = root.filePath("bin/KALMIRZRconnect");
    ASSERT_TRUE(QFile::copy(KZR_PROGRAM, program));
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                            root.filePath(shared + "LANGUAGE/English.txt")));
    QString error;
    ASSERT_TRUE(createColorDatabase(root.filePath(shared + "DATABASE/ZRCOLORDB.GEN"), &error));
    ASSERT_TRUE(
        createMeasurementDatabase(root.filePath(shared + "DATABASEM/ZRDATADB.GEN"), &error));

    const QDir working(QDir(dataHome.path()).filePath("kalmirzr-connect"));
    const ProgramRun first = runProgram({"--exit-after-start"}, {}, dataHome.path(), program);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    for (const char *file : {"LANGUAGE/English.txt", "DATABASE/ZRCOLORDB.abs",
                             "DATABASE/ZRCOLORDB.GEN", "DATABASEM/ZRDATADB.abs"})
        EXPECT_TRUE(working.exists(file)) << file;

    // The user's library stays over the next start; the template is renewed.
    {
        Database db;
        db.setFileName(working.filePath("DATABASE/ZRCOLORDB.abs"));
        ASSERT_TRUE(db.connect());
        Table colours(&db);
        colours.setTableName("COLORLIB");
        ASSERT_TRUE(colours.open() && colours.append() && colours.field("Name").setValue("Kept") &&
                    colours.post());
    }
    const ProgramRun second = runProgram({"--list-jobs"}, {}, dataHome.path(), program);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    Database db;
    db.setFileName(working.filePath("DATABASE/ZRCOLORDB.abs"));
    ASSERT_TRUE(db.connect());
    Table colours(&db);
    colours.setTableName("COLORLIB");
    ASSERT_TRUE(colours.open());
    EXPECT_TRUE(colours.locate("Name", "Kept"));

    QTemporaryDir home, otherData;
    ASSERT_TRUE(QDir(home.path()).mkpath("DATABASE") && QDir(home.path()).mkpath("LANGUAGE"));
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                            QDir(home.path()).filePath("LANGUAGE/English.txt")));
    ASSERT_TRUE(QFile::copy(root.filePath(shared + "DATABASE/ZRCOLORDB.GEN"),
                            QDir(home.path()).filePath("DATABASE/ZRCOLORDB.abs")));
    const ProgramRun elsewhere =
        runProgram({"--home", home.path(), "--list-jobs"}, {}, otherData.path(), program);
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err.toStdString();
    EXPECT_FALSE(QDir(otherData.path()).exists("kalmirzr-connect"));
}

TEST(Program, StartsInAnotherProgramFolderWithoutWritingIt)
{
    QTemporaryDir home;
    const QDir dir(home.path());
    ASSERT_TRUE(dir.mkpath("LANGUAGE") && dir.mkpath("DATABASE") && dir.mkpath("DATABASEM"));
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                            dir.filePath("LANGUAGE/English.txt")));
    QString error;
    ASSERT_TRUE(createColorDatabase(dir.filePath("DATABASE/ZRCOLORDB.abs"), &error));
    ASSERT_TRUE(createMeasurementDatabase(dir.filePath("DATABASEM/ZRDATADB.abs"), &error));

    // Qt's own options are accepted beside the program's.
    for (const QStringList &extra :
         {QStringList({"-platform", "offscreen"}), QStringList({"--demo"})}) {
        const ProgramRun run =
            runProgram(QStringList({"--home", home.path(), "--exit-after-start"}) + extra);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("KALMIRZRconnect.INI")));
    }
    // The demo runs in a folder of its own made from this one, whose database stays unopened.
    QTemporaryDir dataHome;
    const QString shm = dir.filePath("DATABASE/ZRCOLORDB.abs-shm");
    QFile::remove(shm);
    const ProgramRun demo =
        runProgram({"--home", home.path(), "--demo", "--exit-after-start"}, {}, dataHome.path());
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const QDir demoDir(QDir(dataHome.path()).filePath("KALMIRZR Connect/demo"));
    EXPECT_TRUE(QFile::exists(demoDir.filePath("DATABASE/ZRCOLORDB.abs")));
    EXPECT_TRUE(QFile::exists(demoDir.filePath("LANGUAGE/English.txt")));
    EXPECT_FALSE(QFile::exists(shm)) << "the user's colour database was opened";

    // The folder may also come from the environment. A reader of a WAL database leaves its
    // shared-memory file beside it, which shows which folder's database was opened.
    const ProgramRun byVariable = runProgram({"--exit-after-start"}, home.path());
    EXPECT_EQ(byVariable.exitCode, 0) << byVariable.err.toStdString();
    EXPECT_TRUE(QFile::exists(shm));
}

// A library moves from a file to a server database and back in one command, without windows;
// a target that holds tables is refused and kept.
TEST(Program, CopiesTheColourDatabaseBetweenFileAndServer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ZRCOLORDB.abs"), back = dir.filePath("back.abs");
    QString error;
    ASSERT_TRUE(createColorDatabase(file, &error));
    {
        Database db;
        db.setFileName(file);
        ASSERT_TRUE(db.connect());
        Table colours(&db);
        colours.setTableName("COLORLIB");
        ASSERT_TRUE(colours.open() && colours.append() && colours.field("Name").setValue("Red") &&
                    colours.post());
    }
    const auto server = kzr::test::PostgresServer::instance().newDatabase(&error);
    ASSERT_TRUE(server) << error.toStdString();
    const QString onServer = serverLocationText(*server);

    const ProgramRun there = runProgram({"--copy-database", file, onServer});
    EXPECT_EQ(there.exitCode, 0) << there.err.toStdString();
    const ProgramRun again = runProgram({"--copy-database", file, onServer});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("not empty")) << again.err.toStdString();
    const ProgramRun home = runProgram({"--copy-database", onServer, back});
    EXPECT_EQ(home.exitCode, 0) << home.err.toStdString();
    EXPECT_EQ(runProgram({"--copy-database", file}).exitCode, 2);

    Database copy;
    copy.setFileName(back);
    ASSERT_TRUE(copy.connect());
    Table colours(&copy);
    colours.setTableName("COLORLIB");
    ASSERT_TRUE(colours.open());
    EXPECT_EQ(colours.recordCount(), 1);
    EXPECT_TRUE(colours.locate("Name", "Red"));
    EXPECT_EQ(copy.tableNames(), (QStringList{"COLORLIB", "CUSTOMER", "JOBLIB"}));
}

// A location with a password, as source or target, is refused before anything is opened, and
// the password is never printed.
TEST(Program, CopyDatabaseRefusesLocationsWithAPasswordUnshown)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ZRCOLORDB.abs");
    QString error;
    ASSERT_TRUE(createColorDatabase(file, &error));
    for (const QString withPassword :
         {"postgresql://kalmir:secret@127.0.0.1:1/shop", "postgres://kalmir:secret@127.0.0.1/shop",
          "host=127.0.0.1 dbname=shop password=secret"}) {
        for (const QStringList &arguments :
             {QStringList{"--copy-database", file, withPassword},
              QStringList{"--copy-database", withPassword, dir.filePath("copy.abs")}}) {
            const ProgramRun run = runProgram(arguments);
            EXPECT_EQ(run.exitCode, 2) << withPassword.toStdString();
            EXPECT_TRUE(run.err.contains("must not hold a password")) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains("secret") || run.out.contains("secret"))
                << run.err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("copy.abs")));
}

// Every entry the windows read exists in each shipped language, before the next section.
TEST(LanguageFiles, AreComplete)
{
    const struct
    {
        const char *section;
        int entries;
    } sections[] = {{"MAINMENU", 13},     {"MAINPANEL", 36}, {"FRMMESSUNG", 2}, {"MESSAGES", 79},
                    {"DBERROR", 4},       {"VALUES", 6},     {"SAVING", 2},     {"DBOPEN", 18},
                    {"DOWNLOADCHECK", 4}, {"SERVICE", 10},   {"CXF", 4},        {"SHEETIMPORT", 6},
                    {"SERVER", 4},        {"BUTTONS", 9},    {"WAITS", 19},
                    {"FILESHOWN", 6},
                    {"TOLERANCE", 21},
                    {"GERMAN", 68},
                    {"EXCHANGE", 6},
                    {"SERVERWAIT", 3},
                    {"WINDOWSDAY", 8}};
    QStringList names;
    for (const auto &s : sections)
        names << s.section;
    // Sections whose every entry is a text of the program's own.
    const QStringList ownTexts = {"DBERROR",       "VALUES",  "SAVING", "DBOPEN",
                                  "DOWNLOADCHECK", "SERVICE", "CXF",    "SHEETIMPORT",
                                  "SERVER",        "BUTTONS", "WAITS",
                                  "FILESHOWN",
                                  "TOLERANCE",
                                  "GERMAN",
                                  "EXCHANGE",
                                  "SERVERWAIT",
                                  "WINDOWSDAY"};
    for (const char *language : {"English", "German"}) {
        QFile file(QString(KZR_RESOURCES_DIR "/LANGUAGE/%1.txt").arg(language));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language;
        langStrings = readTextLines(file.readAll());
        // A line in another encoding than the file's reads with replacement characters.
        for (int line = 0; line < langStrings.size(); ++line)
            EXPECT_FALSE(langStrings[line].contains(QChar::ReplacementCharacter))
                << language << " line " << line + 1;
        for (const auto &s : sections) {
            const int index = IndexOf(s.section);
            ASSERT_GE(index, 0) << language << " " << s.section;
            ASSERT_LT(index + s.entries, langStrings.size()) << language << " " << s.section;
            for (int n = 1; n <= s.entries; ++n)
                EXPECT_FALSE(names.contains(langStrings[index + n], Qt::CaseInsensitive))
                    << language << " " << s.section << " entry " << n;
        }
        // The texts that exist only in the language files are never empty.
        QList<int> messages{1, 2, 3, 4, 8};
        for (const auto &[first, last] :
             {std::pair{9, 12}, {15, 21}, {23, 28}, {31, 36}, {37, 43}, {45, 60}, {69, 79}})
            for (int n = first; n <= last; ++n)
                messages.append(n);
        for (int n : messages)
            EXPECT_FALSE(GetLanguageString(IndexOf("MESSAGES") + n).isEmpty()) << language << n;
        for (const auto &s : sections) {
            if (!ownTexts.contains(s.section))
                continue;
            for (int n = 1; n <= s.entries; ++n) {
                EXPECT_FALSE(GetLanguageString(IndexOf(s.section) + n).isEmpty())
                    << language << " " << s.section << " " << n;
            }
        }
    }
}

} // namespace
