#pragma once

#include "localization/language_type.h"

#include <QLocale>
#include <QString>

#include <ostream>

// Printers that let GoogleTest show readable values in failure messages. Texts are
// escaped so that line feeds and no-break spaces show.
inline void PrintTo(const QString &text, std::ostream *os)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QChar(0x00a0), QLatin1String("\\u00a0"));
    *os << '"' << escaped.toStdString() << '"';
}

inline void PrintTo(const QLocale &locale, std::ostream *os)
{
    *os << locale.name().toStdString();
}

namespace vidora {
inline void PrintTo(LanguageType language, std::ostream *os)
{
    *os << languageCode(language).toStdString();
}
} // namespace vidora
