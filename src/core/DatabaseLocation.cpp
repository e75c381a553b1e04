#include "core/DatabaseLocation.h"

#include <QFileInfo>

namespace kzr::core {

bool hasDirectoryPart(const QString &path)
{
    return path.contains('/') || path.contains('\\');
}

DatabaseLocation resolveDatabaseFile(const QString &configured, const QString &fallback,
                                     const QString &folder)
{
    QString path = QFileInfo(configured).isFile() ? configured : fallback;
    const QString shown = QFileInfo(path).fileName();
    if (!hasDirectoryPart(path))
        path = folder + path;
    return {path, shown};
}

} // namespace kzr::core
