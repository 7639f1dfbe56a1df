/*
 * Checks which locale the application works with: a stored language comes first, and the system
 * locale is used when none is stored. The fixture points the settings at a fresh temporary
 * directory before a test body writes or reads a preference. Each table case then takes one locale
 * through three steps: the choice made by appLocale, the catalogue language derived from it, and
 * the text shown once a Localization has applied it. The last test makes the store unreadable and
 * expects the same outcome as having no preference.
 */
#include "printers.h"

#include "localization/app_locale.h"
#include "localization/localization.h"
#include "platform/preference_store.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace vidora;

namespace {

// The preference store lives in a temporary directory for each test.
class PreferenceSandbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        // QSettings works out its default directories once per process, so the variable alone
        // would not move the store for a later test. setPath affects only QSettings objects
        // created after it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome.path());
    }

    static void storeLanguage(const QString &code)
    {
        QSettings settings;
        settings.setValue(QLatin1String(PreferenceKeys::appLanguage), code);
        // setValue only changes memory; a failed write shows in status() after the sync.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QTemporaryDir configHome;
};

struct LocaleCase {
    const char *name;
    // A null QString is not the same as nothing: it is still written to the store and counts as a
    // preference.
    std::optional<QString> stored; // nothing: no language preference
    const char *systemLocale;
    const char *textsIn;           // language code of the texts shown
    const char *cancel;            // "LanguageIntl.cancel" in that language
};

void PrintTo(const LocaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppLocaleTest : public PreferenceSandbox, public ::testing::WithParamInterface<LocaleCase>
{
};

TEST_P(AppLocaleTest, StoredLanguageFirstThenTheSystemLocale)
{
    const LocaleCase &c = GetParam();
    if (c.stored)
        storeLanguage(*c.stored);
    const QLocale system(QString::fromLatin1(c.systemLocale));

    // The system locale comes in through a callable, so the result does not depend on the machine
    // running the test.
    const QLocale locale = appLocale([&] { return system; });

    // Without a preference the whole locale must survive, country included: de_AT stays de_AT here
    // and narrows to "de" only in the next check.
    if (!c.stored) {
        EXPECT_EQ(locale, system) << "expected the system locale as reported, got " << locale.name().toStdString();
    }
    EXPECT_EQ(languageCode(catalogueLanguage(locale)), QString::fromLatin1(c.textsIn));

    Localization localization;
    ASSERT_TRUE(localization.apply(locale));
    EXPECT_EQ(localization.languageCode(), QString::fromLatin1(c.textsIn));
    EXPECT_EQ(translate(LanguageIntl::cancel), QString::fromUtf8(c.cancel));
}

// A stored code without a catalogue reads English and does not fall back to the system: "ko" on a
// de_DE system gives "Cancel", not "Abbrechen". The code must also match exactly, so "zh_CN" reads
// English even on a Chinese system.
INSTANTIATE_TEST_SUITE_P(
    Rules, AppLocaleTest,
    ::testing::Values(
        LocaleCase{"StoredSpanishWhateverTheSystem", QStringLiteral("es"), "de_DE", "es", "Cancelar"},
        LocaleCase{"StoredChinese", QStringLiteral("zh"), "en_US", "zh", "取消"},
        LocaleCase{"StoredKoreanReadsEnglishNotTheSystem", QStringLiteral("ko"), "de_DE", "en", "Cancel"},
        LocaleCase{"StoredRussianReadsEnglish", QStringLiteral("ru"), "ru_RU", "en", "Cancel"},
        LocaleCase{"StoredEnglish", QStringLiteral("en"), "ja_JP", "en", "Cancel"},
        LocaleCase{"StoredWithCountryIsNoStoredLanguage", QStringLiteral("zh_CN"), "zh_CN", "en", "Cancel"},
        LocaleCase{"StoredEmptyReadsEnglish", QString(), "fr_FR", "en", "Cancel"},
        LocaleCase{"SystemGermanAustria", std::nullopt, "de_AT", "de", "Abbrechen"},
        LocaleCase{"SystemTraditionalChineseReadsSimplified", std::nullopt, "zh_TW", "zh", "取消"},
        LocaleCase{"SystemChineseWithScript", std::nullopt, "zh_Hans_CN", "zh", "取消"},
        LocaleCase{"SystemJapanese", std::nullopt, "ja_JP", "ja", "キャンセル"},
        LocaleCase{"SystemItalianSwitzerland", std::nullopt, "it_CH", "it", "Annulla"},
        LocaleCase{"SystemFrenchCanada", std::nullopt, "fr_CA", "fr", "Annuler"},
        LocaleCase{"SystemKoreanReadsEnglish", std::nullopt, "ko_KR", "en", "Cancel"},
        LocaleCase{"SystemRussianReadsEnglish", std::nullopt, "ru_RU", "en", "Cancel"},
        LocaleCase{"SystemPortugueseBrazilReadsEnglish", std::nullopt, "pt_BR", "en", "Cancel"}),
    [](const ::testing::TestParamInfo<LocaleCase> &param) { return std::string(param.param.name); });

using AppLocaleStoreTest = PreferenceSandbox;

TEST_F(AppLocaleStoreTest, AnUnreadableStoreFollowsTheSystem)
{
    // A directory where the store's file belongs: the store is never read from it.
    ASSERT_TRUE(QDir().mkpath(QSettings().fileName()));
    // Confirms that the directory really blocks the file; otherwise the checks below would pass
    // merely because nothing was stored.
    ASSERT_TRUE(PreferenceStore::open(PreferenceStore::Reporting::quiet)->inMemory());

    const QLocale system(QStringLiteral("it_IT"));
    EXPECT_EQ(storedAppLanguage(), std::nullopt);
    EXPECT_EQ(appLocale([&] { return system; }), system);
}

} // namespace
