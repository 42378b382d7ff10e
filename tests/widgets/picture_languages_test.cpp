// The picture helper draws every picture in the three languages, and a test
// that draws one in only some of them fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLocale>

#include "l10n/app_localizations.h"
#include "support/screen_pictures.h"

namespace vyk {
namespace {

// Draws a plain label as screens/kit/<name>_<language>.png in `languages`,
// then removes the files: they only feed the check.
void drawSample(const QString& name, const QStringList& languages) {
    QLabel label(QStringLiteral("12 000"));
    label.resize(120, 40);
    label.show();
    for (const QString& language : languages) {
        if (!language.isEmpty()) applyAppLocale(QLocale(language));
        test::savePicture(&label, QStringLiteral("kit"), name, language);
        QFile::remove(test::picturePath(QStringLiteral("kit"), QStringLiteral("%1_%2.png").arg(name, language)));
    }
    applyAppLocale(QLocale(QStringLiteral("en")));
}

void drawVietnameseOnly() { drawSample(QStringLiteral("language_check_vi_only"), {QStringLiteral("vi")}); }

void drawWithoutLanguage() { drawSample(QStringLiteral("language_check_none"), {QString()}); }

TEST(PictureLanguagesTest, APictureDrawnInOneLanguageOnlyFailsTheTest) {
    drawVietnameseOnly();
    EXPECT_NONFATAL_FAILURE(test::expectPicturesInEveryLanguage(), "kit/language_check_vi_only is drawn in vi but not in en, fr");
}

TEST(PictureLanguagesTest, APictureDrawnInAllThreePasses) {
    drawSample(QStringLiteral("language_check_all"), test::pictureLanguages());
    test::expectPicturesInEveryLanguage();
}

TEST(PictureLanguagesTest, APictureWithoutALanguageIsRefused) {
    EXPECT_NONFATAL_FAILURE(drawWithoutLanguage(), "not in one of vi, en, fr");
    test::expectPicturesInEveryLanguage();
}

/// A test made once per language by its parameter draws in its own language.
class PictureLanguagesByParameter : public ::testing::TestWithParam<const char*> {};

TEST_P(PictureLanguagesByParameter, EachInstanceDrawsItsOwnLanguage) {
    drawSample(QStringLiteral("language_check_by_parameter"), {QString::fromLatin1(GetParam())});
    test::expectPicturesInEveryLanguage();
}

INSTANTIATE_TEST_SUITE_P(Languages, PictureLanguagesByParameter, ::testing::Values("vi", "en", "fr"));

/// An instance drawing a language not its own fails.
class PictureLanguagesAgainstParameter : public ::testing::TestWithParam<const char*> {};

// The language after the instance's own, so every instance draws one that is not its own.
QString anotherLanguage() {
    const QString own = QString::fromLatin1(
        ::testing::UnitTest::GetInstance()->current_test_info()->value_param()).remove(QLatin1Char('"'));
    const QStringList languages = test::pictureLanguages();
    return languages.at((languages.indexOf(own) + 1) % languages.size());
}

void drawAnotherLanguage() { drawSample(QStringLiteral("language_check_not_its_own"), {anotherLanguage()}); }

TEST_P(PictureLanguagesAgainstParameter, AnotherLanguageThanItsOwnFails) {
    drawAnotherLanguage();
    const std::string failure = QStringLiteral("language_check_not_its_own is drawn in %1 but not in %2")
                                    .arg(anotherLanguage(), QString::fromLatin1(GetParam()))
                                    .toStdString();
    EXPECT_NONFATAL_FAILURE(test::expectPicturesInEveryLanguage(), failure);
}

INSTANTIATE_TEST_SUITE_P(Languages, PictureLanguagesAgainstParameter, ::testing::Values("vi", "en", "fr"));

/// A family of instances missing a language fails, whichever shard runs it.
class PictureLanguagesMissingOne : public ::testing::TestWithParam<const char*> {};

void drawOwnLanguage() {
    const char* language = ::testing::UnitTest::GetInstance()->current_test_info()->value_param();
    drawSample(QStringLiteral("language_check_family"), {QString::fromLatin1(language).remove(QLatin1Char('"'))});
}

TEST_P(PictureLanguagesMissingOne, InstancesWithoutEnglishFail) {
    drawOwnLanguage();
    EXPECT_NONFATAL_FAILURE(test::expectPicturesInEveryLanguage(), "its instances must cover vi, en, fr");
}

INSTANTIATE_TEST_SUITE_P(Languages, PictureLanguagesMissingOne, ::testing::Values("vi", "fr"));

}  // namespace
}  // namespace vyk
