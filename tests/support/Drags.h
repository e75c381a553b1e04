#pragma once

#include "ui/DragDrop.h"

#include <QList>
#include <QPoint>

class QAbstractItemView;
class QWidget;

// While it lives, drags started by the windows are recorded instead of running the platform's
// drag loop.
class RecordedDrags
{
public:
    RecordedDrags();
    ~RecordedDrags();
    QList<qint32> codes;
    QWidget *lastSource = nullptr;

private:
    kzr::ui::DragSource::Runner m_previous;
};

// Presses the left button on the viewport of a view at `at` and moves it past the drag distance.
void dragFrom(QAbstractItemView *view, QPoint at);
// A drag with this code entering `target` and moving to `at` (target coordinates; for a view pass
// its viewport); drops it there when `drop` is set and the move was accepted. Returns whether the
// target accepted the drag at that point.
bool dropOn(QWidget *target, qint32 code, QPoint at, bool drop = true);
