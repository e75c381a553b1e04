/*
 * An entry is the line that lies entry lines after the GERMAN line.
 */
#include "core/LanguageTexts.h"

#include "core/Language.h"

namespace kzr::core {

QString languageText(LanguageText entry)
{
    return GetLanguageString(IndexOf(QStringLiteral("GERMAN")) + int(entry));
}

} // namespace kzr::core
