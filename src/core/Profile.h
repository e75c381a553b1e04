#pragma once

#include <QString>

// The Windows private-profile functions for the configuration file. Sections and keys are
// compared without regard to case; the first matching section, and the first matching key in it,
// count. Nothing is cached: every call reads the file again.
//
// The file is 8-bit (Windows-1252) text, or UTF-8 when it starts with a byte-order mark. Writing
// a value that Windows-1252 cannot hold turns the whole file into UTF-8 with that mark, so every
// value reads back as it was written; a file that never needs it keeps its bytes.

// Returns def when the file, section or key is missing; at most bufferSize - 1 characters.
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                int bufferSize, const QString &file);
// The leading decimal integer of the value (0 when there is none); def when it is missing or empty.
int GetPrivateProfileInt(const QString &section, const QString &key, int def, const QString &file);
// Creates the file and section as needed; every other line of the file is kept as it stands.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file);

namespace kzr::core {

// WritePrivateProfileString that tells why it failed: empty on success, else the reason.
QString writeProfileString(const QString &section, const QString &key, const QString &value,
                           const QString &file);

} // namespace kzr::core
