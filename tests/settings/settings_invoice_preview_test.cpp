// The settings page's invoice preview without widgets: the sample sale, what
// the invoice builder is given, the key that asks for a new viewer, and the
// pages painted on a worker with the newest request winning.
#include <gtest/gtest.h>

#include <QPageLayout>

#include "application/print_settings/print_preview.h"
#include "application/settings/settings_invoice_preview.h"
#include "domain/date_time.h"
#include "hardware/printer/pdf_invoice.h"
#include "support/pdf_tools.h"
#include "support/test_languages.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// The address has spaces around it and the phone is only spaces, so tests using this helper also
// see trimming and a blank field at work.
SettingsHeldValues previewHeld(const QString& name, PaperSize paper) {
    SettingsHeldValues held;
    held.text(SettingsField::storeName) = name;
    held.text(SettingsField::storeAddress) = QStringLiteral("  12 Lý Thường Kiệt, Hà Nội ");
    held.text(SettingsField::storePhone) = QStringLiteral("   ");
    held.paperSize = paper;
    return held;
}

// The logo's content doesn't matter to these tests, but its length does: 321 is the number that
// appears at the end of the preview key.
Session previewSession() {
    Session session;
    session.accountId = QStringLiteral("A-1");
    session.locationId = QStringLiteral("L-1");
    session.locationHotline = QStringLiteral("1900 1234");
    session.locationLogoBytes = QByteArray(321, 'x');
    return session;
}

TEST(SettingsInvoicePreviewSample, IsTheFixedSaleInTheCurrentLanguage) {
    const DateTime now = DateTime::now();
    struct Case {
        const AppLocalizations& l;
        const char* customer;
    };
    for (const Case& c : {Case{test::vi(), "Khách lẻ"}, Case{test::en(), "Walk-in customer"},
                          Case{test::fr(), "Client de passage"}}) {
        const SaleDocument sale = settingsPreviewSampleSale(c.l, now);
        EXPECT_EQ(sale.id, "0");
        // Reading through value_or makes a missing optional fail the comparison instead of being
        // dereferenced.
        EXPECT_EQ(sale.code.value_or(QString()), "BL.000001");
        EXPECT_EQ(sale.customerName.value_or(QString()), QString::fromUtf8(c.customer));
        EXPECT_EQ(sale.updDttm, now);
        EXPECT_TRUE(sale.accountId.isEmpty() && sale.locationId.isEmpty());
        ASSERT_EQ(sale.details.size(), 2);
        // Adds the lines up independently of the sale's own totals. The second line is 3 × 15000 =
        // 45000, so a sum of 55000 leaves 10000 for the first.
        Decimal lines;
        for (const SaleLine& line : sale.details) {
            EXPECT_EQ(line.amount, line.quantity * line.price) << line.productName.toStdString();
            lines = lines + line.amount;
        }
        EXPECT_EQ(sale.details[0].quantity, Decimal(1));
        EXPECT_EQ(sale.details[1].quantity, Decimal(3));
        EXPECT_EQ(sale.details[1].price, Decimal(15000));
        EXPECT_EQ(sale.quantity, Decimal(4)) << "the total quantity printed under the lines";
        for (const Decimal& amount : {lines, sale.totalAmount, sale.amount, sale.paymentByCash, sale.cashAmount}) {
            EXPECT_EQ(amount, Decimal(55000));
        }
    }
}

TEST(SettingsInvoicePreviewOptions, BlankNameShowsTheFieldLabelAndBlankFieldsNothing) {
    // The same held values go to the preview and to a save, because the two treat a blank name
    // differently: the preview shows the field's label in the current language, the save stores
    // the default name.
    const SettingsHeldValues held = previewHeld(QStringLiteral("   "), PaperSize::a4);
    const PdfInvoiceOptions options = settingsPreviewOptions(held, {}, test::en());
    EXPECT_EQ(options.storeName, "Location name");
    EXPECT_EQ(settingsPreviewOptions(held, {}, test::vi()).storeName, "Tên cửa hàng");
    EXPECT_EQ(settingsPreviewOptions(held, {}, test::fr()).storeName, "Nom du magasin");
    EXPECT_EQ(savedSettingsDocument(PosSettings{}, held, {}).storeName, PosSettings::kDefaultStoreName)
        << "saving the same blank name still stores the default";
    EXPECT_EQ(options.storeAddress, std::optional<QString>(QStringLiteral("12 Lý Thường Kiệt, Hà Nội")));
    EXPECT_FALSE(options.storePhone.has_value());
    EXPECT_TRUE(options.printLoyalty);
    // Signed out, nothing read: no hotline, logo, layout, title or footer.
    EXPECT_FALSE(options.hotline || options.logoBytes || options.layout || options.title || options.storeFooter);
}

TEST(SettingsInvoicePreviewOptions, SessionDocumentAndParametersFillTheirParts) {
    SettingsPreviewSources sources;
    sources.session = previewSession();
    ReceiptTemplateConfig layout;
    // Changed so that the check below can recognise this layout in the options and not merely see
    // that one is present.
    layout.showAddress = false;
    sources.receiptLayout = layout;
    SystemParams params;
    params.receiptTitle = QStringLiteral("HÓA ĐƠN BÁN LẺ");
    params.receiptFooter = QStringLiteral("Hẹn gặp lại");
    sources.params = params;
    const PdfInvoiceOptions options =
        settingsPreviewOptions(previewHeld(QStringLiteral(" Quán Phở "), PaperSize::a5), sources, test::en());
    EXPECT_EQ(options.storeName, "Quán Phở");
    EXPECT_EQ(options.hotline.value_or(QString()), "1900 1234");
    EXPECT_EQ(options.logoBytes.value_or(QByteArray()).size(), 321);
    ASSERT_TRUE(options.layout.has_value());
    EXPECT_FALSE(options.layout->showAddress);
    EXPECT_EQ(options.title.value_or(QString()), params.receiptTitle);
    EXPECT_EQ(options.storeFooter.value_or(QString()), params.receiptFooter);
}

// The key joins name, address, phone, paper, template and logo size with bars. The blank phone
// leaves an empty place, hence the double bar, and the last part is 0 without a session. A blank
// name enters the key as the field's label, not as nothing.
TEST(SettingsInvoicePreviewKey, JoinsWhatTheViewerShows) {
    SettingsPreviewSources sources;
    SettingsHeldValues held = previewHeld(QString(), PaperSize::a4);
    EXPECT_EQ(settingsPreviewKey(held, sources, test::en()),
              QStringLiteral("Location name|12 Lý Thường Kiệt, Hà Nội||a4|standard|0"));
    sources.session = previewSession();
    held.paperSize = PaperSize::a5;
    held.invoiceTemplate = ReceiptTemplate::compact;
    EXPECT_EQ(settingsPreviewKey(held, sources, test::en()),
              QStringLiteral("Location name|12 Lý Thường Kiệt, Hà Nội||a5|compact|321"));
    EXPECT_EQ(settingsPreviewFormatName(PaperSize::a4), "A4");
    EXPECT_EQ(settingsPreviewFormatName(PaperSize::a5), "A5");
}

TEST(SettingsInvoicePreviewDocument, BlankNameSignedOutOnA5) {
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: run scripts/setup";
    test::LanguageScope language(QStringLiteral("en"));
    const SettingsHeldValues held = previewHeld(QString(), PaperSize::a5);
    const QByteArray pdf = PdfInvoice::build(settingsPreviewSampleSale(test::en(), DateTime::now()),
                                             pdfPreviewFormat(held.paperSize), settingsPreviewOptions(held, {}, test::en()));
    const test::PdfInfo info = test::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // The PDF writer keeps whole points: 419.53 × 595.28 comes out as 420 × 595.
    EXPECT_NEAR(info.pageSize.width(), 419.53, 0.5);
    // Rounding to whole points shifts the height by 0.28 and the width by 0.47, so a tolerance of
    // 0.5 just covers both.
    EXPECT_NEAR(info.pageSize.height(), 595.28, 0.5);
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Location name"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Walk-in customer"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("BL.000001"))) << text.toStdString();
    // The default store name belongs to saving only, so it must not show up on the previewed page.
    EXPECT_FALSE(text.contains(QStringLiteral("VYK POS")));
}

// Drives one preview through its callbacks. These read the fixture's texts and sources at the time
// of the call, so a test changes a member and then calls refresh(); the change does nothing by
// itself.
class SettingsInvoicePreviewFlow : public ::testing::Test {
protected:
    SettingsInvoicePreviewFlow()
        : preview(SettingsInvoicePreview::Dependencies{
              .texts = [this]() -> const AppLocalizations& { return *texts; },
              .sources = [this] { return sources; },
          }) {
        // Notes the key each time new pages are shown, so a test can tell which requests reached
        // the viewer and which were dropped.
        QObject::connect(&preview, &SettingsInvoicePreview::pagesChanged, [this] { shownKeys << preview.key(); });
    }
    bool waitPainted() {
        return test::waitUntil([&] { return !preview.painting(); }, 20000);
    }

    const AppLocalizations* texts = &test::en();
    SettingsPreviewSources sources;
    // Declared after texts and sources, which its callbacks read, so it is destroyed before them.
    SettingsInvoicePreview preview;
    QStringList shownKeys;
};

TEST_F(SettingsInvoicePreviewFlow, PaintsOnceAKeyAndTheNewestWins) {
    SettingsHeldValues held = previewHeld(QStringLiteral("Quán Phở"), PaperSize::a4);
    ASSERT_TRUE(preview.refresh(held));
    EXPECT_TRUE(preview.painting());
    EXPECT_EQ(preview.formatName(), "A4");
    ASSERT_TRUE(waitPainted());
    ASSERT_EQ(preview.pages().size(), 1);
    EXPECT_EQ(preview.pages()[0].width(), kSettingsPreviewPageWidth);
    // The page is scaled to a width of 900, so A4 comes out about 1273 high. The tolerance absorbs
    // the whole-point page size, which gives nearly one pixel more.
    EXPECT_NEAR(preview.pages()[0].height(), 900.0 * 841.89 / 595.28, 1.5);
    EXPECT_FALSE(preview.refresh(held)) << "the same key keeps the viewer";

    // Typed quickly: three requests, only the last one's pages are shown.
    for (const QString& name : {QStringLiteral("Quán Phở S"), QStringLiteral("Quán Phở Sà")}) {
        held.text(SettingsField::storeName) = name;
        // There is no wait between these calls, so each request is made while the one before may
        // still be painting. refresh() must accept it all the same, since the key has changed.
        ASSERT_TRUE(preview.refresh(held));
    }
    held.paperSize = PaperSize::a5;
    ASSERT_TRUE(preview.refresh(held));
    EXPECT_EQ(preview.formatName(), "A5");
    ASSERT_TRUE(waitPainted());
    // Leaves time for a late result of an overtaken request to arrive. Without it the count below
    // could pass before such a result showed up.
    test::pump(20);
    // Two sets of pages were shown, the first A4 one and the final A5 one, although four requests
    // were made: one at the start, two names and the paper change.
    ASSERT_EQ(shownKeys.size(), 2) << shownKeys.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shownKeys.last(), settingsPreviewKey(held, sources, test::en()));
    EXPECT_EQ(preview.requests(), 4);
    ASSERT_EQ(preview.pages().size(), 1);
    // From the exact A5 size the height would be about 1277, but 420 × 595 whole points give 1275,
    // hence the wider tolerance than for A4.
    EXPECT_NEAR(preview.pages()[0].height(), 900.0 * 595.28 / 419.53, 2.5) << "an A5 page (whole points)";
}

TEST_F(SettingsInvoicePreviewFlow, ANewLanguageOrLogoPaintsAgain) {
    const SettingsHeldValues held = previewHeld(QStringLiteral("Quán Phở"), PaperSize::a4);
    ASSERT_TRUE(preview.refresh(held));
    ASSERT_TRUE(waitPainted());
    // The store name is typed, so the key's text is the same in both languages. refresh() must
    // notice the language separately, or the sample sale would stay in English.
    texts = &test::fr();
    EXPECT_TRUE(preview.refresh(held)) << "the sample's texts follow the language";
    ASSERT_TRUE(waitPainted());
    sources.session = previewSession();
    // This time the key does change: its last part goes from 0 to 321.
    EXPECT_TRUE(preview.refresh(held)) << "a store logo came in with the session";
    // Right after the request the new pages need not be ready, so the check accepts either an
    // empty key or painting still under way.
    EXPECT_TRUE(preview.key().isEmpty() || preview.painting());
    ASSERT_TRUE(waitPainted());
    EXPECT_TRUE(preview.key().endsWith(QStringLiteral("|321")));
}

}  // namespace
}  // namespace vyk
