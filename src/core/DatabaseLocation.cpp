#include "core/DatabaseLocation.h"

#include <QFileInfo>

bool HasDirectoryPart(const QString &path)
{
    return path.contains('/') || path.contains('\\');
}

DatabaseLocation ResolveDatabaseFile(const QString &configured, const QString &fallback,
                                     const QString &folder)
{
    QString path = QFileInfo(configured).isFile() ? configured : fallback;
    const QString shown = QFileInfo(path).fileName();
    if (!HasDirectoryPart(path))
        path = folder + path;
    return {path, shown};
}
