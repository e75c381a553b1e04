#include "core/FileSearch.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// Greedy matching that, on a mismatch, lets only the most recent '*' take one more character:
// a later '*' can match anything an earlier one could, so earlier stars never need revisiting.
// At most text size x pattern size steps, whatever the number of stars.
bool likeFrom(QStringView text, QStringView pattern)
{
    qsizetype t = 0, p = 0;
    qsizetype star = -1, starText = 0; // pattern position after the last '*', and its text start
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = ++p;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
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
