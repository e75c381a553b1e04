#pragma once

#include <QString>

namespace kzr::core {

// Where a database file configured by name or path is found at start.
struct DatabaseLocation
{
    QString path;      // the file to open
    QString shownName; // the file-name part shown in a status bar
};

// True when the path names a folder, with either kind of separator.
bool hasDirectoryPart(const QString &path);

// `configured` is taken as it stands (absolute, or relative to the working directory); when no
// such file exists, `fallback` is used. A result without a directory part is looked up in
// `folder`. The shown name is taken before that lookup.
DatabaseLocation resolveDatabaseFile(const QString &configured, const QString &fallback,
                                     const QString &folder);

// Copies an empty database to a new file; never replaces one. Empty on success, else why not.
QString copyEmptyDatabase(const QString &templateFile, const QString &target);

} // namespace kzr::core
