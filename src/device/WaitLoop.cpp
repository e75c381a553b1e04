/*
 * Runs nested local event loops and, while any is active, holds back the application's quit events
 * and chosen close events through a filter on the application. One process-wide Requests record
 * carries the nesting depth, the held requests and three callbacks set from outside. Each Nesting
 * raises the depth; the outermost installs the filter and, when destroyed, removes it, replays
 * held closes on objects still alive, then quits if a quit was taken.
 */
#include "device/WaitLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <utility>

namespace kzr::device {

namespace {

struct Requests
{
    int depth = 0;
    bool quit = false;
    // Guarded pointers, so an object destroyed while its close was held is skipped at replay.
    QList<QPointer<QObject>> closes;
    std::function<bool(QObject *)> closeDeferred;
    std::function<void()> deferredHandler;
    std::function<void(QObject *)> closeReplay;
};

Requests &State()
{
    static Requests requests;
    return requests;
}

// Takes quit requests and the closes of the named objects while a wait runs, for later.
class RequestFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Requests &state = State();
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
            state.quit = true;
        else if (event->type() != QEvent::Close || !state.closeDeferred ||
                 !state.closeDeferred(watched))
            return false;
        else if (!state.closes.contains(watched))
            state.closes.append(watched);
        // Ignored, so that QWidget::close() and the window system learn the window stays open.
        event->ignore();
        if (state.deferredHandler)
            state.deferredHandler();
        return true;
    }
};

// Counts the running waits; the outermost one filters the requests and, as it ends, replays them.
class Nesting
{
public:
    Nesting()
    {
        if (State().depth++ == 0) {
            m_filter = std::make_unique<RequestFilter>();
            QCoreApplication::instance()->installEventFilter(m_filter.get());
        }
    }
    ~Nesting()
    {
        Requests &state = State();
        --state.depth;
        if (!m_filter)
            return;
        // The filter goes before the replay, so the replayed closes and the quit pass through
        // instead of being taken again.
        m_filter.reset();
        // Swapped out first, so a wait started by a replay records into a fresh list.
        const QList<QPointer<QObject>> closes = std::exchange(state.closes, {});
        for (const QPointer<QObject> &target : closes) {
            if (target && state.closeReplay)
                state.closeReplay(target);
        }
        if (std::exchange(state.quit, false))
            QCoreApplication::quit();
    }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    std::unique_ptr<RequestFilter> m_filter;
};

} // namespace

bool WaitLoop::run(const std::function<bool()> &done, qint64 timeoutMs)
{
    const Nesting nesting;
    QElapsedTimer clock;
    clock.start();
    // Wakes the loop at the deadline when nothing else comes; re-armed should it fire early.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    qint64 elapsed = 0;
    while (elapsed < timeoutMs && !done()) {
        // Started with the time remaining whenever it is not running, e.g. 300 ms when 1700 of
        // 2000 have passed.
        if (!deadline.isActive())
            deadline.start(std::chrono::milliseconds(timeoutMs - elapsed));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        elapsed = clock.elapsed();
    }
    return done();
}

void WaitLoop::delay(quint32 ms)
{
    run([] { return false; }, ms);
}

void WaitLoop::hold(const std::function<void()> &work)
{
    const Nesting nesting;
    work();
}

void WaitLoop::runPending()
{
    const Nesting nesting;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitLoop::setCloseDeferred(std::function<bool(QObject *)> deferred)
{
    State().closeDeferred = std::move(deferred);
}

void WaitLoop::setDeferredHandler(std::function<void()> handler)
{
    State().deferredHandler = std::move(handler);
}

void WaitLoop::setCloseReplay(std::function<void(QObject *)> replay)
{
    State().closeReplay = std::move(replay);
}

int WaitLoop::depth()
{
    return State().depth;
}

} // namespace kzr::device
