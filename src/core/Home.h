#pragma once

#include <QString>

// Program folder with a trailing '/'.
extern QString HomeDir;
// Full path of the configuration file.
extern QString cf_inifile;

// The folder set by SetProgramDirectoryOverride, else the executable's folder; with a trailing '/'.
QString ProgramDirectory();
// An empty dir removes the override.
void SetProgramDirectoryOverride(const QString &dir);
