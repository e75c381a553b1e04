#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>

namespace kzr::device {

// Waits and pauses that keep the user interface and the reception running: they dispatch
// events themselves, sleeping until the next event or the deadline rather than spinning.
// Waits nest. While any of them runs, quit requests (QEvent::Quit to the application) and close
// requests (QEvent::Close) to the objects the close predicate names are not dispatched: each
// one calls the deferred handler and is remembered, and once the outermost wait has ended they
// are carried out, closes first (through the close replay), then the quit
// (QCoreApplication::quit). Every other close (a dialog, a menu, a tooltip) goes through.
class WaitLoop
{
public:
    // Dispatches events until done() holds or timeoutMs have passed; returns done() at the end.
    // A time-out of zero or less returns at once after that one check.
    static bool run(const std::function<bool()> &done, qint64 timeoutMs);
    // Dispatches events for ms milliseconds.
    static void delay(quint32 ms);
    // Runs work as one wait: close and quit requests taken while it runs (work that lets events
    // run between its steps through runPending) are carried out once it ends.
    static void hold(const std::function<void()> &work);
    // Dispatches the events already pending once, without waiting for more.
    static void runPending();

    // Which objects' closes a wait holds back (none without a predicate).
    static void setCloseDeferred(std::function<bool(QObject *target)> deferred);
    // Called whenever a wait takes a close or quit request (the settings window hides itself).
    static void setDeferredHandler(std::function<void()> handler);
    // Carries out a close request taken during a wait, on the object that received it: a
    // QWidget for a close() from code, a QWindow for a request from the window system.
    static void setCloseReplay(std::function<void(QObject *target)> replay);

    // The number of waits running (0 outside any wait).
    static int depth();
};

} // namespace kzr::device
