#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLocale>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "core/receipt_template_config.h"
#include "domain/sale/sale_document.h"
#include "domain/shift/session_summary.h"
#include "hardware/printer/pdf_delivery_slip.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "hardware/printer/pdf_session_report.h"
#include "l10n/app_localizations.h"
#include "support/code_reader.h"
#include "support/pdf_tools.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using vyk::test::dec;

SaleLine saleLine(int n, const char* quantity, const char* price, std::optional<QString> note = std::nullopt) {
    return SaleLine{.id = QStringLiteral("L%1").arg(n),
                    .productId = QStringLiteral("P%1").arg(n),
                    .productName = QStringLiteral("Cà phê sữa đá %1").arg(n),
                    .baseUnitName = QStringLiteral("Ly"),
                    .quantity = dec(quantity),
                    .productPrice = dec(price),
                    .price = dec(price),
                    .amount = dec(quantity) * dec(price),
                    .description = std::move(note)};
}

SaleDocument invoice(int lines = 3) {
    SaleDocument doc{.id = QStringLiteral("ID-0001"), .code = QStringLiteral("BL0001234")};
    doc.customerName = QStringLiteral("Nguyễn Văn An");
    doc.customerPhone = QStringLiteral("0901234567");
    doc.invoiceFullName = QStringLiteral("Trần Thị Bình");
    doc.updDttm = DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(7, 4, 9)));
    for (int i = 1; i <= lines; ++i) doc.details.push_back(saleLine(i, "2", "25000"));
    for (const SaleLine& line : doc.details) {
        doc.quantity += line.quantity;
        doc.totalAmount += line.amount;
    }
    doc.amount = doc.totalAmount;
    doc.paymentByCash = doc.amount;
    doc.cashAmount = doc.amount;
    return doc;
}

PdfInvoiceOptions storeOptions() {
    PdfInvoiceOptions options;
    options.storeName = QStringLiteral("Quán Cà Phê Hương");
    options.storeAddress = QStringLiteral("12 Lê Lợi, Quận 1");
    options.storePhone = QStringLiteral("028 3822 1234");
    options.hotline = QStringLiteral("1900 1234");
    return options;
}

QByteArray pngOf(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class PdfDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils missing: run scripts/setup";
        applyAppLocale(QLocale(QStringLiteral("vi")));
        applyNumberFormat(QStringLiteral("vi"));
    }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }
    /// pdftotext's words joined by single spaces.
    static QString words(const QByteArray& pdf) { return test::pdfText(pdf).simplified(); }
};

TEST_F(PdfDocumentsTest, PageSizesCopiesAndFlow) {
    struct Case {
        const char* name;
        bool a5;
        int lines;
        int copies;
        int minPages;
        int maxPages;
    };
    const Case cases[] = {
        {"invoice-a4", false, 3, 1, 1, 1},           {"invoice-a5", true, 3, 1, 1, 1},
        {"invoice-copies", false, 3, 0, 1, 1},       {"invoice-2-copies", false, 3, 2, 2, 2},
        {"invoice-200-lines", false, 200, 1, 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfInvoiceOptions options = storeOptions();
        options.copies = c.copies;
        const QByteArray pdf = PdfInvoice::build(invoice(c.lines), pdfPageFormat(c.a5), options);
        const test::PdfInfo info = test::pdfInfo(pdf);
        // The page box is written in whole points.
        EXPECT_NEAR(info.pageSize.width(), c.a5 ? kA5WidthPt : kA4WidthPt, 1.0);
        EXPECT_NEAR(info.pageSize.height(), c.a5 ? kA5HeightPt : kA4HeightPt, 1.0);
        EXPECT_GE(info.pages, c.minPages);
        EXPECT_LE(info.pages, c.maxPages);
        test::pdfPages(pdf, QString::fromLatin1(c.name), 80);
    }
    // Two copies: both pages carry the whole invoice.
    PdfInvoiceOptions two = storeOptions();
    two.copies = 2;
    const QString text = test::pdfText(PdfInvoice::build(invoice(), pdfPageFormat(false), two));
    EXPECT_EQ(text.count(QStringLiteral("BL0001234")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Tổng tiền (VND):")), 2);
    // 200 lines: the last line and the totals arrive on the last page.
    const QString longText = test::pdfText(PdfInvoice::build(invoice(200), pdfPageFormat(false), storeOptions()));
    EXPECT_TRUE(longText.contains(QStringLiteral("Cà phê sữa đá 200")));
    EXPECT_TRUE(longText.contains(QStringLiteral("400")));
}

TEST_F(PdfDocumentsTest, InvoiceTextsInThreeLanguages) {
    struct Case {
        const char* locale;
        QStringList expected;
    };
    const Case cases[] = {
        {"vi",
         {QStringLiteral("QUÁN CÀ PHÊ HƯƠNG"), QStringLiteral("HÓA ĐƠN BÁN LẺ"), QStringLiteral("Số hóa đơn:"),
          QStringLiteral("05/03/2025 07:04:09"), QStringLiteral("Tổng tiền (VND):"), QStringLiteral("Khách hàng trả:"),
          QStringLiteral("Hotline: 1900 1234"), QStringLiteral("Tên hàng")}},
        {"fr",
         {QStringLiteral("Numéro de facture:"), QStringLiteral("Total (VND):"), QStringLiteral("Payé:"),
          QStringLiteral("Nom du produit")}},
        {"en",
         {QStringLiteral("Invoice"), QStringLiteral("Sale date"), QStringLiteral("Total (VND):"),
          QStringLiteral("Paid:"), QStringLiteral("Product name")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        applyAppLocale(QLocale(QString::fromLatin1(c.locale)));
        const QString text = words(PdfInvoice::build(invoice(), pdfPageFormat(false), storeOptions()));
        for (const QString& expected : c.expected) EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    applyAppLocale(QLocale(QStringLiteral("fr")));
    SaleDocument doc = invoice();
    doc.tableName = QStringLiteral("5");
    doc.areaName = QStringLiteral("Sân");
    const QString fr = words(PdfInvoice::build(doc, pdfPageFormat(true), storeOptions()));
    EXPECT_TRUE(fr.contains(QStringLiteral("Table:")));
    EXPECT_TRUE(fr.contains(QStringLiteral("Sân 5")));
    EXPECT_TRUE(fr.contains(QStringLiteral("MERCI ET À BIENTÔT !")) || fr.contains(QStringLiteral("Cảm ơn")));
}

TEST_F(PdfDocumentsTest, DiscountColumnOnlyWithReductions) {
    SaleDocument plain = invoice();
    const QString without = test::pdfText(PdfInvoice::build(plain, pdfPageFormat(false), storeOptions()), true);
    EXPECT_FALSE(without.contains(QStringLiteral(" KM ")));

    SaleDocument reduced = invoice();
    reduced.details[0].reductionPercent = dec("12.5");
    reduced.details[0].reductionAmount = dec("6250");
    reduced.details[1].reductionPrice = dec("3000");
    reduced.details[1].reductionAmount = dec("6000");
    const QByteArray pdf = PdfInvoice::build(reduced, pdfPageFormat(false), storeOptions());
    const QString with = test::pdfText(pdf, true);
    EXPECT_TRUE(with.contains(QStringLiteral("KM")));
    EXPECT_TRUE(with.contains(QStringLiteral("12,50%")));
    EXPECT_TRUE(with.contains(QStringLiteral("3.000")));
    EXPECT_TRUE(with.contains(QStringLiteral("Giảm giá SP:")));
    test::pdfPages(pdf, QStringLiteral("invoice-a4-discounts"), 80);
}

TEST_F(PdfDocumentsTest, LineNotesNeverPrintTheStoredNull) {
    SaleDocument doc = invoice();
    doc.details[0].description = QStringLiteral("ít đường");
    doc.details[1].description = QStringLiteral("<null>");
    for (const bool a5 : {true, false}) {
        SCOPED_TRACE(a5 ? "A5" : "A4");
        const QByteArray pdf = PdfInvoice::build(doc, pdfPageFormat(a5), storeOptions());
        const QString text = test::pdfText(pdf, true);
        EXPECT_TRUE(text.contains(QStringLiteral("ít đường")));
        EXPECT_FALSE(text.contains(QStringLiteral("<null>")));
        test::pdfPages(pdf, a5 ? QStringLiteral("invoice-a5-notes") : QStringLiteral("invoice-a4-notes"), 80);
    }
    EXPECT_EQ(PdfInvoice::lineNoteOf(doc.details[1]), std::nullopt);
    EXPECT_EQ(PdfInvoice::lineNoteOf(doc.details[0]), QStringLiteral("ít đường"));
}

TEST_F(PdfDocumentsTest, ProvisionalAndDepositRows) {
    SaleDocument doc = invoice();
    doc.changeAmount = dec("5000");
    doc.loanAmount = dec("20000");
    PdfInvoiceOptions provisional = storeOptions();
    provisional.provisional = true;
    QByteArray pdf = PdfInvoice::build(doc, pdfPageFormat(true), provisional);
    QString text = words(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("PHIẾU TẠM TÍNH")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tổng tiền (VND):")));
    EXPECT_FALSE(text.contains(QStringLiteral("Khách hàng trả:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Trả lại:")));
    test::pdfPages(pdf, QStringLiteral("invoice-provisional"), 80);

    PdfInvoiceOptions deposit = storeOptions();
    deposit.depositSlip = true;
    deposit.title = QStringLiteral("PHIẾU ĐẶT CỌC");
    pdf = PdfInvoice::build(doc, pdfPageFormat(false), deposit);
    text = test::pdfText(pdf, true);
    EXPECT_TRUE(text.contains(QStringLiteral("PHIẾU ĐẶT CỌC")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tiền đặt cọc:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Còn thiếu:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Trả lại:")));
    test::pdfPages(pdf, QStringLiteral("invoice-deposit"), 80);
}

TEST_F(PdfDocumentsTest, HotlineEqualToPhoneAndPhoneSwitch) {
    PdfInvoiceOptions same = storeOptions();
    same.hotline = QStringLiteral(" 028 3822 1234 ");
    EXPECT_FALSE(words(PdfInvoice::build(invoice(), pdfPageFormat(false), same)).contains(QStringLiteral("Hotline")));
    PdfInvoiceOptions off = storeOptions();
    ReceiptTemplateConfig layout;
    layout.showPhone = false;
    off.layout = layout;
    const QString text = words(PdfInvoice::build(invoice(), pdfPageFormat(false), off));
    EXPECT_FALSE(text.contains(QStringLiteral("Hotline")));
    EXPECT_FALSE(text.contains(QStringLiteral("028 3822 1234")));
}

TEST_F(PdfDocumentsTest, ScannersReadTheBarcodeAndTheQr) {
    ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
    SaleDocument doc = invoice();
    doc.code.reset();  // the id stands in for the code
    PdfInvoiceOptions options = storeOptions();
    options.qrData = QStringLiteral("00020101021238570010A000000727");
    for (const bool a5 : {false, true}) {
        const QList<QImage> pages =
            test::pdfPages(PdfInvoice::build(doc, pdfPageFormat(a5), options),
                           a5 ? QStringLiteral("invoice-codes-a5") : QStringLiteral("invoice-codes-a4"), 300);
        ASSERT_FALSE(pages.isEmpty());
        const QStringList codes = test::readCodes(pages.first());
        EXPECT_TRUE(codes.contains(QStringLiteral("CODE-128:ID-0001"))) << codes.join(u',').toStdString();
        EXPECT_TRUE(codes.contains(QStringLiteral("QR-Code:00020101021238570010A000000727")))
            << codes.join(u',').toStdString();
    }
}

TEST_F(PdfDocumentsTest, LogoPngJpegAndGarbage) {
    AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 110; ++x) logo.setPixelColor(x, y, QColor(20, 20, 160));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool drawn;
    };
    const Case cases[] = {{"logo-png", pngOf(logo, "PNG"), true},
                          {"logo-jpeg", pngOf(logo, "JPEG"), true},
                          {"logo-garbage", QByteArray("not an image at all"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfInvoiceOptions options = storeOptions();
        options.logoBytes = c.bytes;
        const QList<QImage> pages = test::pdfPages(PdfInvoice::build(invoice(), pdfPageFormat(false), options),
                                                   QStringLiteral("invoice-") + QString::fromLatin1(c.name), 72);
        ASSERT_FALSE(pages.isEmpty());
        // The logo sits centred at the top: blue pixels there only when drawn.
        bool blue = false;
        const QImage& page = pages.first();
        for (int y = 28; y < 28 + 52 && !blue; ++y)
            for (int x = 250; x < 345 && !blue; ++x)
                blue = page.pixelColor(x, y).blue() > 120 && page.pixelColor(x, y).red() < 80;
        EXPECT_EQ(blue, c.drawn);
    }
    QStringList warnings;
    for (const LogRecord& record : AppLog::queuedRecords()) {
        if (record.level == LogLevel::Warn) warnings << record.tag + u'|' + record.message;
    }
    EXPECT_TRUE(warnings.contains(QStringLiteral("print|pdf logo image failed"))) << warnings.join(u';').toStdString();
    AppLog::reset();
}

TEST_F(PdfDocumentsTest, ShiftReportOnA4AndA5) {
    SessionSummary summary;
    summary.openingCash = dec("500000");
    summary.cash = dec("1250000");
    summary.salesAmount = dec("1800000");
    summary.bank = dec("550000");
    summary.discount = dec("20000");
    const QDateTime start(QDate(2025, 3, 5), QTime(7, 4, 9));
    const QDateTime end(QDate(2025, 3, 5), QTime(22, 30, 0));
    for (const bool a5 : {false, true}) {
        const QByteArray pdf = PdfSessionReport::build(summary, end, dec("1740000"), QStringLiteral("Trần Thị Bình"),
                                                       pdfPageFormat(a5), start, QStringLiteral("Quán Cà Phê Hương"));
        EXPECT_EQ(test::pdfInfo(pdf).pages, 1);
        const QString text = words(pdf);
        for (const char* expected : {"PHIẾU GIAO CA", "05/03/2025 07:04", "05/03/2025 22:30", "Số dư két", "1.750.000",
                                     "Khách hàng trả lại", "-10.000", "(Ký nhận)", "Người nhận ca"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        EXPECT_FALSE(text.contains(QStringLiteral("07:04:09")));
        test::pdfPages(pdf, a5 ? QStringLiteral("shift-report-a5") : QStringLiteral("shift-report-a4"), 80);
    }
    applyAppLocale(QLocale(QStringLiteral("fr")));
    const QString fr =
        words(PdfSessionReport::build(summary, end, dec("0"), QString(), pdfPageFormat(true), start, QString()));
    EXPECT_TRUE(fr.contains(QStringLiteral("FIN DE SESSION")));
    EXPECT_TRUE(fr.contains(QStringLiteral("(Signature)")));
    EXPECT_EQ(PdfSessionReport::_dt(start), QStringLiteral("05/03/2025 07:04"));
}

TEST_F(PdfDocumentsTest, DeliveryNote) {
    SaleDocument doc = invoice();
    doc.code.reset();
    doc.details[0].quantity = dec("1.5");
    doc.details[0].unitName = QStringLiteral("  ");
    PdfDeliveryDetails details;
    details.copies = 3;
    details.deliveryTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
    details.note = QStringLiteral("Chúc mừng sinh nhật");
    details.recipient = QString();
    details.address = QStringLiteral("  ");
    details.phone = QStringLiteral("0912345678");
    details.storeName = QStringLiteral("Quán Cà Phê Hương");
    QByteArray pdf = PdfDeliverySlip::build(doc, pdfPageFormat(true), details);
    EXPECT_EQ(test::pdfInfo(pdf).pages, 3);
    const QString text = test::pdfText(pdf, true);
    for (const char* expected : {"PHIẾU GIAO HÀNG", "Mã đơn hàng:", "ID-0001", "Người nhận hàng:", "05/03/2026 09:07",
                                 "1,5", "Lời chúc: Chúc mừng sinh nhật", "(Ký, ghi rõ họ tên)", "ĐVT"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("Địa chỉ nhận:")));
    test::pdfPages(pdf, QStringLiteral("delivery-note-a5"), 80);

    applyAppLocale(QLocale(QStringLiteral("fr")));
    details.copies = 0;
    details.note = QStringLiteral("   ");
    pdf = PdfDeliverySlip::build(doc, pdfPageFormat(false), details);
    EXPECT_EQ(test::pdfInfo(pdf).pages, 1);
    const QString fr = words(pdf);
    EXPECT_TRUE(fr.contains(QStringLiteral("BON DE LIVRAISON")));
    EXPECT_FALSE(fr.contains(QStringLiteral("Message:")));
    test::pdfPages(pdf, QStringLiteral("delivery-note-a4"), 80);
    const QList<QStringList> rows = PdfDeliverySlip::itemRows(doc, appL10n());
    EXPECT_EQ(rows.first(), (QStringList{"#", "Nom du produit", "Unité", "Q"}));
    EXPECT_EQ(rows[1][2], QStringLiteral("Ly"));
}

}  // namespace
}  // namespace vyk
