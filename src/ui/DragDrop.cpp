/*
 * Drag and drop between item views and widgets, where the drag carries only a numeric code that
 * names its source control. DragSource filters a view's viewport and starts the drag after a left
 * press on a row and a move past the drag distance. It hands the code-carrying data either to
 * QDrag or to a runner installed for the whole process. DropTarget filters a widget, asks its
 * accepts callback on every move and again on the drop, and calls drop only when the drop is
 * accepted.
 */
#include "ui/DragDrop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace kzr::ui {

namespace {

// One runner shared by every DragSource; while it is empty, drags go through QDrag.
DragSource::Runner &runner()
{
    static DragSource::Runner current;
    return current;
}

} // namespace

QMimeData *dragMimeData(qint32 code)
{
    auto *data = new QMimeData;
    // The code travels as decimal text under the program's own MIME type.
    data->setData(DragMimeType, QByteArray::number(code));
    return data;
}

qint32 dragCodeOf(const QMimeData *data)
{
    // No data, another format or a non-numeric payload all give None.
    if (data == nullptr || !data->hasFormat(DragMimeType))
        return DragCode::None;
    bool ok = false;
    const qint32 code = data->data(DragMimeType).toInt(&ok);
    return ok ? code : DragCode::None;
}

DragSource::DragSource(QAbstractItemView *view, qint32 code, std::function<void(qint32)> started)
    : QObject(view), m_view(view), m_code(code), m_started(std::move(started))
{
    // Mouse events of an item view reach its viewport, not the view itself.
    view->viewport()->installEventFilter(this);
}

DragSource::Runner DragSource::setRunner(Runner replacement)
{
    // Returns the previous runner, so a caller can put it back afterwards.
    return std::exchange(runner(), std::move(replacement));
}

bool DragSource::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left press on a valid index arms a drag; the position is stored anyway and counts
        // only when armed.
        m_pressed = mouse->button() == Qt::LeftButton &&
                    m_view->indexAt(mouse->position().toPoint()).isValid();
        m_pressAt = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Moves while not armed, or with the left button already up, go on to the view.
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        // The distance is measured from the press point, in Manhattan length, as Qt's drag
        // threshold is.
        if ((mouse->position().toPoint() - m_pressAt).manhattanLength() <
            QApplication::startDragDistance())
            return true; // no drag-selecting while the button is held
        // Disarmed before the drag starts, so later moves do not start a second drag.
        m_pressed = false;
        if (m_started)
            m_started(m_code);
        // The data is handed either to the runner or to the QDrag.
        QMimeData *data = dragMimeData(m_code);
        if (runner()) {
            runner()(m_view, data);
        } else {
            auto *drag = new QDrag(m_view);
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction);
        }
        // The move that starts the drag is consumed so the view does not handle it as well.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

DropTarget::DropTarget(QWidget *widget, Accepts accepts, Drop drop)
    : QObject(widget), m_accepts(std::move(accepts)), m_drop(std::move(drop))
{
    widget->setAcceptDrops(true);
    // The filter sits on the widget itself, where Qt delivers its drag events.
    widget->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        // Qt follows an accepted enter with a move at the same point, where the point decides;
        // an ignored enter would get no moves at all.
        if (auto *enter = static_cast<QDragEnterEvent *>(event);
            dragCodeOf(enter->mimeData()) != DragCode::None)
            enter->acceptProposedAction();
        else
            enter->ignore();
        // Every drag event is consumed here, so the widget's own drag handling never decides.
        return true;
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        const qint32 code = dragCodeOf(move->mimeData());
        // Only our own codes are offered to accepts, with the point under the cursor at this move.
        if (code != DragCode::None && m_accepts(code, move->position().toPoint()))
            move->acceptProposedAction();
        else
            move->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const qint32 code = dragCodeOf(drop->mimeData());
        const QPoint at = drop->position().toPoint();
        // Checked again at the drop point, since accepts may answer differently there than on the
        // last move.
        if (code == DragCode::None || !m_accepts(code, at)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The action is accepted before drop runs, so drop is called only for drops that were
        // accepted.
        m_drop(code, at);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace kzr::ui
