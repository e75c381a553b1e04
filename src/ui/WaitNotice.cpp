/*
 * Builds and drives the cancellable wait window. The constructor starts a session Sequence that
 * lasts as long as this object and parents the window to the active window. All three cancel
 * routes lead to cancel(): the button, Escape through reject, and the close button through
 * closeEvent. cancel() asks the session only once, disables the button and appends the cancelling
 * note. waitFor replaces the text and shows the window only while the session's link is open.
 */
#include "ui/WaitNotice.h"

#include "core/Language.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

using namespace kzr::core;

namespace kzr::ui {

namespace {

// WAITS entries: the button, and what it says once pressed.
constexpr int CancelCaption = 1;
constexpr int CancellingText = 2;

// Escape and the close button cancel the sequence instead of hiding what it waits for.
class NoticeWindow : public QDialog
{
public:
    NoticeWindow(QWidget *parent, std::function<void()> cancel)
        : QDialog(parent), m_cancel(std::move(cancel))
    {}
    void reject() override { m_cancel(); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Ignoring the event keeps the window up; only finish() or destruction removes it.
        event->ignore();
        m_cancel();
    }

private:
    std::function<void()> m_cancel;
};

} // namespace

QString waitText(int entry)
{
    return GetLanguageString(IndexOf("WAITS") + entry);
}

QString windowsDayText(int entry)
{
    return GetLanguageString(IndexOf("WINDOWSDAY") + entry);
}

WaitNotice::WaitNotice(QWidget *owner, kzr::device::InstrumentSession &session)
    : m_session(session), m_sequence(session)
{
    QWidget *above = QApplication::activeWindow();
    // The active window is preferred so the notice stands above a dialog the user is working in.
    m_window = new NoticeWindow(above ? above : owner->window(), [this] { cancel(); });
    m_window->setObjectName("WaitNotice");
    m_window->setWindowTitle(owner->window()->windowTitle());
    m_text = new QLabel(m_window);
    m_text->setObjectName("WaitText");
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    m_cancel = new QPushButton(waitText(CancelCaption), m_window);
    m_cancel->setObjectName("WaitCancel");
    // Without this, Enter could press Cancel.
    m_cancel->setAutoDefault(false);
    QObject::connect(m_cancel, &QPushButton::clicked, m_window, [this] { cancel(); });
    auto *buttons = new QDialogButtonBox(m_window);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

WaitNotice::~WaitNotice()
{
    // The parent window outlives this object, so the window is deleted here explicitly.
    delete m_window;
}

void WaitNotice::waitFor(const QString &text)
{
    // setText replaces any note added by cancel(), so the cancelling line is appended again while
    // a cancel is pending.
    m_text->setText(m_session.cancelRequested() ? text + "\n" + waitText(CancellingText) : text);
    if (!m_window->isVisible() && m_session.link().isOpen())
        m_window->show();
}

void WaitNotice::finish()
{
    m_window->hide();
}

void WaitNotice::cancel()
{
    // A second press, Escape or close does nothing, so the note is never appended twice.
    if (m_session.cancelRequested())
        return;
    m_session.cancel();
    m_cancel->setEnabled(false);
    m_text->setText(m_text->text() + "\n" + waitText(CancellingText));
}

} // namespace kzr::ui
