#include "ui/ServerWait.h"

#include "core/Language.h"
#include "data/Database.h"
#include "device/WaitLoop.h"
#include "ui/Prompt.h"
#include "ui/WaitNotice.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

using namespace kzr::core;
using kzr::device::WaitLoop;

namespace kzr::ui {

namespace {

// Most statements answer at once; the prompt shows only when one does not.
constexpr int PromptDelayMs = 500;
constexpr int WaitsCancelCaption = 1; // WAITS: "Cancel"

// Drops the user's input to every window but the prompt (once there is one), so nothing new
// starts on a database that is still busy.
class InputHold : public QObject
{
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    void allow(const QWidget *prompt) { m_prompt = prompt; }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            return !forPrompt(target);
        default:
            return false;
        }
    }

private:
    bool forPrompt(const QObject *target) const
    {
        if (!m_prompt)
            return false;
        if (const auto *widget = qobject_cast<const QWidget *>(target))
            return widget == m_prompt || m_prompt->isAncestorOf(widget);
        return target == m_prompt->windowHandle();
    }

    const QWidget *m_prompt = nullptr;
};

} // namespace

QString serverWaitText(int entry)
{
    return GetLanguageString(IndexOf("SERVERWAIT") + entry);
}

void waitForServer(const QString &server, const std::function<bool()> &finished,
                   const std::function<void()> &giveUp)
{
    WaitLoop::hold([&] {
        InputHold hold;
        if (WaitLoop::run(finished, PromptDelayMs))
            return;
        QMessageBox prompt(QMessageBox::Information, MessageTitle,
                           serverWaitText(ServerWaitText::Waiting).arg(server),
                           QMessageBox::NoButton, QApplication::activeWindow());
        prompt.setObjectName("ServerWait");
        prompt.setWindowModality(Qt::ApplicationModal);
        QPushButton *cancel =
            prompt.addButton(waitText(WaitsCancelCaption), QMessageBox::RejectRole);
        cancel->setObjectName("ServerWaitCancel");
        prompt.setEscapeButton(cancel);
        hold.allow(&prompt);
        // Cancel, Escape and the close button end the dialog; it comes back, saying that the
        // connection is given up, until the step has ended.
        QObject::connect(&prompt, &QDialog::finished, &prompt, [&] {
            if (finished())
                return;
            giveUp();
            prompt.setText(serverWaitText(ServerWaitText::GivingUp).arg(server));
            cancel->setEnabled(false);
            prompt.show();
        });
        prompt.show();
        while (!WaitLoop::run(finished, 1000)) {
        }
    });
}

void installServerWait()
{
    data::Database::setServerWait(waitForServer);
}

void removeServerWait()
{
    data::Database::setServerWait({});
}

} // namespace kzr::ui
