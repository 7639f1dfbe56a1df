/*
 * Switches the application's texts to a locale by swapping the installed Qt translators. apply()
 * picks the language, takes the old translators out, loads and installs the new ones, stores the
 * locale, and only then emits localeChanged() and refreshes the engine, so that both read the new
 * state. The translate() functions go through whatever translators are installed at that moment.
 */
#include "localization.h"

#include "logging/app_log.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QTranslator>

namespace vidora {

Localization::Localization(QObject *parent)
    : Localization(builtInCatalogues(), parent)
{
}

Localization::Localization(const QString &catalogueDirectory, QObject *parent)
    : QObject(parent)
    , catalogueDirectory_(catalogueDirectory)
{
}

Localization::~Localization()
{
    removeTranslators();
}

void Localization::setEngine(QQmlEngine *engine)
{
    engine_ = engine;
}

bool Localization::apply(const QLocale &locale)
{
    const LanguageType language = catalogueLanguage(locale);
    bool complete = true;

    // Qt asks the most recently installed translator first: English goes in first so
    // that it only answers what the current language's catalogue lacks.
    removeTranslators();
    // English stays loaded from one apply() to the next; if its load failed, the pointer is still
    // null and the next call tries again.
    if (!english_)
        english_ = loadCatalogue(fallbackLanguage);
    // Must come after removeTranslators(), which needs the old pointer. For English it stays null,
    // and english_ alone answers.
    current_.reset();
    if (language != fallbackLanguage)
        current_ = loadCatalogue(language);
    for (QTranslator *translator : {english_.get(), current_.get()}) {
        if (translator && !QCoreApplication::installTranslator(translator)) {
            appLog(QStringLiteral("[Localization] cannot install a translator without an application object"), true);
            complete = false;
        }
    }
    // With the German file missing, "de" is still recorded as the language and English answers,
    // but the result is false.
    if (!english_ || (language != fallbackLanguage && !current_))
        complete = false;

    // Both optionals are empty at first, so the first apply() counts as a change. Going from de_DE
    // to de_AT does too, although the texts stay German.
    const bool changed = locale_ != locale || language_ != language;
    locale_ = locale;
    language_ = language;
    appLog(QStringLiteral("[Localization] locale %1, texts in %2").arg(locale.name(), vidora::languageCode(language)));
    if (changed)
        Q_EMIT localeChanged();
    if (engine_)
        engine_->retranslate();
    return complete;
}

QString Localization::languageCode() const
{
    return language_ ? vidora::languageCode(*language_) : QString();
}

QString Localization::localeName() const
{
    return locale_ ? locale_->name() : QString();
}

QString Localization::catalogueFile(LanguageType language, const QString &directory)
{
    return QStringLiteral("%1/vidora_%2.qm").arg(directory, vidora::languageCode(language));
}

std::unique_ptr<QTranslator> Localization::loadCatalogue(LanguageType language) const
{
    auto translator = std::make_unique<QTranslator>();
    const QString file = catalogueFile(language, catalogueDirectory_);
    if (!translator->load(file)) {
        appLog(QStringLiteral("[Localization] cannot load the catalogue %1").arg(file), true);
        return nullptr;
    }
    return translator;
}

void Localization::removeTranslators()
{
    for (QTranslator *translator : {current_.get(), english_.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
}

QString translate(const QString &key)
{
    // Message ids are looked up through the installed translators, newest first; with
    // none answering, qtTrId gives back the id itself.
    return qtTrId(key.toUtf8().constData());
}

QString translate(LanguageIntl key)
{
    return translate(messageKey(key));
}

QString translate(AppToastIntl key)
{
    return translate(messageKey(key));
}

} // namespace vidora
