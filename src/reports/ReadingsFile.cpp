/*
 * Turns the readings lines into the file's bytes, each converted by toAnsi and ended by CR LF, and
 * reads a file back into its lines through core::readTextLines, giving nothing when it cannot be
 * opened.
 */
#include "reports/ReadingsFile.h"

#include "core/Ansi.h"
#include "core/Language.h"

#include <QFile>

namespace kzr::reports {

QByteArray readingsFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toAnsi(line) + "\r\n";
    return bytes;
}

std::optional<QStringList> readReadingsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return core::readTextLines(file.readAll());
}

} // namespace kzr::reports
