#include "DataTestSupport.h"
#include "data/ColourCopy.h"
#include "data/ServerLocation.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using kzr::test::PostgresServer;

// The colour library on the test run's server, and that server restarted, stopped and stalled
// under it. Whatever a test does, the server runs again afterwards.
class ServerFaults : public DataTest
{
protected:
    Engine engine() const override { return Engine::Server; }

    void TearDown() override
    {
        Database::setServerWait({});
        server().resume();
        server().startAgain();
        EXPECT_TRUE(server().isRunning()) << server().error().toStdString();
    }

    static PostgresServer &server() { return PostgresServer::instance(); }

    // The row of the named colour as a new user reads it.
    QString descriptionOf(const QString &name)
    {
        Database other;
        other.setServer(*colorDb.server());
        EXPECT_TRUE(other.connect()) << other.lastError().toStdString();
        auto table = openTable(other, TableName::ColorLib);
        return table->locate("Name", name) ? table->field("Descr").asString() : QString();
    }

    static bool describe(Table &table, const QString &text)
    {
        return table.edit() && table.field("Descr").setString(text) && table.post();
    }
};

// A restart ends every session. The next step opens the connection again by itself, whether the
// restart came while browsing or between an edit and its post.
TEST_F(ServerFaults, RestartIsOutlivedByTheNextStep)
{
    auto table = colors({"Red", "Blue"});
    ASSERT_TRUE(server().shutDown() && server().startAgain()) << server().error().toStdString();
    ASSERT_TRUE(table->locate("Name", "Red"));
    EXPECT_TRUE(describe(*table, "after a restart")) << table->lastError().toStdString();

    ASSERT_TRUE(table->locate("Name", "Blue"));
    ASSERT_TRUE(table->edit());
    ASSERT_TRUE(table->field("Descr").setString("edited across a restart"));
    ASSERT_TRUE(server().shutDown() && server().startAgain()) << server().error().toStdString();
    EXPECT_TRUE(table->post()) << table->lastError().toStdString();
    EXPECT_EQ(colorDb.fault(), Database::Fault::None);

    EXPECT_EQ(descriptionOf("Red"), "after a restart");
    EXPECT_EQ(descriptionOf("Blue"), "edited across a restart");
}

// With the server down every step fails with words and says the connection was lost; the rows
// shown stay, a copy writes nothing and says so. Once the server is back, the same table works
// without opening the database again.
TEST_F(ServerFaults, StoppedServerIsToldAndTheTableWorksWhenItIsBack)
{
    auto table = colors({"Red", "Blue"});
    std::vector<std::pair<int, QString>> reported;
    table->setErrorHandler([&](Table &, Table::Operation, int code, const QString &message) {
        reported.push_back({code, message});
        return Table::ErrorAction::Abort;
    });
    ASSERT_TRUE(server().shutDown());

    EXPECT_FALSE(table->refresh());
    EXPECT_EQ(colorDb.fault(), Database::Fault::ConnectionLost);
    EXPECT_FALSE(table->lastError().isEmpty());
    EXPECT_EQ(column(*table, "Name"), (QStringList{"Red", "Blue"}));

    EXPECT_FALSE(table->edit());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0].second.isEmpty());
    EXPECT_EQ(colorDb.fault(), Database::Fault::ConnectionLost);

    const CopyOutcome copy = appendNewColours(
        *table, 2, [](int i) { return QVariant(QStringLiteral("New %1").arg(i)); },
        [](Table &t, int i) { return t.field("Descr").setString(QString::number(i)); });
    EXPECT_FALSE(copy.ok());
    EXPECT_FALSE(copy.error.isEmpty());
    EXPECT_EQ(copy.fault, Database::Fault::ConnectionLost) << copy.error.toStdString();
    EXPECT_EQ(copy.copied, 0);

    ASSERT_TRUE(server().startAgain()) << server().error().toStdString();
    EXPECT_TRUE(table->refresh()) << table->lastError().toStdString();
    ASSERT_TRUE(table->locate("Name", "Blue"));
    EXPECT_TRUE(describe(*table, "back")) << table->lastError().toStdString();
    EXPECT_EQ(descriptionOf("Blue"), "back");
    EXPECT_EQ(descriptionOf("New 0"), "");
}

// A server that stops answering (its processes stopped, the network still acknowledging) ends
// the step at the time-out with words; after it continues, the next step works.
TEST_F(ServerFaults, StalledServerIsGivenUpAtTheTimeout)
{
    ServerLocation shortWait = *colorDb.server();
    shortWait.timeout = MinServerTimeout;
    Database db(QStringLiteral("ZRCOLORDB"), true);
    db.setServer(shortWait);
    ASSERT_TRUE(db.connect()) << db.lastError().toStdString();
    colors({"Red"});
    auto table = openTable(db, TableName::ColorLib);

    ASSERT_TRUE(server().pause());
    EXPECT_FALSE(table->refresh());
    EXPECT_EQ(db.fault(), Database::Fault::NoAnswer);
    EXPECT_FALSE(table->lastError().isEmpty());
    EXPECT_EQ(column(*table, "Name"), QStringList{"Red"});
    ASSERT_TRUE(server().resume());

    EXPECT_TRUE(table->refresh()) << table->lastError().toStdString();
    EXPECT_TRUE(describe(*table, "after the stall")) << table->lastError().toStdString();
    EXPECT_EQ(descriptionOf("Red"), "after the stall");
}

// As in a program with windows: a statement on a stalled server waits while events are
// dispatched. A timer keeps firing, the prompt comes, another step on the same database is
// refused at once, and Cancel ends the wait well before the time-out with the unanswered
// fault. After the server continues, the next steps work, still through the waiting worker.
TEST_F(ServerFaults, StalledServerKeepsEventsRunningUntilTheWaitIsGivenUp)
{
    auto table = colors({"Red"});
    auto other = openTable(colorDb, TableName::ColorLib);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    QStringList seen;
    int ticksAtPrompt = -1, ticksAtEnd = -1;
    QString refusal;
    QObject context;
    Database::setServerWait([&](const QString &shown, const std::function<bool()> &finished,
                                const std::function<void()> &giveUp) {
        if (seen.isEmpty()) {
            seen << "prompt for " + shown;
            ticksAtPrompt = ticks;
            // The user presses Cancel after a while; before that a reading arrives that wants
            // the same database.
            QTimer::singleShot(50, &context, [&] {
                seen << (other->refresh() ? "other step ran" : "other step refused");
                refusal = other->lastError();
                // The waiting table's rows and cursor stay the waiting step's.
                seen << (table->locate("Name", "Red") ? "cursor moved" : "cursor kept");
                seen << "cancel";
                giveUp();
            });
        }
        while (!finished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (ticksAtEnd < 0)
            ticksAtEnd = ticks;
    });

    ASSERT_TRUE(server().pause());
    EXPECT_FALSE(table->refresh());
    seen << "step returned";
    EXPECT_EQ(seen, (QStringList{"prompt for " + colorDb.shownName(), "other step refused",
                                 "cursor kept", "cancel", "step returned"}));
    EXPECT_GT(ticksAtEnd, ticksAtPrompt) << "the timer fired during the wait";
    EXPECT_TRUE(refusal.contains(colorDb.shownName())) << refusal.toStdString();
    EXPECT_EQ(colorDb.fault(), Database::Fault::NoAnswer);
    EXPECT_FALSE(table->lastError().isEmpty());
    EXPECT_EQ(column(*table, "Name"), QStringList{"Red"});
    EXPECT_EQ(column(*other, "Name"), QStringList{"Red"});

    ASSERT_TRUE(server().resume());
    EXPECT_TRUE(table->refresh()) << table->lastError().toStdString();
    EXPECT_TRUE(describe(*table, "after giving up")) << table->lastError().toStdString();
    EXPECT_TRUE(other->refresh()) << other->lastError().toStdString();
    EXPECT_EQ(descriptionOf("Red"), "after giving up");
}

} // namespace
