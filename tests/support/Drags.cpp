/*
 * Lets tests drive drags without the platform's drag loop. RecordedDrags swaps DragSource's runner
 * for one that records each drag's code and source widget, and puts the previous runner back when
 * it is destroyed. dragFrom makes a view start a drag with a press and a move. dropOn sends a
 * target the events of a drop: enter, then move, then drop or leave.
 */
#include "Drags.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

using namespace kzr::ui;

RecordedDrags::RecordedDrags()
{
    // The runner owns the mime data it is given, so it deletes the data after reading its code.
    m_previous = DragSource::setRunner([this](QWidget *source, QMimeData *data) {
        codes.append(dragCodeOf(data));
        lastSource = source;
        delete data;
    });
}

RecordedDrags::~RecordedDrags()
{
    DragSource::setRunner(m_previous);
}

void dragFrom(QAbstractItemView *view, QPoint at)
{
    QWidget *viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // Two pixels past the start distance, to the right, so the move surely counts as a drag. For
    // example, a distance of 10 moves 12 pixels.
    const QPoint away = at + QPoint(QApplication::startDragDistance() + 2, 0);
    // The move carries the left button as held, so the view sees a press followed by a move, which
    // starts a drag.
    QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
}

bool dropOn(QWidget *target, qint32 code, QPoint at, bool drop)
{
    QMimeData *data = dragMimeData(code);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    bool accepted = false;
    if (enter.isAccepted()) {
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        accepted = move.isAccepted();
    }
    // Each enter ends with either a drop or a leave, so the target never stays inside an
    // unfinished drag.
    if (accepted && drop) {
        QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropEvent);
    } else {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
    // The events only borrow the mime data; it is freed here after the last of them.
    delete data;
    return accepted;
}
