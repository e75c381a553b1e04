/*
 * Checks WaitLoop. run dispatches events until a condition holds or a timeout passes, delay waits
 * a fixed time while dispatching, waits nest, and depth counts them. hold treats a block of work
 * as one wait, with runPending letting queued events run between steps. During a wait, quit
 * requests and closes of objects chosen by the setCloseDeferred predicate are held back and
 * reported to the deferred handler. After the outermost wait, a held quit is replayed and a close
 * is handed to the replay callback once per target that still exists.
 */
#include "device/WaitLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace kzr::device;

namespace {

class WaitLoopTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The hooks are static and the test lambdas capture locals by reference, so they are reset
        // before those locals go out of scope. A depth above zero would mean a wait was left open.
        WaitLoop::setCloseDeferred({});
        WaitLoop::setDeferredHandler({});
        WaitLoop::setCloseReplay({});
        EXPECT_EQ(WaitLoop::depth(), 0);
    }

    // Runs body inside the application's event loop, as the program does; returns exec()'s
    // result, or -1 when nothing ended the loop.
    static int RunInEventLoop(const std::function<void()> &body)
    {
        QTimer guard;
        guard.setSingleShot(true);
        // The guard ends exec() with -1, so a quit that never arrives fails the test instead of
        // hanging it.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(10000);
        // The body is started from a zero timer so that it runs inside exec(), where a replayed
        // quit can end the loop.
        QTimer::singleShot(0, body);
        return QCoreApplication::exec();
    }
};

// Counts the close and quit events that reach it, and at what depth of waits.
class Receiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return QObject::event(event);
    }
    int closes = 0;
};

class QuitSpy : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Records the wait depth at which each Quit reaches the application object. Returning
        // false lets the event carry on.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            quitDepths.push_back(WaitLoop::depth());
        return false;
    }
    std::vector<int> quitDepths;
};

TEST_F(WaitLoopTest, EndsWhenDone)
{
    bool replied = false;
    QTimer::singleShot(20, [&] { replied = true; });
    EXPECT_TRUE(WaitLoop::run([&] { return replied; }, 10000));
}

TEST_F(WaitLoopTest, EndsOnItsTimeOutAndDispatchesMeanwhile)
{
    int ticks = 0;
    QTimer::singleShot(10, [&] { ++ticks; });
    EXPECT_FALSE(WaitLoop::run([] { return false; }, 100));
    // The timer fires while run waits. run returns false on its timeout because the condition
    // never held.
    EXPECT_EQ(ticks, 1);
    // With nothing at all to dispatch the deadline alone ends it.
    EXPECT_FALSE(WaitLoop::run([] { return false; }, 30));
}

TEST_F(WaitLoopTest, NoTimeLeftChecksOnceAndDispatchesNothing)
{
    for (const qint64 timeout : {qint64(0), qint64(-1), qint64(-5000)}) {
        int checks = 0, ticks = 0;
        QTimer::singleShot(0, [&] { ++ticks; });
        // A timeout of zero or below checks the condition once and processes no events, so the
        // zero timer fires only during the later delay.
        EXPECT_FALSE(WaitLoop::run([&] { return ++checks > 1; }, timeout)) << timeout;
        EXPECT_EQ(checks, 1) << timeout;
        EXPECT_EQ(ticks, 0) << timeout;
        WaitLoop::delay(20);
        EXPECT_EQ(ticks, 1) << timeout;
    }
    EXPECT_TRUE(WaitLoop::run([] { return true; }, 0));
}

TEST_F(WaitLoopTest, DelayDispatchesEvents)
{
    int ticks = 0;
    QTimer::singleShot(0, [&] { ++ticks; });
    QTimer::singleShot(10, [&] { ++ticks; });
    WaitLoop::delay(50);
    EXPECT_EQ(ticks, 2);
}

TEST_F(WaitLoopTest, WaitsNest)
{
    bool innerDone = false, outerDone = false;
    int innerDepth = 0;
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(10, [&] { innerDone = true; });
        EXPECT_TRUE(WaitLoop::run(
            [&] {
                innerDepth = WaitLoop::depth();
                return innerDone;
            },
            10000));
        outerDone = true;
    });
    EXPECT_TRUE(WaitLoop::run([&] { return outerDone; }, 10000));
    // The inner run is started from a timer inside the outer run, so its condition sees a depth of
    // 2.
    EXPECT_EQ(innerDepth, 2);
}

TEST_F(WaitLoopTest, QuitDuringAWaitIsCarriedOutAfterTheOutermostWait)
{
    const struct
    {
        const char *name;
        std::function<void()> request;
    } cases[] = {
        {"quit()", [] { QCoreApplication::quit(); }},
        {"posted Quit event",
         [] {
             QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
         }},
    };
    for (const auto &c : cases) {
        QuitSpy spy;
        QCoreApplication::instance()->installEventFilter(&spy);
        int deferred = 0;
        WaitLoop::setDeferredHandler([&] { ++deferred; });
        bool innerEnded = false;
        const int result = RunInEventLoop([&] {
            QTimer::singleShot(10, [&] {
                QTimer::singleShot(10, c.request);
                WaitLoop::delay(100); // the inner wait takes the request
                EXPECT_EQ(deferred, 1) << c.name;
                EXPECT_TRUE(spy.quitDepths.empty()) << c.name;
                innerEnded = true;
            });
            WaitLoop::run([&] { return innerEnded; }, 5000);
        });
        // Worked trace: the outer run has depth 1 and the timer's delay has depth 2. The quit
        // request arrives in the delay and is deferred once. It is replayed after the outer run
        // ends, at depth 0, where it ends exec() with 0. quit() and a posted Quit event behave the
        // same.
        EXPECT_EQ(result, 0) << c.name; // the replayed quit ended the event loop
        EXPECT_EQ(spy.quitDepths, std::vector<int>{0}) << c.name;
        EXPECT_EQ(deferred, 1) << c.name;
    }
}

TEST_F(WaitLoopTest, CloseDuringAWaitIsReplayedOnItsTarget)
{
    Receiver window;
    auto gone = std::make_unique<Receiver>();
    WaitLoop::setCloseDeferred(
        [&](QObject *target) { return target == &window || target == gone.get(); });
    std::vector<std::pair<QObject *, int>> replayed; // target and depth at the replay
    WaitLoop::setCloseReplay(
        [&](QObject *target) { replayed.emplace_back(target, WaitLoop::depth()); });
    int deferred = 0;
    WaitLoop::setDeferredHandler([&] { ++deferred; });

    QTimer::singleShot(10, [&] {
        QEvent close(QEvent::Close);
        QCoreApplication::sendEvent(&window, &close);
        // The held close is ignored, so a synchronous sender learns the window will not close.
        EXPECT_FALSE(close.isAccepted()); // the sender learns the window stays
        QCoreApplication::postEvent(&window, new QEvent(QEvent::Close));
        QCoreApplication::postEvent(gone.get(), new QEvent(QEvent::Close));
    });
    QTimer::singleShot(30, [&] { gone.reset(); });
    WaitLoop::delay(60);

    EXPECT_EQ(window.closes, 0);
    // One sent and two posted closes make three deferrals. The window is replayed once, at depth
    // 0, even though it was asked twice. gone is destroyed inside the wait, so it gets no replay.
    EXPECT_EQ(deferred, 3);
    // Once per target, after the wait, and not for an object that no longer exists.
    EXPECT_EQ(replayed, (std::vector<std::pair<QObject *, int>>{{&window, 0}}));

    // Outside a wait close requests go through.
    QEvent close(QEvent::Close);
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_EQ(window.closes, 1);
}

TEST_F(WaitLoopTest, OnlyTheNamedObjectsClosesAreHeldBack)
{
    Receiver held, dialog;
    int replays = 0, deferred = 0;
    WaitLoop::setCloseReplay([&](QObject *) { ++replays; });
    WaitLoop::setDeferredHandler([&] { ++deferred; });

    // Without a predicate no close is held back.
    QTimer::singleShot(10, [&] {
        QEvent close(QEvent::Close);
        QCoreApplication::sendEvent(&held, &close);
    });
    WaitLoop::delay(30);
    EXPECT_EQ(held.closes, 1);
    EXPECT_EQ(deferred, 0);

    WaitLoop::setCloseDeferred([&](QObject *target) { return target == &held; });
    QTimer::singleShot(10, [&] {
        for (Receiver *target : {&held, &dialog}) {
            QEvent close(QEvent::Close);
            QCoreApplication::sendEvent(target, &close);
            // Only the object named by the predicate has its close ignored. The dialog accepts its
            // close and receives both the sent and the posted one during the wait.
            EXPECT_EQ(close.isAccepted(), target == &dialog);
        }
        QCoreApplication::postEvent(&dialog, new QEvent(QEvent::Close));
    });
    WaitLoop::delay(30);
    EXPECT_EQ(dialog.closes, 2) << "a dialog's close goes through inside the wait";
    EXPECT_EQ(held.closes, 1) << "held back";
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(replays, 1) << "carried out after the wait";
}

// Work held as one wait lets the pending events run between its steps; a close taken meanwhile
// is carried out once the work has ended.
TEST_F(WaitLoopTest, HeldWorkRunsPendingEventsAndDefersCloses)
{
    Receiver window;
    WaitLoop::setCloseDeferred([&](QObject *target) { return target == &window; });
    int replays = 0;
    WaitLoop::setCloseReplay([&](QObject *) { ++replays; });
    int posted = 0;
    // Inside hold the depth is 1, and runPending runs the queued timer without adding a level.
    WaitLoop::hold([&] {
        EXPECT_EQ(WaitLoop::depth(), 1);
        for (int step = 0; step < 3; ++step) {
            QTimer::singleShot(0, [&] { ++posted; });
            if (step == 1)
                QCoreApplication::postEvent(&window, new QEvent(QEvent::Close));
            WaitLoop::runPending();
            EXPECT_EQ(posted, step + 1) << "the pending timer ran";
            EXPECT_EQ(WaitLoop::depth(), 1);
        }
        EXPECT_EQ(replays, 0) << "held until the work ends";
    });
    // The close posted at step 1 is replayed once, after hold returns. Because the replay callback
    // only counts, the window itself never receives a close.
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(window.closes, 0);
}

} // namespace
