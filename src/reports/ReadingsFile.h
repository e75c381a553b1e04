#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// "MATCHREADINGS.txt" of the program folder: the matching grid's raw readings, one line per data
// row from row 1, each the ADC line of that row as it was received (an empty line for a row
// without a reading); Windows-1252, lines ended by CR LF.
namespace kzr::reports {

inline constexpr char ReadingsFileName[] = "MATCHREADINGS.txt";

QByteArray readingsFileBytes(const QStringList &lines);
// The file's lines; nothing when it cannot be read.
std::optional<QStringList> readReadingsFile(const QString &path);

} // namespace kzr::reports
