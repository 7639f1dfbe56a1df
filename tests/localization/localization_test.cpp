/*
 * Checks how long a Localization's texts last, the order in which a lookup falls back, and how QML
 * follows a change of locale. The free function translate takes no service as an argument, so its
 * answer depends on the Localization alive at that moment and the locale last applied to it. Each
 * test therefore creates its own object and lets it go at the end of its scope. Some tests use the
 * default catalogues, others a fixture set whose known gaps bring out the fallbacks.
 */
#include "printers.h"

#include "localization/localization.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace vidora;

namespace {

const QString cancelKey = QStringLiteral("LanguageIntl.cancel");
const QString confirmKey = QStringLiteral("LanguageIntl.confirm");
// Must stay absent from the catalogues, since the tests expect it back unchanged.
const QString unknownKey = QStringLiteral("LanguageIntl.noSuchMessage");

TEST(LocalizationTest, WithoutALocaleEveryKeyReadsAsItself)
{
    // Also fails if a test run earlier in the same process left its catalogues installed.
    EXPECT_EQ(translate(cancelKey), cancelKey);
    {
        Localization localization;
        EXPECT_TRUE(localization.languageCode().isEmpty());
        ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("de_DE"))));
        EXPECT_EQ(translate(cancelKey), QStringLiteral("Abbrechen"));
    }
    // A destroyed service takes its catalogues with it.
    EXPECT_EQ(translate(cancelKey), cancelKey);
}

// Fixture catalogues: German has "cancel" only, English has "cancel" and "confirm".
TEST(LocalizationTest, LookupReadsTheLanguageThenEnglishThenTheKey)
{
    Localization localization(QStringLiteral(VIDORA_FIXTURE_CATALOGUES));
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("de_CH"))));
    EXPECT_EQ(translate(cancelKey), QStringLiteral("Abbrechen"));
    EXPECT_EQ(translate(confirmKey), QStringLiteral("Confirm"));
    EXPECT_EQ(translate(unknownKey), unknownKey);

    // The same object moves from German to a language without support, so no German text may
    // linger from the first call.
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("pt_BR"))));
    EXPECT_EQ(localization.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(translate(cancelKey), QStringLiteral("Cancel"));
}

TEST(LocalizationTest, AMissingCatalogueIsReportedAndEnglishStandsIn)
{
    Localization localization(QStringLiteral(VIDORA_FIXTURE_CATALOGUES));
    // French is supported but has no file here, so apply fails and the language still reads "fr".
    // Brazilian Portuguese above is unsupported instead: it succeeds and reports "en".
    EXPECT_FALSE(localization.apply(QLocale(QStringLiteral("fr_FR"))));
    EXPECT_EQ(localization.languageCode(), QStringLiteral("fr"));
    EXPECT_EQ(translate(cancelKey), QStringLiteral("Cancel"));
    EXPECT_EQ(translate(unknownKey), unknownKey);
}

TEST(LocalizationTest, ApplyingALocaleAgainRedrawsQmlTexts)
{
    // Declared before the service that is given its address, so it is destroyed after it.
    QQmlEngine engine;
    Localization localization;
    localization.setEngine(&engine);
    // The context property does not take ownership, and it must exist before the component is
    // created for the "language" binding to resolve.
    engine.rootContext()->setContextProperty(QStringLiteral("localization"), &localization);
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("en_GB"))));

    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string name: "confirm"
            property string literal: qsTrId("LanguageIntl.cancel")
            property string composed: qsTrId("LanguageIntl." + name)
            property string language: localization.languageCode
            property string unknown: qsTrId("LanguageIntl.noSuchMessage")
        })",
                      QUrl(QStringLiteral("qrc:/test/Texts.qml")));
    std::unique_ptr<QObject> texts(component.create());
    ASSERT_TRUE(texts) << component.errorString().toStdString();
    EXPECT_EQ(texts->property("literal").toString(), QStringLiteral("Cancel"));
    EXPECT_EQ(texts->property("composed").toString(), QStringLiteral("Confirm"));

    // Created after the first apply, so it counts only the switch to German.
    QSignalSpy changed(&localization, &Localization::localeChanged);
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("de_AT"))));
    // The object is not created again: its existing bindings must be evaluated anew, although
    // qsTrId itself has no change signal for them to follow.
    EXPECT_EQ(texts->property("literal").toString(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(texts->property("composed").toString(), QStringLiteral("Bestätigen"));
    EXPECT_EQ(texts->property("language").toString(), QStringLiteral("de"));
    EXPECT_EQ(texts->property("unknown").toString(), QStringLiteral("LanguageIntl.noSuchMessage"));
    EXPECT_EQ(changed.count(), 1);
    // The locale name keeps the country, while the language code above is narrowed to "de".
    EXPECT_EQ(localization.localeName(), QStringLiteral("de_AT"));

    // The same locale again changes nothing observable but still succeeds.
    ASSERT_TRUE(localization.apply(QLocale(QStringLiteral("de_AT"))));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(texts->property("literal").toString(), QStringLiteral("Abbrechen"));
}

} // namespace
