#pragma once

#include <QString>

namespace kzr::device {
class InstrumentSession;
}

// Creates the instrument session and the program's ten windows in their fixed order; they
// live until DestroyWindows. Lines the instrument sends on its own are routed to the windows
// from here.
void CreateWindows();
void DestroyWindows();

namespace kzr::ui {

// The program's one instrument session, between CreateWindows and DestroyWindows.
kzr::device::InstrumentSession &session();

// Makes `language` the current language: loads its file, applies it to the settings window,
// remembers it in the configuration and applies it to the other windows in their fixed order.
void switchLanguage(const QString &language);

} // namespace kzr::ui
