#include "core/FileSearch.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

bool likeFrom(QStringView text, QStringView pattern)
{
    while (!pattern.isEmpty()) {
        const QChar p = pattern.front();
        if (p == u'*') {
            pattern = pattern.mid(1);
            for (qsizetype i = 0; i <= text.size(); ++i)
                if (likeFrom(text.mid(i), pattern))
                    return true;
            return false;
        }
        if (text.isEmpty() || (p != u'?' && p != text.front()))
            return false;
        text = text.mid(1);
        pattern = pattern.mid(1);
    }
    return text.isEmpty();
}

void search(QList<FoundEntry> &found, const QString &folder, const QString &mask, bool recurse,
            bool addFolderNames, bool ignoreMaskAtFolderNames, bool addPathName, bool delExtension)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (name == QLatin1String("STATISTICS"))
            continue;
        const bool matches = Like(name.toLower(), mask);
        if (info.isDir()) {
            if (addFolderNames && (ignoreMaskAtFolderNames || matches))
                found.append({addPathName ? folder + name : name, 1});
            if (recurse)
                search(found, folder + name + '/', mask, recurse, addFolderNames,
                       ignoreMaskAtFolderNames, addPathName, delExtension);
        } else if (matches) {
            found.append({addPathName    ? folder + name
                          : delExtension ? name.left(name.size() - 4)
                                         : name,
                          0});
        }
    }
}

} // namespace

bool Like(const QString &text, const QString &pattern)
{
    return likeFrom(text, pattern);
}

QList<FoundEntry> FindAllFiles(const QString &root, const QString &mask, bool recurse,
                               bool addFolderNames, bool ignoreMaskAtFolderNames, bool addPathName,
                               bool delExtension)
{
    QList<FoundEntry> found;
    const QString folder = root.endsWith('/') ? root : root + '/';
    search(found, folder, mask.toLower(), recurse, addFolderNames, ignoreMaskAtFolderNames,
           addPathName, delExtension);
    return found;
}
