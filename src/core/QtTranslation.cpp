/*
 * Matches the program's language name against Qt's language names. On a match, it makes that
 * language the default locale and installs Qt's own translations for it. At most one translator is
 * kept in a function-local static. Each call removes and deletes the previous one first, so
 * switching languages never stacks translators.
 */
#include "core/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace kzr::core {

std::optional<QLocale> qtLocaleOf(const QString &language)
{
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto candidate = QLocale::Language(l);
        // Leaving English out makes qtLocaleOf return nothing for it, which is what keeps the
        // system locale.
        if (candidate != QLocale::English &&
            QLocale::languageToString(candidate).compare(language, Qt::CaseInsensitive) == 0)
            return QLocale(candidate);
    }
    return std::nullopt;
}

bool useQtTranslation(const QString &language)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const std::optional<QLocale> locale = qtLocaleOf(language);
    // Dates and numbers shown follow the language; English keeps the user's own.
    QLocale::setDefault(locale.value_or(QLocale::system()));
    if (!locale)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(*locale, "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}

} // namespace kzr::core
