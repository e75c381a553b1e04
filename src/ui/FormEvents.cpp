#include "ui/FormEvents.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLocale>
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

void followLocale(QDateTimeEdit *edit)
{
    const QLocale locale;
    edit->setLocale(locale);
    const bool withTime = edit->displayedSections().testAnyFlag(QDateTimeEdit::TimeSections_Mask);
    QString format = withTime ? locale.dateTimeFormat(QLocale::ShortFormat)
                              : locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would be read back in another century.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    edit->setDisplayFormat(format);
}

} // namespace kzr::ui
