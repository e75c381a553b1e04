#pragma once

#include "device/Session.h"

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace kzr::ui {

// A sequence of exchanges with the instrument that the user can cancel, for as long as this
// object lives: a small window says what the sequence is waiting for and offers Cancel (also
// Escape and the window's close button). Cancel asks the session to stop between exchanges; the
// sequence itself decides when and says how far it got.
class WaitNotice
{
public:
    // The window stays above `owner`'s window (or the window the user is working in).
    WaitNotice(QWidget *owner, kzr::device::InstrumentSession &session);
    ~WaitNotice();
    WaitNotice(const WaitNotice &) = delete;
    WaitNotice &operator=(const WaitNotice &) = delete;

    // What the sequence waits for now; shows the window while the port is open (nothing is
    // awaited on a closed one).
    void waitFor(const QString &text);
    // Hides the window once nothing is awaited any more, before the outcome is told.
    void finish();

private:
    void cancel();

    kzr::device::InstrumentSession &m_session;
    kzr::device::InstrumentSession::Sequence m_sequence;
    QDialog *m_window;
    QLabel *m_text;
    QPushButton *m_cancel;
};

// A text of the WAITS section of the language file.
QString waitText(int entry);
// A text of the WINDOWSDAY section: later waits and the instrument's messages.
QString windowsDayText(int entry);

} // namespace kzr::ui
