#include "app/DemoFolder.h"
#include "data/Schemas.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::data;

namespace {

// Every file below a folder with a hash of its content.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// The rows of an SQL query on a database file, read by Python's own SQLite module, one line per
// row with the columns joined by '|'.
QStringList sqliteRows(const QString &file, const QString &query)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sqlite3, sys\n"
                  "for row in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]):\n"
                  "    print('|'.join(str(v) for v in row))\n",
                  file, query});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

class DemoFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir dir(program.path());
        ASSERT_TRUE(dir.mkpath("LANGUAGE") && dir.mkpath("DATABASE") && dir.mkpath("DATABASEM"));
        for (const char *file : {"LANGUAGE/English.txt", "LANGUAGE/German.txt", "SORVILOGO.jpg"})
            ASSERT_TRUE(QFile::copy(QString(KZR_RESOURCES_DIR "/") + file, dir.filePath(file)));
        ASSERT_TRUE(writeFile("REPORTTEXT.txt", "The user's own report text\r\n"));
        QString error;
        ASSERT_TRUE(createColorDatabase(dir.filePath("DATABASE/ZRCOLORDB.abs"), &error));
        ASSERT_TRUE(createMeasurementDatabase(dir.filePath("DATABASEM/ZRDATADB.abs"), &error));
    }

    bool writeFile(const QString &relative, const QByteArray &bytes)
    {
        QFile file(QDir(program.path()).filePath(relative));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString demoPath(const QString &relative) const { return QDir(demo).filePath(relative); }

    QTemporaryDir program, data;
    const QString demo = QDir(data.path()).filePath("KALMIRZR Connect/demo");
};

TEST_F(DemoFolderTest, HoldsTheSampleLibraryAndLeavesTheProgramFolderAlone)
{
    const QMap<QString, QByteArray> before = contents(program.path());
    QString error;
    ASSERT_TRUE(makeDemoFolder(program.path(), demo, &error)) << error.toStdString();
    EXPECT_EQ(contents(program.path()), before);

    const QMap<QString, QByteArray> made = contents(demo);
    for (const char *copied :
         {"LANGUAGE/English.txt", "LANGUAGE/German.txt", "SORVILOGO.jpg", "REPORTTEXT.txt"})
        EXPECT_EQ(made.value(copied), before.value(copied)) << copied;
    for (const char *database :
         {"DATABASE/ZRCOLORDB.GEN", "DATABASEM/ZRDATADB.GEN", "DATABASEM/ZRDATADB.abs"})
        EXPECT_TRUE(made.contains(database)) << database;

    const QString library = demoPath("DATABASE/ZRCOLORDB.abs");
    QStringList expected;
    for (const SampleColour &c : sampleColours())
        expected << QString("%1|%2|%3|%4").arg(c.name).arg(c.L).arg(c.a).arg(c.b);
    const QStringList rows = sqliteRows(library, R"(SELECT "Name", "L", "a", "b" FROM "COLORLIB")");
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList got = rows[i].split('|'), want = expected[i].split('|');
        EXPECT_EQ(got[0], want[0]);
        for (int v = 1; v < 4; ++v)
            EXPECT_DOUBLE_EQ(got[v].toDouble(), want[v].toDouble()) << rows[i].toStdString();
    }
    EXPECT_EQ(sqliteRows(library, R"(SELECT "RGB" FROM "COLORLIB" WHERE "Name" = 'Cyan')"),
              QStringList("14391808"))
        << "the swatch follows L*a*b*";
    const QStringList jobs = sqliteRows(
        library, R"(SELECT "JOBID", "CUSTOMER", "COLOR1" FROM "JOBLIB" ORDER BY "JOBID")");
    ASSERT_EQ(jobs.size(), 2);
    for (const QString &job : jobs) {
        const QStringList fields = job.split('|');
        EXPECT_EQ(sqliteRows(library,
                             QString(R"(SELECT "COMPANY" FROM "CUSTOMER" WHERE "COMPANY" = '%1')")
                                 .arg(fields[1])),
                  QStringList(fields[1]))
            << "each job's customer is on the customer page";
        EXPECT_EQ(
            sqliteRows(
                library,
                QString(R"(SELECT "Name" FROM "COLORLIB" WHERE "Name" = '%1')").arg(fields[2])),
            QStringList(fields[2]))
            << "each job's colour is in the library";
    }
    EXPECT_TRUE(
        sqliteRows(demoPath("DATABASE/ZRCOLORDB.GEN"), R"(SELECT * FROM "COLORLIB")").isEmpty());
}

// A later start renews the program's own files and keeps what the user did in the demo.
TEST_F(DemoFolderTest, LaterStartsKeepTheDemoWork)
{
    QString error;
    ASSERT_TRUE(makeDemoFolder(program.path(), demo, &error)) << error.toStdString();
    const QString library = demoPath("DATABASE/ZRCOLORDB.abs");
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sqlite3, sys\n"
                  "con = sqlite3.connect(sys.argv[1])\n"
                  "con.execute('DELETE FROM \"COLORLIB\" WHERE \"Name\" = ?', ('Gold',))\n"
                  "con.commit()\n",
                  library});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0);
    ASSERT_TRUE(writeFile("LANGUAGE/English.txt", "renewed"));
    ASSERT_TRUE(writeFile("REPORTTEXT.txt", "changed in the program folder"));

    ASSERT_TRUE(makeDemoFolder(program.path(), demo, &error)) << error.toStdString();
    EXPECT_TRUE(
        sqliteRows(library, R"(SELECT "Name" FROM "COLORLIB" WHERE "Name" = 'Gold')").isEmpty());
    EXPECT_EQ(sqliteRows(library, R"(SELECT COUNT(*) FROM "COLORLIB")"),
              QStringList(QString::number(sampleColours().size() - 1)));
    const QMap<QString, QByteArray> made = contents(demo);
    EXPECT_EQ(made.value("LANGUAGE/English.txt"),
              contents(program.path()).value("LANGUAGE/English.txt"));
    EXPECT_NE(made.value("REPORTTEXT.txt"), contents(program.path()).value("REPORTTEXT.txt"))
        << "the demo's report text is the user's";
}

TEST_F(DemoFolderTest, AFolderThatCannotBeMadeSaysWhy)
{
    ASSERT_TRUE(writeFile("blocker", "a file where the demo folder would go"));
    QString error;
    EXPECT_FALSE(
        makeDemoFolder(program.path(), QDir(program.path()).filePath("blocker/demo"), &error));
    EXPECT_TRUE(error.contains("blocker")) << error.toStdString();
}

} // namespace
