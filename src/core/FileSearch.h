#pragma once

#include <QList>
#include <QString>

// True when the whole text matches the pattern: "*" any run of characters (also none), "?"
// exactly one character, anything else itself (case-sensitive).
bool Like(const QString &text, const QString &pattern);

struct FoundEntry
{
    QString text;
    int tag; // 0 file, 1 folder
};

// The entries of a folder in the order the file system lists them. The mask and each name are
// compared in lower case; ".", ".." and "STATISTICS" are always skipped.
QList<FoundEntry> FindAllFiles(const QString &root, const QString &mask, bool recurse,
                               bool addFolderNames, bool ignoreMaskAtFolderNames, bool addPathName,
                               bool delExtension);
