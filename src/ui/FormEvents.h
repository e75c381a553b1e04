#pragma once

#include <functional>

class QWidget;

namespace kzr::ui {

// A window's activation handler: `handler` runs each time `window` becomes
// the active window, before the window's own handling of the activation change.
void OnActivation(QWidget *window, std::function<void()> handler);

// Each time `window` is shown it is made to fit the available area of its screen, frame and
// all: shrunk where it is larger, moved where it reaches past an edge.
void KeepOnScreen(QWidget *window);

} // namespace kzr::ui
