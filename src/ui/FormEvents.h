#pragma once

#include <QEvent>
#include <QWidget>

// The windows' activation handlers run when a window becomes the active one.
inline bool IsActivation(const QWidget *window, const QEvent *event)
{
    return event->type() == QEvent::ActivationChange && window->isActiveWindow();
}
