#include "printers.h"

#include "localization/localization.h"

#include <QTranslator>

#include <gtest/gtest.h>

using namespace vidora;

namespace {

class CatalogueTest : public ::testing::TestWithParam<LanguageType>
{
};

// Each language's own catalogue holds every key, so no text of a supported language is
// quietly replaced by English or by the key; the lookup then gives exactly that text.
TEST_P(CatalogueTest, EveryKeyHasATextOfItsOwn)
{
    const LanguageType language = GetParam();
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(Localization::catalogueFile(language)));
    Localization localization;
    ASSERT_TRUE(localization.apply(QLocale(languageCode(language))));

    const QStringList keys = allMessageKeys();
    ASSERT_FALSE(keys.isEmpty());
    for (const QString &key : keys) {
        const QString own = catalogue.translate(nullptr, key.toUtf8().constData());
        EXPECT_FALSE(own.isEmpty()) << key.toStdString() << " has no text";
        EXPECT_NE(own, key);
        EXPECT_EQ(translate(key), own) << key.toStdString();
    }
    EXPECT_EQ(translate(LanguageIntl::confirmDeleteText).split(QLatin1Char('\n')).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(SupportedLanguages, CatalogueTest, ::testing::ValuesIn(supportedLanguages()),
                         [](const ::testing::TestParamInfo<LanguageType> &param) {
                             return languageCode(param.param).toStdString();
                         });

// Texts whose exact characters matter: no-break spaces, line feeds, leading spaces, and
// texts that two keys share.
struct ExactText {
    const char *locale;
    QString key;
    const char *text;
};

void PrintTo(const ExactText &c, std::ostream *os)
{
    *os << c.locale << ' ' << c.key.toStdString();
}

class ExactTextTest : public ::testing::TestWithParam<ExactText>
{
};

TEST_P(ExactTextTest, ReadsExactly)
{
    const ExactText &c = GetParam();
    Localization localization;
    ASSERT_TRUE(localization.apply(QLocale(QString::fromLatin1(c.locale))));
    EXPECT_EQ(translate(c.key), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExactTextTest,
    ::testing::Values(
        ExactText{"fr_FR", messageKey(LanguageIntl::confirmDeleteText),
                  "Êtes-vous sûr de vouloir supprimer les fichiers sélectionnés\u00a0?\n"
                  "Cette action est irréversible\u00a0!"},
        ExactText{"fr_FR", messageKey(LanguageIntl::pleaseInsertDevice), "Veuillez d'abord insérer l'appareil\u00a0!"},
        ExactText{"fr_FR", messageKey(LanguageIntl::recordingInProgress),
                  "Enregistrement en cours, veuillez d'abord arrêter\u00a0!"},
        ExactText{"zh_CN", messageKey(AppToastIntl::sure), "确认"},
        ExactText{"zh_CN", messageKey(AppToastIntl::confirm), "确认"},
        ExactText{"en_US", messageKey(LanguageIntl::confirmDeleteText),
                  "Are you sure you want to delete the selected files?\nDeletion cannot be undone!"},
        ExactText{"de_DE", messageKey(LanguageIntl::countPhotos), " Foto(s)"},
        ExactText{"ja_JP", messageKey(LanguageIntl::countVideos), "ビデオ"},
        ExactText{"en_US", messageKey(LanguageIntl::photoLib), "Album"},
        ExactText{"en_US", messageKey(LanguageIntl::copyright), "© 2026 Vidora. All rights reserved."}));

} // namespace
