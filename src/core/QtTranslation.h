#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace kzr::core {

// Qt's own texts (the buttons of message boxes, file dialogs) in the program's language, from
// the translations Qt installs beside itself.

// The locale of a language file's name, which is the language's English name ("German" -> de),
// without regard to case; none for English, Qt's own language, and for a name Qt does not know.
std::optional<QLocale> qtLocaleOf(const QString &language);

// Makes Qt's texts follow `language`, replacing the translation installed before. False when
// Qt has no translation for it, so its texts stay English.
bool useQtTranslation(const QString &language);

} // namespace kzr::core
