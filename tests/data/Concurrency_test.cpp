#include "DataTestSupport.h"
#include "data/Sql.h"

#include <functional>

using namespace kzr::data;

namespace {

const QString Name = QStringLiteral("Name");

// Two users of one colour database, a file or a server database: "mine" and "theirs", each with
// its own connection, like two workstations.
class DataTwoUsers : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        colorDb.disconnect();
        colorDb.setBusyTimeout(100); // a locked table is reported after this wait
        ASSERT_TRUE(colorDb.connect());
        other.setLocation(colorDb.location());
        other.setBusyTimeout(100);
        ASSERT_TRUE(other.connect());
        mine = openTable(colorDb, TableName::ColorLib);
        appendRow(*mine, {{Name, "Red"}, {"L", 50.0}});
        appendRow(*mine, {{Name, "Green"}, {"L", 60.0}});
        theirs = openTable(other, TableName::ColorLib);
        ASSERT_TRUE(mine->first());
        mine->setErrorHandler(
            [this](Table &, Table::Operation operation, int code, const QString &message) {
                reported.push_back({operation, code});
                EXPECT_FALSE(message.isEmpty());
                return action;
            });
    }

public:
    // The other user changes, deletes or locks Red (named in the table of cases).
    void change()
    {
        ASSERT_TRUE(theirs->locate(Name, "Red"));
        ASSERT_TRUE(theirs->edit());
        ASSERT_TRUE(theirs->field("L").setValue(51.0));
        ASSERT_TRUE(theirs->post());
    }
    void erase()
    {
        ASSERT_TRUE(theirs->refresh());
        ASSERT_TRUE(theirs->locate(Name, "Red"));
        ASSERT_TRUE(theirs->remove());
    }
    void lock() { ASSERT_TRUE(other.transaction()); }

protected:
    // My post of an edit begun before the other user acted.
    bool editThenPost(const std::function<void()> &byOther)
    {
        EXPECT_TRUE(mine->edit());
        EXPECT_TRUE(mine->field("Descr").setValue("mine"));
        byOther();
        return mine->post();
    }

    Database other{QStringLiteral("ZRCOLORDB"), true};
    std::unique_ptr<Table> mine, theirs;
    Table::ErrorAction action = Table::ErrorAction::Fail;
    std::vector<std::pair<Table::Operation, int>> reported;
};

struct ConflictCase
{
    const char *name;
    void (DataTwoUsers::*byOther)();
    Table::Operation operation;
    int code;
};

void PrintTo(const ConflictCase &c, std::ostream *os)
{
    *os << c.name;
}

class Conflicts : public DataTwoUsers,
                  public ::testing::WithParamInterface<std::tuple<Engine, ConflictCase>>
{
protected:
    Engine engine() const override { return std::get<0>(GetParam()); }
};

class TwoUsers : public DataTwoUsers, public ::testing::WithParamInterface<Engine>
{
protected:
    Engine engine() const override { return GetParam(); }
};

TEST_P(Conflicts, ReachTheErrorHandlerWithTheEngineCode)
{
    const ConflictCase &c = std::get<1>(GetParam());
    const auto byOther = [this, &c] { (this->*c.byOther)(); };
    bool done = true;
    switch (c.operation) {
    case Table::Operation::Edit:
        byOther();
        done = mine->edit();
        break;
    case Table::Operation::Post:
        done = editThenPost(byOther);
        break;
    case Table::Operation::Delete:
        byOther();
        done = mine->remove();
        break;
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(reported, (std::vector<std::pair<Table::Operation, int>>{{c.operation, c.code}}));
    EXPECT_FALSE(mine->lastError().isEmpty());
    // Fail keeps the state: an edit that could not be posted is still being edited.
    EXPECT_EQ(mine->state(),
              c.operation == Table::Operation::Post ? Table::State::Edit : Table::State::Browse);
}

const ConflictCase BothEnginesConflicts[] = {
    {"ChangedThenEdit", &DataTwoUsers::change, Table::Operation::Edit, -4},
    {"ChangedThenDelete", &DataTwoUsers::change, Table::Operation::Delete, -5},
    {"DeletedThenEdit", &DataTwoUsers::erase, Table::Operation::Edit, -6},
    {"DeletedThenDelete", &DataTwoUsers::erase, Table::Operation::Delete, -7},
    {"LockedThenPost", &DataTwoUsers::lock, Table::Operation::Post, -13},
    {"LockedThenDelete", &DataTwoUsers::lock, Table::Operation::Delete, -13}};
// On a server the row I edit is locked, so the other user cannot change or delete it meanwhile
// (ServerTwoUsers below); in a file my post finds out.
const ConflictCase FileConflicts[] = {
    {"ChangedThenPost", &DataTwoUsers::change, Table::Operation::Post, -4},
    {"DeletedThenPost", &DataTwoUsers::erase, Table::Operation::Post, -6}};

INSTANTIATE_TEST_SUITE_P(Data, Conflicts,
                         ::testing::Combine(BothEngines, ::testing::ValuesIn(BothEnginesConflicts)),
                         engineCaseName<ConflictCase>);
INSTANTIATE_TEST_SUITE_P(File, Conflicts,
                         ::testing::Combine(::testing::Values(Engine::File),
                                            ::testing::ValuesIn(FileConflicts)),
                         engineCaseName<ConflictCase>);

TEST_P(TwoUsers, ChangesOfTheOtherUserAppearOnRefresh)
{
    ASSERT_TRUE(mine->setRecNo(1));
    change();
    appendRow(*theirs, {{Name, "Blue"}});
    EXPECT_EQ(mine->recordCount(), 2);
    ASSERT_TRUE(mine->refresh());
    EXPECT_EQ(column(*mine, Name), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_EQ(mine->field("L").asDouble(), 60.0); // still on Green
    EXPECT_EQ(mine->text(0, mine->fieldIndex("L")), "51");
}

// A file's case: on a server my edit locks the row, so no other change comes between my edit
// and its post.
TEST_F(DataTwoUsers, AbortCancelsAndTheHandlerMayRefresh)
{
    mine->setErrorHandler([this](Table &table, Table::Operation, int code, const QString &) {
        reported.push_back({Table::Operation::Post, code});
        EXPECT_TRUE(table.refresh()); // as the library window does after -4
        return Table::ErrorAction::Abort;
    });
    EXPECT_FALSE(editThenPost([this] { change(); }));
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(mine->state(), Table::State::Browse);
    EXPECT_EQ(mine->field("L").asDouble(), 51.0);
    EXPECT_TRUE(mine->field("Descr").isNull());
    // Now that the row is read again, the same edit goes through.
    ASSERT_TRUE(mine->edit());
    ASSERT_TRUE(mine->field("Descr").setValue("mine"));
    EXPECT_TRUE(mine->post());
}

TEST_P(TwoUsers, AbortOfAnAppendDropsTheNewRow)
{
    action = Table::ErrorAction::Abort;
    lock();
    ASSERT_TRUE(mine->append());
    ASSERT_TRUE(mine->field(Name).setValue("Blue"));
    EXPECT_FALSE(mine->post());
    EXPECT_EQ(reported, (std::vector<std::pair<Table::Operation, int>>{
                            {Table::Operation::Post, EngineError::TableLocked}}));
    EXPECT_EQ(mine->state(), Table::State::Browse);
    EXPECT_EQ(mine->viewRowCount(), 2);
    ASSERT_TRUE(other.rollback());
    appendRow(*mine, {{Name, "Blue"}});
    EXPECT_EQ(mine->recordCount(), 3);
}

// A file's case, as above.
TEST_F(DataTwoUsers, WithoutHandlerFailKeepsTheEdit)
{
    mine->setErrorHandler(nullptr);
    EXPECT_FALSE(editThenPost([this] { change(); }));
    EXPECT_EQ(mine->state(), Table::State::Edit);
    EXPECT_TRUE(mine->lastError().contains("changed by another user"));
    EXPECT_FALSE(mine->next()); // a move must post first, which fails again
    EXPECT_EQ(mine->recNo(), 0);
}

TEST_P(TwoUsers, ConstraintsFailOnPost)
{
    auto jobs = openTable(colorDb, TableName::JobLib);
    jobs->setErrorHandler([this](Table &, Table::Operation operation, int code, const QString &) {
        reported.push_back({operation, code});
        return Table::ErrorAction::Abort;
    });
    ASSERT_TRUE(jobs->append());
    ASSERT_TRUE(jobs->field("CUSTOMER").setValue("Beta")); // no JOBID
    EXPECT_FALSE(jobs->post());
    appendRow(*jobs, {{"JOBID", "J1"}});
    ASSERT_TRUE(jobs->append());
    ASSERT_TRUE(jobs->field("JOBID").setValue("J1"));
    EXPECT_FALSE(jobs->post());
    const std::pair<Table::Operation, int> constraint{Table::Operation::Post,
                                                      EngineError::ConstraintFailed};
    EXPECT_EQ(reported, (std::vector{constraint, constraint}));
    EXPECT_EQ(jobs->recordCount(), 1);
}

// A single-user database checks only whether the row still exists.
TEST_P(TwoUsers, SingleUserPostOverwritesButNoticesDeletion)
{
    Database single;
    single.setLocation(colorDb.location());
    single.setBusyTimeout(100);
    ASSERT_TRUE(single.connect());
    auto table = openTable(single, TableName::ColorLib);
    ASSERT_TRUE(table->edit());
    ASSERT_TRUE(table->field("L").setValue(40.0));
    change();
    EXPECT_TRUE(table->post());
    ASSERT_TRUE(table->edit());
    erase();
    EXPECT_FALSE(table->post());
    EXPECT_TRUE(table->lastError().contains("deleted"));
}

INSTANTIATE_TEST_SUITE_P(Data, TwoUsers, BothEngines, engineTestName);

// On a server, a row one user edits is locked against the other user's edit and delete until the
// edit is posted or cancelled, or the editing program ends; a file has no row locks.
class ServerTwoUsers : public DataTwoUsers
{
protected:
    Engine engine() const override { return Engine::Server; }
};

TEST_F(ServerTwoUsers, ARowBeingEditedIsRefusedToTheOtherUser)
{
    using Op = Table::Operation;
    ASSERT_TRUE(theirs->locate(Name, "Red"));
    ASSERT_TRUE(theirs->edit());
    ASSERT_TRUE(theirs->field("L").setValue(52.0));
    ASSERT_TRUE(mine->locate(Name, "Red"));
    EXPECT_FALSE(mine->edit());
    EXPECT_FALSE(mine->remove());
    EXPECT_EQ(reported, (std::vector<std::pair<Op, int>>{{Op::Edit, EngineError::RowLocked},
                                                         {Op::Delete, EngineError::RowLocked}}));
    EXPECT_EQ(mine->state(), Table::State::Browse);
    ASSERT_TRUE(mine->locate(Name, "Green")); // another row is free
    ASSERT_TRUE(mine->edit());
    mine->cancel();

    // Posted, the row is free again; my copy of it is then out of date until refreshed.
    ASSERT_TRUE(theirs->post());
    reported.clear();
    ASSERT_TRUE(mine->locate(Name, "Red"));
    EXPECT_FALSE(mine->edit());
    EXPECT_EQ(reported, (std::vector<std::pair<Op, int>>{{Op::Edit, EngineError::ChangedByOther}}));
    ASSERT_TRUE(mine->refresh());
    ASSERT_TRUE(mine->edit());
    ASSERT_TRUE(mine->field("Descr").setValue("mine"));

    // Theirs is refused while I edit; my lock ends with my program.
    ASSERT_TRUE(theirs->refresh());
    ASSERT_TRUE(theirs->locate(Name, "Red"));
    EXPECT_FALSE(theirs->edit());
    EXPECT_TRUE(mine->post());
    ASSERT_TRUE(theirs->refresh());
    ASSERT_TRUE(theirs->edit());
    ASSERT_TRUE(theirs->field("Descr").setValue("theirs"));
    other.disconnect();
    ASSERT_TRUE(mine->edit()) << mine->lastError().toStdString();
    mine->cancel();

    // Nothing lost: what each posted is in the database.
    auto check = openTable(colorDb, TableName::ColorLib);
    ASSERT_TRUE(check->locate(Name, "Red"));
    EXPECT_EQ(check->field("L").asDouble(), 52.0);
    EXPECT_EQ(check->field("Descr").asString(), "mine");
    EXPECT_EQ(column(*check, Name), (QStringList{"Red", "Green"}));
}

// Row identities are never given out twice, in tables this engine makes and in tables an earlier
// build made without a key of their own (rebuilt with one when first written).
class RowIdentity : public DataTest, public ::testing::WithParamInterface<std::tuple<Engine, bool>>
{
protected:
    Engine engine() const override { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        DataTest::SetUp();
        colorDb.disconnect();
        colorDb.setBusyTimeout(100);
        ASSERT_TRUE(colorDb.connect());
        other.setLocation(colorDb.location());
        other.setBusyTimeout(100);
        ASSERT_TRUE(other.connect());
        if (oldStyle()) {
            QSqlQuery query(colorDb.connection());
            for (const char *statement :
                 {"CREATE TABLE \"OLDLIB\" (\"Name\" VARCHAR(20), \"L\" DOUBLE, \"Descr\" TEXT)",
                  "CREATE INDEX \"OLDLIB:NAME\" ON \"OLDLIB\" (\"Name\")",
                  "INSERT INTO \"OLDLIB\" VALUES ('Red', 50, NULL), ('Green', 60, NULL)"})
                ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        mine = openTable(colorDb, tableName());
        if (!oldStyle()) {
            appendRow(*mine, {{Name, "Red"}, {"L", 50.0}});
            appendRow(*mine, {{Name, "Green"}, {"L", 60.0}});
        }
        theirs = openTable(other, tableName());
        mine->setErrorHandler(
            [this](Table &, Table::Operation operation, int code, const QString &) {
                reported.push_back({operation, code});
                return Table::ErrorAction::Abort;
            });
    }

    bool oldStyle() const { return std::get<1>(GetParam()); }
    QString tableName() const { return oldStyle() ? "OLDLIB" : TableName::ColorLib; }

    // The row numbers of the table as the file holds them, in their order.
    QList<qint64> rowNumbers()
    {
        QSqlQuery query(colorDb.connection());
        EXPECT_TRUE(
            query.exec("SELECT rowid FROM " + sql::quoted(tableName()) + " ORDER BY rowid"));
        QList<qint64> numbers;
        while (query.next())
            numbers << query.value(0).toLongLong();
        return numbers;
    }

    Database other{QStringLiteral("ZRCOLORDB"), true};
    std::unique_ptr<Table> mine, theirs;
    std::vector<std::pair<Table::Operation, int>> reported;
};

// The other user deletes the newest row and appends one with the same values: my stale edit and
// delete of the old row are refused as "deleted" and leave the new row alone.
TEST_P(RowIdentity, ARowAddedAgainIsAnotherRow)
{
    ASSERT_TRUE(mine->setRecNo(1)); // Green, the newest row
    ASSERT_TRUE(theirs->locate(Name, "Green"));
    ASSERT_TRUE(theirs->remove());
    appendRow(*theirs, {{Name, "Green"}, {"L", 60.0}});

    EXPECT_FALSE(mine->edit());
    EXPECT_FALSE(mine->remove());
    EXPECT_EQ(reported, (std::vector<std::pair<Table::Operation, int>>{
                            {Table::Operation::Edit, EngineError::DeletedByOther},
                            {Table::Operation::Delete, EngineError::DeletedBeforeDelete}}));
    ASSERT_TRUE(theirs->refresh());
    EXPECT_EQ(column(*theirs, Name), (QStringList{"Red", "Green"}));
    EXPECT_EQ(rowNumbers(), (QList<qint64>{1, 3}));

    // Emptied, the table still gives out new numbers.
    ASSERT_TRUE(theirs->emptyTable());
    appendRow(*theirs, {{Name, "Blue"}});
    EXPECT_EQ(rowNumbers(), QList<qint64>{4});
}

// An earlier build's table keeps its fields, index, rows and their numbers when it gets its key,
// and a user who had it open before can go on working with it.
TEST_P(RowIdentity, TableOfAnEarlierBuildKeepsEverything)
{
    appendRow(*mine, {{Name, "Blue"}, {"L", 70.0}});
    EXPECT_EQ(rowNumbers(), (QList<qint64>{1, 2, 3}));
    for (Database *db : {&colorDb, &other}) {
        auto reopened = openTable(*db, tableName());
        EXPECT_EQ(reopened->fieldNames().first(), Name);
        EXPECT_FALSE(reopened->fieldNames().contains("rowid", Qt::CaseInsensitive));
        EXPECT_EQ(column(*reopened, Name), (QStringList{"Red", "Green", "Blue"}));
    }
    ASSERT_TRUE(theirs->locate(Name, "Red"));
    ASSERT_TRUE(theirs->edit());
    ASSERT_TRUE(theirs->field("L").setValue(51.0));
    EXPECT_TRUE(theirs->post()) << theirs->lastError().toStdString();
    if (oldStyle()) {
        auto indexed = std::make_unique<Table>(&colorDb);
        indexed->setTableName(tableName());
        ASSERT_TRUE(indexed->setIndexName("NAME"));
        ASSERT_TRUE(indexed->open()) << indexed->lastError().toStdString();
        EXPECT_EQ(column(*indexed, Name), (QStringList{"Blue", "Green", "Red"}));
    }
    EXPECT_TRUE(reported.empty());
}

using RowKey = EngineTest;

TEST_P(RowKey, IsNoFieldName)
{
    Table table(&colorDb);
    table.setTableName("KEYED");
    EXPECT_FALSE(table.create({{"Name", FieldType::Text, 20}, {"RowID", FieldType::Integer}}));
    EXPECT_TRUE(table.lastError().contains("RowID"));
    EXPECT_FALSE(table.exists());
}

std::string rowIdentityName(const ::testing::TestParamInfo<std::tuple<Engine, bool>> &info)
{
    return std::string(engineName(std::get<0>(info.param))) +
           (std::get<1>(info.param) ? "_TableOfAnEarlierBuild" : "_NewTable");
}

// Only files were ever written by builds without a row key.
INSTANTIATE_TEST_SUITE_P(Data, RowIdentity,
                         ::testing::Combine(BothEngines, ::testing::Values(false)),
                         rowIdentityName);
INSTANTIATE_TEST_SUITE_P(File, RowIdentity,
                         ::testing::Combine(::testing::Values(Engine::File),
                                            ::testing::Values(true)),
                         rowIdentityName);
INSTANTIATE_TEST_SUITE_P(Data, RowKey, BothEngines, engineTestName);

} // namespace
