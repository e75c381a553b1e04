/*
 * Checks that qtLocaleOf turns a language file name into a Qt locale. German matches whatever its
 * capitalisation, and French and Spanish also map. English, an unknown word, an empty name and the
 * native spelling give no locale.
 */
#include "core/QtTranslation.h"

#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

TEST(QtTranslation, LanguageFileNamesMapToQtLocales)
{
    const struct
    {
        const char *language;
        std::optional<QLocale::Language> locale;
    } cases[] = {
        {"German", QLocale::German}, {"german", QLocale::German},
        {"French", QLocale::French}, {"Spanish", QLocale::Spanish},
        {"English", std::nullopt},   {"Klingonisch", std::nullopt},
        {"", std::nullopt},          {"Deutsch", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QLocale> locale = qtLocaleOf(c.language);
        // ASSERT ends the test at the first mismatch, so the dereference below runs only when both
        // sides hold a locale.
        ASSERT_EQ(locale.has_value(), c.locale.has_value()) << c.language;
        if (locale) {
            EXPECT_EQ(locale->language(), *c.locale) << c.language;
        }
    }
}

} // namespace
