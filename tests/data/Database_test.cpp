/*
 * Tests how Database connects and fails to connect to SQLite files. A parameterised case names
 * each failure (missing file, text file, file locked by another connection), and every case must
 * fail with a recognisable message without changing the file's bytes or adding files beside it.
 * Further tests cover URI-special characters in a path, a foreign SQLite file that must stay
 * byte-identical, and connect never creating a file. The engine-parameterised tests then cover
 * case-insensitive table lookup, tables closing on disconnect, hostile identifiers and values, and
 * transaction commit and rollback.
 */
#include "DataTestSupport.h"

#include <QSqlQuery>
#include <functional>

namespace {

// Another program holding the file: its own connection in exclusive locking mode after a write.
class ExclusiveHolder
{
public:
    // In SQLite's exclusive locking mode a connection keeps the lock taken by its first write
    // until it closes, so the INSERT leaves the file locked for the holder's lifetime. The file
    // must already contain COLORLIB.
    explicit ExclusiveHolder(const QString &path)
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO COLORLIB (Name) VALUES ('held')")));
    }
    // Closes before removing: removeDatabase needs no live handle for the connection, and the
    // temporary from database() is gone at the end of its statement.
    ~ExclusiveHolder()
    {
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }

private:
    // A fixed connection name, so only one holder can exist at a time.
    const QString name = QStringLiteral("exclusive-holder");
};

struct ConnectCase
{
    const char *name;
    // Prepares the file in the folder and returns its path.
    std::function<QString(const QDir &)> prepare;
    bool holdExclusively;
    // Must appear as a substring of lastError(); the full wording is not pinned.
    const char *expectedError;
};

// gtest prints a parameter with PrintTo, so failures show the case name instead of raw bytes.
void PrintTo(const ConnectCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConnectErrors : public ::testing::TestWithParam<ConnectCase>
{};

TEST_P(ConnectErrors, FailClearlyAndLeaveTheFileAsItWas)
{
    const ConnectCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = c.prepare(QDir(dir.path()));
    std::unique_ptr<ExclusiveHolder> holder;
    // The holder writes a row, so it is created before the bytes are read; "before" then already
    // includes that write.
    if (c.holdExclusively)
        holder = std::make_unique<ExclusiveHolder>(path);
    const QByteArray before = fileBytes(path);
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

    Database db;
    db.setFileName(path);
    // A 50 ms busy timeout makes the locked case fail fast instead of waiting for the lock.
    db.setBusyTimeout(50);
    EXPECT_FALSE(db.connect());
    EXPECT_FALSE(db.isConnected());
    EXPECT_TRUE(db.lastError().contains(QLatin1String(c.expectedError)))
        << db.lastError().toStdString();
    EXPECT_EQ(fileBytes(path), before);
    // The same file list proves that no journal, WAL or lock file was left beside the database.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Data, ConnectErrors,
    ::testing::Values(
        ConnectCase{"MissingFile",
                    [](const QDir &dir) { return dir.filePath(QStringLiteral("none.abs")); }, false,
                    "not found"},
        ConnectCase{"TextFile",
                    [](const QDir &dir) {
                        const QString path = dir.filePath(QStringLiteral("notes.abs"));
                        QFile file(path);
                        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                        // 24 bytes repeated 200 times gives 4800 bytes of semicolon text: the file
                        // has content but no SQLite header.
                        file.write(QByteArray("Name;L;a;b\nRed;50;60;40\n").repeated(200));
                        return path;
                    },
                    false, "not a database"},
        ConnectCase{"LockedFile",
                    [](const QDir &dir) {
                        const QString path = dir.filePath(QStringLiteral("locked.abs"));
                        // The error pointer is null here, since failure is caught by the EXPECT.
                        EXPECT_TRUE(createColorDatabase(path, nullptr));
                        return path;
                    },
                    true, "locked"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DataDatabase, PathWithUriCharactersIsOneFileName)
{
    QTemporaryDir dir;
    // "?", "#", "%20" and ";" would be read as query, fragment, escape or separator in a URI. The
    // test requires that they stay part of one literal file name.
    const QString path = dir.filePath(QStringLiteral("a?b#c%20d e;f ä.abs"));
    QString error;
    ASSERT_TRUE(createColorDatabase(path, &error)) << error.toStdString();
    Database db;
    db.setFileName(path);
    ASSERT_TRUE(db.connect()) << db.lastError().toStdString();
    EXPECT_TRUE(db.tableExists(TableName::ColorLib));
    db.disconnect();
    // Exactly one file with the unchanged name remains after disconnect.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("a?b#c%20d e;f ä.abs")});
}

TEST(DataDatabase, ForeignDatabaseIsLeftAsItWas)
{
    // Another program's SQLite file in rollback-journal mode: connecting to it and failing to
    // find our tables must not change a byte of it.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("other.abs");
    {
        // The inner braces end the QSqlDatabase handle before removeDatabase, which needs no
        // handle still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign-maker");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE notes (t TEXT)");
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign-maker");
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    Database db;
    db.setFileName(path);
    // Connecting to a foreign SQLite file succeeds; only opening one of our tables fails.
    ASSERT_TRUE(db.connect()) << db.lastError().toStdString();
    Table table(&db);
    table.setTableName(TableName::ColorLib);
    EXPECT_FALSE(table.open());
    db.disconnect();
    // The unchanged bytes show that neither connect nor the failed open switched journal mode or
    // wrote to the file.
    EXPECT_EQ(fileBytes(path), before);
}

TEST(DataDatabase, ConnectNeverCreatesAFile)
{
    QTemporaryDir dir;
    Database db;
    db.setFileName(dir.filePath(QStringLiteral("new.abs")));
    // The named file does not exist, so connect must fail rather than create an empty database.
    EXPECT_FALSE(db.connect());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

using DataDatabaseNames = EngineTest;

TEST_P(DataDatabaseNames, ListsTablesAndFindsThemWithoutRegardToCase)
{
    // Only the three library tables exist in a fresh colour database from the fixture.
    EXPECT_EQ(colorDb.tableNames(),
              (QStringList{TableName::ColorLib, TableName::Customer, TableName::JobLib}));
    EXPECT_TRUE(colorDb.tableExists(QStringLiteral("joblib")));
    EXPECT_FALSE(colorDb.tableExists(QStringLiteral("JOBLIB2")));
    colorDb.disconnect();
    // After disconnect nothing is listed or found, rather than a cached list.
    EXPECT_TRUE(colorDb.tableNames().isEmpty());
    EXPECT_FALSE(colorDb.tableExists(TableName::JobLib));
}

TEST_P(DataDatabaseNames, DisconnectClosesItsTables)
{
    auto table = openTable(colorDb, TableName::ColorLib);
    colorDb.disconnect();
    // Disconnect deactivates tables that are still open, and the same Table object can be reopened
    // after reconnecting.
    EXPECT_FALSE(table->isActive());
    ASSERT_TRUE(colorDb.connect());
    EXPECT_TRUE(table->open());
}

// Names and values from users or files can never change what a statement does.
TEST_P(DataDatabaseNames, HostileNamesAndValuesStayNamesAndValues)
{
    // The name contains a double quote, which ends a quoted SQL identifier; the value contains a
    // single quote, which ends an SQL string literal.
    const QString hostile = QStringLiteral("Job 1\"; DROP TABLE JOBLIB;--");
    const QString hostileField = QStringLiteral("x\"); DROP TABLE JOBLIB; --");
    const QString hostileValue =
        QStringLiteral("'); DELETE FROM \"") + hostile + QStringLiteral("\"; --");
    Table table(&colorDb);
    table.setTableName(hostile);
    // Creates a table and an index, both named by the hostile string, on a field with a hostile
    // name.
    ASSERT_TRUE(table.create(
        {{QStringLiteral("Name"), FieldType::Text, 60}, {hostileField, FieldType::Text, 60}},
        {{hostile, {hostileField}}}))
        << table.lastError().toStdString();
    ASSERT_TRUE(table.open()) << table.lastError().toStdString();
    appendRow(table, {{QStringLiteral("Name"), hostileValue}, {hostileField, hostile}});
    appendRow(table, {{QStringLiteral("Name"), QStringLiteral("plain")},
                      {hostileField, QStringLiteral("b")}});
    // Under this index rows sort by hostileField: "Job 1…" starts with 'J' (0x4A), which sorts
    // before "b" (0x62), so hostileValue's row comes first.
    ASSERT_TRUE(table.setIndexName(hostile)) << table.lastError().toStdString();
    EXPECT_EQ(column(table, QStringLiteral("Name")),
              (QStringList{hostileValue, QStringLiteral("plain")}));
    ASSERT_TRUE(table.setFilter({{hostileField, FilterTerm::Eq, hostile}}));
    ASSERT_TRUE(table.setFiltered(true));
    EXPECT_EQ(column(table, QStringLiteral("Name")), QStringList{hostileValue});
    EXPECT_TRUE(table.locate(QStringLiteral("Name"), hostileValue));
    // Copies first and then empties the original, so the copy must keep its two rows and its index
    // name independently.
    ASSERT_TRUE(table.copyTo(hostile + QStringLiteral(" copy"))) << table.lastError().toStdString();
    ASSERT_TRUE(table.emptyTable());

    EXPECT_EQ(colorDb.tableNames(),
              (QStringList{TableName::ColorLib, TableName::Customer, hostile,
                           hostile + QStringLiteral(" copy"), TableName::JobLib}));
    Table copy(&colorDb);
    copy.setTableName(hostile + QStringLiteral(" copy"));
    ASSERT_TRUE(copy.open());
    EXPECT_EQ(copy.recordCount(), 2);
    EXPECT_EQ(copy.indexDefs().value(0).name, hostile);
    // JobLib still opens with its JOBID field, so none of the embedded DROP statements ran.
    EXPECT_TRUE(
        openTable(colorDb, TableName::JobLib)->fieldNames().contains(QStringLiteral("JOBID")));
}

TEST_P(DataDatabaseNames, BulkTransactionCommitsOrRollsBackEveryPost)
{
    auto table = openTable(colorDb, TableName::ColorLib);
    ASSERT_TRUE(colorDb.transaction());
    for (int i = 0; i < 100; ++i)
        appendRow(*table, {{QStringLiteral("Name"), QStringLiteral("C%1").arg(i)}});
    // Rolling back must discard all 100 appends; refresh re-reads the count, which is then 0.
    ASSERT_TRUE(colorDb.rollback());
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(table->recordCount(), 0);

    ASSERT_TRUE(colorDb.transaction());
    for (int i = 0; i < 100; ++i)
        appendRow(*table, {{QStringLiteral("Name"), QStringLiteral("C%1").arg(i)}});
    ASSERT_TRUE(colorDb.commit());
    // After commit no transaction remains open, and a refresh shows all 100 rows.
    EXPECT_FALSE(colorDb.inTransaction());
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(table->recordCount(), 100);
}

INSTANTIATE_TEST_SUITE_P(Data, DataDatabaseNames, BothEngines, engineTestName);

} // namespace
