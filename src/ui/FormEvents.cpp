#include "ui/FormEvents.h"

#include <QEvent>
#include <QWidget>

namespace kzr::ui {

namespace {

// Lives as a child of the window it watches.
class ActivationFilter : public QObject
{
public:
    ActivationFilter(QWidget *window, std::function<void()> handler)
        : QObject(window), m_window(window), m_handler(std::move(handler))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::ActivationChange &&
            m_window->isActiveWindow())
            m_handler();
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_handler;
};

} // namespace

void OnActivation(QWidget *window, std::function<void()> handler)
{
    new ActivationFilter(window, std::move(handler));
}

} // namespace kzr::ui
