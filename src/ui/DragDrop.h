#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QAbstractItemView;
class QMimeData;
class QWidget;

namespace kzr::ui {

// Which control a drag comes from. The drag carries its code, so a drop is decided by the drag
// in progress, never by what an earlier press left behind.
namespace DragCode {
constexpr qint32 None = 0;
constexpr qint32 JobList = 1;    // a grid over the working library's JOBLIB
constexpr qint32 ColourList = 2; // a grid over the working library's COLORLIB
constexpr qint32 FirstBook = 3;  // book tables A to D: 3 to 6
constexpr qint32 LastBook = 6;
constexpr qint32 SecondDatabase = 7; // the second colour database's COLORLIB
} // namespace DragCode

inline constexpr char DragMimeType[] = "application/x-kalmirzr-drag";

// A drag's data carrying its code (the caller owns it until a QDrag takes it).
QMimeData *dragMimeData(qint32 code);
// The code a drag carries; DragCode::None for a drag that is not one of ours.
qint32 dragCodeOf(const QMimeData *data);

// Starts drags from an item view: the left button pressed on a row and the mouse then moved
// farther than the platform's drag distance. While the button is held the view does not
// drag-select, so the drag carries the row that was pressed. `started` runs just before the
// drag with its code (the main window keeps it in DragDropSource).
class DragSource : public QObject
{
    Q_OBJECT
public:
    DragSource(QAbstractItemView *view, qint32 code, std::function<void(qint32)> started = {});

    // How a drag is carried out: QDrag::exec by default. Tests install their own, since
    // QDrag::exec runs the platform's drag loop; returns the previous one.
    using Runner = std::function<void(QWidget *source, QMimeData *data)>;
    static Runner setRunner(Runner runner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    qint32 m_code;
    std::function<void(qint32)> m_started;
    QPoint m_pressAt;
    bool m_pressed = false;
};

// Makes a widget a drop target. `accepts` is asked while a drag moves over the widget (the
// cursor shows whether a drop is possible there); `drop` runs on a drop it accepted. Points
// are in the widget's own coordinates (for a view: its viewport's).
class DropTarget : public QObject
{
    Q_OBJECT
public:
    using Accepts = std::function<bool(qint32 code, QPoint at)>;
    using Drop = std::function<void(qint32 code, QPoint at)>;
    DropTarget(QWidget *widget, Accepts accepts, Drop drop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Accepts m_accepts;
    Drop m_drop;
};

} // namespace kzr::ui
