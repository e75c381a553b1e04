#pragma once

#include <functional>

class QDateTimeEdit;
class QWidget;

namespace kzr::ui {

// A window's activation handler: `handler` runs each time `window` becomes
// the active window, before the window's own handling of the activation change.
void OnActivation(QWidget *window, std::function<void()> handler);

// Each time `window` is shown it is made to fit the available area of its screen, frame and
// all: shrunk where it is larger, moved where it reaches past an edge.
void KeepOnScreen(QWidget *window);

// A date (and time) edit in the chosen language's short format and month names, the year in full.
void followLocale(QDateTimeEdit *edit);

} // namespace kzr::ui
