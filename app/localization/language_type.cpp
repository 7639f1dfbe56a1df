/*
 * Maps languages to codes and back through one table, and picks the catalogue for a locale: its
 * language becomes a code, the code a value, and a value without a catalogue gives way to English.
 */
#include "language_type.h"

#include <QLocale>

#include <array>
#include <utility>

namespace vidora {

namespace {

constexpr std::array<std::pair<LanguageType, QStringView>, 9> codes{{
    {LanguageType::zh, u"zh"},
    {LanguageType::en, u"en"},
    {LanguageType::ja, u"ja"},
    {LanguageType::it, u"it"},
    {LanguageType::fr, u"fr"},
    {LanguageType::de, u"de"},
    {LanguageType::es, u"es"},
    {LanguageType::ko, u"ko"},
    {LanguageType::ru, u"ru"},
}};

} // namespace

QString languageCode(LanguageType language)
{
    for (const auto &[value, code] : codes) {
        if (value == language)
            return code.toString();
    }
    // Reached only by a value with no row in the table.
    return {};
}

std::optional<LanguageType> languageFromCode(QStringView code)
{
    for (const auto &[value, name] : codes) {
        if (name == code)
            return value;
    }
    return std::nullopt;
}

const QList<LanguageType> &supportedLanguages()
{
    static const QList<LanguageType> languages{LanguageType::zh, LanguageType::en, LanguageType::ja,
                                               LanguageType::de, LanguageType::it, LanguageType::fr,
                                               LanguageType::es};
    return languages;
}

bool isSupported(LanguageType language)
{
    return supportedLanguages().contains(language);
}

LanguageType catalogueLanguage(const QLocale &locale)
{
    // zh_TW gives "zh" and keeps it; "ko" is in the table but fails isSupported(), and "he" has no
    // row, so both end in English.
    const auto language = languageFromCode(QLocale::languageToCode(locale.language()));
    if (language && isSupported(*language))
        return *language;
    return fallbackLanguage;
}

} // namespace vidora
