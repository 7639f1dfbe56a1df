/*
 * Checks the message catalogues from three sides: that each supported language is complete, that
 * the QML sources name existing keys, and that chosen texts match character for character. The
 * completeness test compares a catalogue read directly with what translate returns after a locale
 * is applied, so an English fallback cannot pass for a language's own text. The QML scan treats
 * the sources as plain text, line by line, and runs no engine. It only needs to compare keys with
 * the common list, because the first test ties that list to each language.
 */
#include "printers.h"

#include "localization/localization.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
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
    // Loaded but not installed, so this translator answers from the one file alone, with no
    // fallback behind it.
    ASSERT_TRUE(catalogue.load(Localization::catalogueFile(language)));
    Localization localization;
    ASSERT_TRUE(localization.apply(QLocale(languageCode(language))));

    const QStringList keys = allMessageKeys();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(keys.isEmpty());
    for (const QString &key : keys) {
        // The messages are looked up by id, hence the null context. QTranslator returns an empty
        // string for an id it does not hold, which is how a gap shows.
        const QString own = catalogue.translate(nullptr, key.toUtf8().constData());
        EXPECT_FALSE(own.isEmpty()) << key.toStdString() << " has no text";
        EXPECT_NE(own, key);
        EXPECT_EQ(translate(key), own) << key.toStdString();
    }
    // Two parts mean exactly one line feed, so a translation has to keep the question and its
    // warning on separate lines.
    EXPECT_EQ(translate(LanguageIntl::confirmDeleteText).split(QLatin1Char('\n')).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(SupportedLanguages, CatalogueTest, ::testing::ValuesIn(supportedLanguages()),
                         [](const ::testing::TestParamInfo<LanguageType> &param) {
                             // GoogleTest accepts only letters, digits and underscores in this
                             // suffix, and it must be unique within the suite; a code such as "de"
                             // meets both.
                             return languageCode(param.param).toStdString();
                         });

// The screens read their texts, screen-reader names included, from the catalogue whose
// every key every language has (above): each key a QML file names literally exists, and
// no accessible name or description is an English literal.
TEST(ScreenTexts, ComeFromTheCatalogue)
{
    const QStringList keys = allMessageKeys();
    // Matches only a call whose argument is a single literal. qsTrId("LanguageIntl.cancel")
    // captures the key, while qsTrId("LanguageIntl." + name) does not match, since its key is
    // known only at run time.
    const QRegularExpression lookup(QStringLiteral(R"re(qsTrId\("([^"]*)"\))re"));
    const QRegularExpression spoken(QStringLiteral(R"re((accessibleName|Accessible\.name|Accessible\.description)\s*:(.*))re"));
    const QRegularExpression literal(QStringLiteral(R"re("([^"]*)")re"));
    const QRegularExpression word(QStringLiteral("[A-Za-z]"));
    int files = 0;
    int lookups = 0;
    QDirIterator qml(QStringLiteral(VIDORA_APP_SOURCES), {QStringLiteral("*.qml")}, QDir::Files,
                     QDirIterator::Subdirectories);
    while (qml.hasNext()) {
        QFile file(qml.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Lines are counted from one, as editors show them.
            const std::string where = file.fileName().toStdString() + ":" + std::to_string(i + 1);
            for (const QRegularExpressionMatch &m : lookup.globalMatch(lines[i])) {
                ++lookups;
                EXPECT_TRUE(keys.contains(m.captured(1))) << where << ": no key " << m.captured(1).toStdString();
            }
            const QRegularExpressionMatch binding = spoken.match(lines[i]);
            if (binding.hasMatch()) {
                QString value = binding.captured(2);
                // Keys are string literals too, so complete lookups are taken out first. A value
                // of qsTrId("LanguageIntl.cancel") leaves nothing to report, whereas "Cancel"
                // remains and fails below.
                value.remove(lookup);
                // Literals without a Latin letter, such as ": ", are accepted as mere separators.
                for (const QRegularExpressionMatch &text : literal.globalMatch(value))
                    EXPECT_FALSE(text.captured(1).contains(word)) << where << ": " << lines[i].trimmed().toStdString();
            }
        }
    }
    // Lower bounds that catch a wrong source directory or a pattern that no longer matches; in
    // either case the loop would finish without testing a key.
    EXPECT_GT(files, 10);
    EXPECT_GT(lookups, 30);
}

// Texts whose exact characters matter: no-break spaces, line feeds, leading spaces, and
// texts that two keys share.
struct ExactText {
    const char *locale;
    QString key;
    const char *text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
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

// The "sure" and "confirm" keys share one Chinese text, and each must still resolve by itself. The
// German photo count begins with a space that must survive, as trimming it would change the text.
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
