#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kzr::reports {

// The first eight bytes of every compound file.
inline const QByteArray CompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The OLE2 compound file that holds an Excel 97-2003 workbook: one stream in a root storage.
// The stream is padded to 4096 bytes, so it never goes to the small-stream area, which readers
// handle less alike.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

// The stream of that name (case-insensitive, as the format compares) in a compound file of any
// origin, or nothing when the file is no compound file, is damaged or has no such stream;
// `damaged` tells the damage apart.
std::optional<QByteArray> compoundStream(const QByteArray &file, const QString &streamName,
                                         bool *damaged = nullptr);

} // namespace kzr::reports
