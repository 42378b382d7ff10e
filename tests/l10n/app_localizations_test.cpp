/*
 * Checks the app's texts in English, French and Vietnamese: that no key lacks its text, that
 * parameters are filled in, that a locale finds its language and that the current texts follow a
 * change of locale. Most tests look up a language by itself and share nothing. The current texts
 * behind appL10n() and pickText() belong to the whole process, so a test that changes them has to
 * end on Vietnamese, which the others count on.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <stdexcept>

namespace vyk {
namespace {

const AppLanguage kLanguages[] = {AppLanguage::En, AppLanguage::Fr, AppLanguage::Vi};

TEST(AppLocalizations, EveryKeyHasItsTextInAllThreeLanguages) {
    const QList<L10nKey> keys = AppLocalizations::keys();
    // Count closes the enum and so gives the number of keys: a list that is one short stops the
    // test here, before the loop passes over the missing key unseen.
    ASSERT_EQ(keys.size(), static_cast<qsizetype>(L10nKey::Count));
    for (L10nKey key : keys) {
        const QString name = AppLocalizations::keyName(key);
        for (AppLanguage language : kLanguages) {
            const QString text = lookupAppLocalizations(language).text(key);
            EXPECT_FALSE(text.trimmed().isEmpty()) << name.toStdString();
            // A parameter named in one language is named in all three.
            for (const char* parameter : {"{paper}", "{printer}", "{note}", "{count}"}) {
                // Only presence is compared, not how often or where: {count} twice in French
                // agrees with {count} once in English.
                EXPECT_EQ(text.contains(QLatin1String(parameter)),
                          lookupAppLocalizations(AppLanguage::En).text(key).contains(QLatin1String(parameter)))
                    << name.toStdString() << " " << parameter;
            }
        }
    }
}

TEST(AppLocalizations, TextsWithParameters) {
    const AppLocalizations& en = lookupAppLocalizations(AppLanguage::En);
    const AppLocalizations& fr = lookupAppLocalizations(AppLanguage::Fr);
    const AppLocalizations& vi = lookupAppLocalizations(AppLanguage::Vi);
    EXPECT_EQ(
        en.errorPrinterNotInstalled(QStringLiteral("XP-80")),
        QStringLiteral("Printer \"XP-80\" is not installed on this computer. Check the printer name in Settings."));
    EXPECT_EQ(fr.errorPrinterNotInstalled(QStringLiteral("XP-80")),
              QStringLiteral("L'imprimante « XP-80 » n'est pas installée sur cet ordinateur. Vérifiez le nom de "
                             "l'imprimante dans Paramètres."));
    EXPECT_EQ(vi.errorSheetPaperEscPos(QStringLiteral("A4")),
              QStringLiteral("Khổ A4 in qua driver máy in Windows, không gửi được lệnh in nhiệt (ESC/POS). Chọn khổ "
                             "K58/K80 nếu đang dùng máy in nhiệt."));
    EXPECT_EQ(en.receiptGuestCount(QStringLiteral("4")), QStringLiteral("(4 guests)"));
    // A value that itself looks like a parameter comes out as it went in, so text typed into a
    // note is not filled in a second time.
    EXPECT_EQ(vi.fieldNoteValue(QStringLiteral("{count} ít đá")), QStringLiteral("Ghi chú: {count} ít đá"));
    EXPECT_EQ(en.uiRenderErrorLogged(),
              QStringLiteral("An error occurred while drawing this area; it has been logged"));
    EXPECT_EQ(vi.kitchenTicketTitle(), QStringLiteral("PHIẾU BẾP"));
    EXPECT_EQ(fr.fieldChangeColon(), QStringLiteral("À rendre:"));
}

TEST(AppLocalizations, LookupByLocale) {
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("vi_VN"))).localeName(), QStringLiteral("vi"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("en_US"))).localeName(), QStringLiteral("en"));
    // The region plays no part: fr_CA finds French, as en_GB below finds English.
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("fr_CA"))).localeName(), QStringLiteral("fr"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("en_GB"))).fieldVatColon(), QStringLiteral("VAT:"));
    EXPECT_THROW(lookupAppLocalizations(QLocale(QStringLiteral("de_DE"))), std::invalid_argument);
}

TEST(AppLocalizations, CurrentTextsStartVietnameseAndFollowTheAppliedLocale) {
    // Holds only if nothing earlier in this process applied another locale.
    EXPECT_EQ(appL10n().language(), AppLanguage::Vi);
    EXPECT_EQ(appL10n().provisionalTitle(), QStringLiteral("PHIẾU TẠM TÍNH"));
    applyAppLocale(QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(appL10n().provisionalTitle(), QStringLiteral("ADDITION PROVISOIRE"));
    // Puts Vietnamese back for the tests that run after this one in the same process.
    applyAppLocale(QLocale(QStringLiteral("vi_VN")));
    EXPECT_EQ(appL10n().language(), AppLanguage::Vi);
}

TEST(AppLocalizations, InlineTextsChooseVietnameseFrenchOrEnglish) {
    const QString vi = QStringLiteral("Đã lưu"), en = QStringLiteral("Saved"), fr = QStringLiteral("Enregistré");
    EXPECT_EQ(lookupAppLocalizations(AppLanguage::Vi).pick(vi, en, fr), vi);
    EXPECT_EQ(lookupAppLocalizations(AppLanguage::En).pick(vi, en, fr), en);
    EXPECT_EQ(lookupAppLocalizations(AppLanguage::Fr).pick(vi, en, fr), fr);
    // Without a French text, French shows the English one.
    EXPECT_EQ(lookupAppLocalizations(AppLanguage::Fr).pick(vi, en), en);
    // pickText() names no language and goes by the current one, here still Vietnamese.
    EXPECT_EQ(pickText(vi, en, fr), vi);
}

}  // namespace
}  // namespace vyk
