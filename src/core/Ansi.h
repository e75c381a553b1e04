#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// 8-bit text is Windows-1252, the code page of the configuration and language files.
QString fromAnsi(QByteArrayView bytes);
// One byte a character: a character outside Windows-1252 (also one beyond the 16-bit range)
// becomes one '?'.
QByteArray toAnsi(const QString &text);

namespace kzr::core {

// The byte-order mark that makes a text file UTF-8 instead of Windows-1252.
inline constexpr QByteArrayView Utf8Bom = "\xEF\xBB\xBF";

// True when Windows-1252 holds every character of text, so toAnsi gives it back unchanged.
bool fitsAnsi(const QString &text);

} // namespace kzr::core
