/*
 * Finds the build's version record in a program file's raw bytes and returns it as a dotted
 * string. GetVersionInfos maps the file, or reads it whole when it is empty or cannot be mapped.
 * It then tries each occurrence of the marker in turn and hands the bytes after it to
 * ParseVersion. The first occurrence that parses wins, so a marker followed by other bytes is
 * skipped.
 */
#include "core/FileVersion.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringList>
#include <charconv>
#include <optional>

namespace {

// Four decimal parts of 0..65535 separated by points and ended by a NUL.
std::optional<QString> ParseVersion(QByteArrayView data)
{
    const char *p = data.begin();
    const char *const end = data.end();
    QStringList parts;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        unsigned value = 0;
        // from_chars into an unsigned value takes no sign and no spaces; "1x" stops at 'x', which
        // then fails the '.' or NUL check, and "007" is printed back as "7".
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || value > 65535)
            return std::nullopt;
        parts.append(QString::number(value));
        p = next;
    }
    if (p == end || *p != '\0')
        return std::nullopt;
    return parts.join(u'.');
}

} // namespace

QString GetVersionInfos(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    QByteArray contents;
    QByteArrayView data;
    if (uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        data = QByteArrayView(mapped, file.size());
    } else {
        contents = file.readAll();
        data = contents;
    }
    // Joined at run time so that this library's own bytes never hold the marker.
    const QByteArray marker = QByteArray("KZR_FILE") + "VERSION=";
    for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1)) {
        if (const std::optional<QString> version = ParseVersion(data.sliced(at + marker.size())))
            return *version;
    }
    return QStringLiteral("?");
}
