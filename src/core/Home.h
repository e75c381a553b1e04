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

// The shared files of an installed program (share/kalmirzr-connect beside the executable's bin/),
// or an empty string when the executable sits in a program folder of its own, as the build lays
// it out.
QString installedDataDirectory();
// The working folder of an installed program: kalmirzr-connect in the user's data folder.
QString userWorkingDirectory();

// Copies the program's language files and maker's logo from one program folder into another
// (always, so that an update brings its texts), and the report logo and texts when missing. A file
// the source does not have is no error.
bool copyProgramFiles(const QString &from, const QString &to, QString *error);

// Makes `folder` a working folder from the installed files in `shared`: the program's files, the
// database templates renewed, and working databases copied from them when missing.
bool makeWorkingFolder(const QString &shared, const QString &folder, QString *error);

// Chooses the program folder: `home` when given (--home or KALMIRZR_HOME), else the user's working
// folder when the program is installed (made on the first start), else the executable's folder.
// False, with the reason, when the working folder could not be made.
bool chooseProgramDirectory(const QString &home, QString *error);

} // namespace kzr::core
