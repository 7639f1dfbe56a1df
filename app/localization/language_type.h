#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QLocale;

namespace vidora {

// The languages the application knows, each named by its language code. ko and ru are
// kept for later; they have no catalogue and resolve to English.
enum class LanguageType { zh, en, ja, it, fr, de, es, ko, ru };

// The language code of a value, which is its name: "zh", "en", "ja", ...
QString languageCode(LanguageType language);
// The value whose code is exactly `code` ("de"), if any.
std::optional<LanguageType> languageFromCode(QStringView code);

// The languages that have a catalogue, in this order: zh, en, ja, de, it, fr, es.
const QList<LanguageType> &supportedLanguages();
bool isSupported(LanguageType language);

// The language whose texts stand in for a missing text and for unsupported languages.
inline constexpr LanguageType fallbackLanguage = LanguageType::en;

// The catalogue that serves `locale`: the one of its language when that language is
// supported (whatever its country or script: zh_TW and zh_Hans_CN read Chinese),
// English otherwise. QLocale has already replaced deprecated codes by their current
// ones when the locale was built from a name ("iw" -> "he", "in" -> "id", "mo" -> "ro").
LanguageType catalogueLanguage(const QLocale &locale);

} // namespace vidora
