#include "app_locale.h"

#include "logging/app_log.h"
#include "platform/preference_store.h"

#include <array>

namespace vidora {

namespace {

// The stored codes that select a language of their own; every other stored text reads English.
constexpr std::array<std::pair<QStringView, QLocale::Language>, 6> storableLanguages{{
    {u"zh", QLocale::Chinese},
    {u"ja", QLocale::Japanese},
    {u"de", QLocale::German},
    {u"it", QLocale::Italian},
    {u"fr", QLocale::French},
    {u"es", QLocale::Spanish},
}};

} // namespace

QLocale resolveAppLocale(const std::optional<QString> &storedLanguage, const QLocale &systemLocale)
{
    if (!storedLanguage)
        return systemLocale;
    for (const auto &[code, language] : storableLanguages) {
        if (*storedLanguage == code)
            return QLocale(language);
    }
    return QLocale(QLocale::English);
}

std::optional<QString> storedAppLanguage()
{
    // A store that cannot be read answers nothing stored: the system language holds.
    const QString key = QLatin1String(PreferenceKeys::appLanguage);
    const auto store = PreferenceStore::open();
    if (!store->contains(key))
        return std::nullopt;
    return store->stringValue(key);
}

QLocale appLocale(const SystemLocaleSource &systemLocale)
{
    return resolveAppLocale(storedAppLanguage(), systemLocale ? systemLocale() : QLocale::system());
}

} // namespace vidora
