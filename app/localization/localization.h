#pragma once

#include "platform/service_instance.h"

#include "language_type.h"
#include "message_keys.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QTranslator;

namespace vidora {

// Applies a locale to the application: installs the catalogue translators so that every
// lookup (translate() in C++, qsTrId() in QML) reads the locale's language first, then
// English, then falls back to the key itself, and has the QML engine re-evaluate its
// bindings so the screens redraw in the new language.
//
// QML reads texts with qsTrId(), with a literal key or a composed one
// (qsTrId("LanguageIntl." + name)); the engine's retranslate() refreshes those bindings,
// but not bindings that fetch a text from a C++ call. C++ that keeps a translated text
// in a property of its own re-reads it on localeChanged().
//
// One instance serves the process; it needs a QCoreApplication and removes its
// translators when destroyed. Its properties are what QML reads beside qsTrId().
class Localization : public QObject
{
    Q_OBJECT
    // Code of the catalogue language chosen for the applied locale ("de"; "en" for an
    // unsupported language); empty before a locale is applied.
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
    // Name of the applied locale ("de_AT", "zh_TW"); empty before a locale is applied.
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)

public:
    // Where the compiled catalogues are embedded.
    static QString builtInCatalogues() { return QStringLiteral(":/i18n"); }

    explicit Localization(QObject *parent = nullptr);
    // Reads the catalogues vidora_<code>.qm from `catalogueDirectory` instead.
    explicit Localization(const QString &catalogueDirectory, QObject *parent = nullptr);
    ~Localization() override;

    // The instance QML reads, set by the application's services.
    static Localization *instance() { return ServiceInstance<Localization>::get(); }
    static void setInstance(Localization *localization) { ServiceInstance<Localization>::set(localization); }
    static Localization *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<Localization>::forQml(); }

    // The engine whose bindings are refreshed when a locale is applied; may be null.
    void setEngine(QQmlEngine *engine);

    // Makes `locale` current. Applying again (the same or another locale) installs the
    // translators anew and refreshes the engine's bindings. Returns false, after logging,
    // when a catalogue could not be loaded; lookups then fall back as far as they can.
    bool apply(const QLocale &locale);

    // The applied locale, if any.
    std::optional<QLocale> locale() const { return locale_; }
    // The catalogue language chosen for the applied locale; nothing before one is applied.
    std::optional<LanguageType> language() const { return language_; }

    QString languageCode() const;
    QString localeName() const;

    // The path of a language's compiled catalogue (":/i18n/vidora_de.qm").
    static QString catalogueFile(LanguageType language, const QString &directory = builtInCatalogues());

Q_SIGNALS:
    // The applied locale or the language of the texts changed.
    void localeChanged();

private:
    std::unique_ptr<QTranslator> loadCatalogue(LanguageType language) const;
    void removeTranslators();

    QString catalogueDirectory_;
    QPointer<QQmlEngine> engine_;
    std::unique_ptr<QTranslator> english_;
    std::unique_ptr<QTranslator> current_;
    std::optional<QLocale> locale_;
    std::optional<LanguageType> language_;
};

// The text of a message key ("LanguageIntl.cancel") for the current locale: that
// language's text, else the English text, else the key itself (also when no locale has
// been applied yet). Never fails.
QString translate(const QString &key);
QString translate(LanguageIntl key);
QString translate(AppToastIntl key);

} // namespace vidora
