/*
 * Finds database files and makes new ones. resolveDatabaseFile takes the configured file when it
 * exists, else the fallback, and puts the folder in front of a bare name. copyEmptyDatabase copies
 * a template to a new file, never over an existing one.
 */
#include "core/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kzr::core {

bool hasDirectoryPart(const QString &path)
{
    return path.contains('/') || path.contains('\\');
}

DatabaseLocation resolveDatabaseFile(const QString &configured, const QString &fallback,
                                     const QString &folder)
{
    // Example: configured missing, fallback "X.abs" and folder "/h/" give path "/h/X.abs" and
    // shown name "X.abs".
    QString path = QFileInfo(configured).isFile() ? configured : fallback;
    const QString shown = QFileInfo(path).fileName();
    if (!hasDirectoryPart(path))
        path = folder + path;
    return {path, shown};
}

QString copyEmptyDatabase(const QString &templateFile, const QString &target)
{
    // This check comes first, so an existing database is never replaced.
    if (QFileInfo::exists(target))
        return QDir::toNativeSeparators(target) + " already exists.";
    if (!QFileInfo::exists(templateFile))
        return "the empty database " + QDir::toNativeSeparators(templateFile) + " is missing.";
    QFile source(templateFile);
    if (!source.copy(target))
        return QDir::toNativeSeparators(target) + ": " + source.errorString();
    return {};
}

} // namespace kzr::core
