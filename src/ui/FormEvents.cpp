/*
 * Attaches small behaviours to windows through event filters that are QObject children of the
 * window they watch, so each filter goes when the window goes. OnActivation runs a handler
 * whenever the window becomes active. KeepOnScreen clamps the window, frame included, to its
 * screen's available area each time it is shown. followLocale gives a date edit the default
 * locale's short format with a four-digit year. Both filters return false, so the window still
 * gets every event after the filter has seen it.
 */
#include "ui/FormEvents.h"

#include "ui/DesignScale.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLocale>
#include <QScreen>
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
        // ActivationChange also arrives when the window loses activation; the isActiveWindow test
        // keeps only the gain.
        if (watched == m_window && event->type() == QEvent::ActivationChange &&
            m_window->isActiveWindow())
            m_handler();
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_handler;
};

class ScreenFitFilter : public QObject
{
public:
    explicit ScreenFitFilter(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a top-level widget is fitted; a child widget's Show is ignored.
        if (watched == m_window && event->type() == QEvent::Show && m_window->isWindow())
            fit();
        return false;
    }

private:
    void fit()
    {
        const QScreen *screen = m_window->screen();
        if (!screen)
            return;
        // Before the window system has framed the window, allow for a title bar.
        QSize frameExtra = m_window->frameGeometry().size() - m_window->size();
        // E.g. an 800x600 window that has no frame yet gives a null difference, so
        // WindowFrameAllowance is added to the height only.
        if (frameExtra.isNull())
            frameExtra = QSize(0, WindowFrameAllowance);
        // The rectangle starts at the frame's corner and measures the client size plus the frame's
        // extra, so the fit covers the title bar and borders too.
        const QRect frame(m_window->frameGeometry().topLeft(), m_window->size() + frameExtra);
        const QRect fitted = frameWithin(frame, screen->availableGeometry());
        if (fitted.size() != frame.size())
            m_window->resize(fitted.size() - frameExtra);
        if (fitted.topLeft() != frame.topLeft())
            m_window->move(fitted.topLeft());
    }

    QWidget *m_window;
};

} // namespace

void KeepOnScreen(QWidget *window)
{
    // Each call installs one more filter, so calling twice fits the window twice on every show.
    new ScreenFitFilter(window);
}

void OnActivation(QWidget *window, std::function<void()> handler)
{
    new ActivationFilter(window, std::move(handler));
}

void followLocale(QDateTimeEdit *edit)
{
    // A default-constructed QLocale is the application's default at the time of the call, so the
    // edit is set again after each language change, as SetLanguage does.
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
