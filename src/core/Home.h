#pragma once

#include <QString>

// Program folder with a trailing '/'.
extern QString HomeDir;
// Full path of the configuration file.
extern QString cf_inifile;

namespace kzr::core {

// The folder set by setProgramDirectoryOverride, else the executable's folder; with a trailing '/'.
QString programDirectory();
// An empty dir removes the override.
void setProgramDirectoryOverride(const QString &dir);

} // namespace kzr::core
