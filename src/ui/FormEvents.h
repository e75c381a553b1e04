#pragma once

#include <functional>

class QWidget;

namespace kzr::ui {

// A window's activation handler: `handler` runs each time `window` becomes
// the active window, before the window's own handling of the activation change.
void OnActivation(QWidget *window, std::function<void()> handler);

} // namespace kzr::ui
