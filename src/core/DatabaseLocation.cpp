#include "DatabaseLocation.h"

#include <QFileInfo>

DatabaseLocation ResolveDatabaseFile(const QString &configured, const QString &fallback,
                                     const QString &folder)
{
    QString path = QFileInfo(configured).isFile() ? configured : fallback;
    const QString shown = QFileInfo(path).fileName();
    if (!path.contains('/') && !path.contains('\\'))
        path = folder + path;
    return {path, shown};
}
