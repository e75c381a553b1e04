#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace kzr::core {

// Writes a file through a temporary beside it that replaces the file only once the new content
// is completely written, so a failed write never leaves a half-written file behind.
// Returns an empty string on success, else the reason (the system's error text).
QString saveFile(const QString &path, const std::function<bool(QIODevice &out)> &write);
QString saveFile(const QString &path, const QByteArray &bytes);

// The path itself when nothing is there, else the first free one of "<base>_2.<suffix>",
// "<base>_3.<suffix>", … beside it, so that a document written there replaces none.
QString unusedPath(const QString &path);

// The message for a failed save: names the file and the reason.
QString saveFailedMessage(const QString &path, const QString &reason);

} // namespace kzr::core
