#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace vidora {

// Where the system locale comes from: the platform in the application, a fixed locale
// in tests.
using SystemLocaleSource = std::function<QLocale()>;

// The locale the application starts in, from the stored language preference (if any)
// and the system locale:
// - nothing stored: the system locale exactly as given (language and country);
// - "zh", "ja", "de", "it", "fr" or "es" stored (exact text): that language;
// - any other stored text ("en", "ko", "ru", "zh_CN", the empty text, ...): English.
// A language given without a country gets QLocale's likely country ("de" -> de_DE);
// only the language decides the texts.
QLocale resolveAppLocale(const std::optional<QString> &storedLanguage, const QLocale &systemLocale);

// The language stored under "SpKeys.app_language", if the preference is present. An
// unreadable preference store is logged and counts as nothing stored.
std::optional<QString> storedAppLanguage();

// resolveAppLocale() over the stored preference and `systemLocale`.
QLocale appLocale(const SystemLocaleSource &systemLocale = &QLocale::system);

} // namespace vidora
