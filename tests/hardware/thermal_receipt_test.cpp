/*
 * Checks the receipts that are printed as one bitmap: their barcodes and payment QR, paper feeds,
 * cuts, drawer kicks, error texts and layout choice. Helper functions build a sale and its paid or
 * partly paid forms, and the fixture's request() wraps one in a complete print request. print()
 * sends that to a capture server and decodes the job, so the tests look at what a printer would
 * receive. The rules for the payment QR, the loyalty block, font sizes and designed templates are
 * also tested directly, without printing.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "domain/date_time.h"
#include "domain/promotion/loyalty_program.h"
#include "domain/qr/emvco_qr.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/thermal_logo.h"
#include "hardware/printer/thermal_raster.h"
#include "hardware/printer/thermal_receipt_widget.h"
#include "l10n/app_localizations.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

// Printed unchanged as the CODE-128 barcode, and expected without its dots as the purpose in the
// payment QR.
const QString kCode = QStringLiteral("BL.241214.3.00012");
const QString kBin = QStringLiteral("970436");
const QString kAccount = QStringLiteral("0071000888999");

// Derives the reduced price and the totals from the list price, so a line cannot contradict
// itself. With 2 x 29000 at 10 %, the price is 29000 - 2900 = 26100, the reduction 5800 and the
// amount 52200. With percent 0 the price equals the list price and the reduction is zero.
SaleLine line(const QString& name, const QString& unit, int quantity, int listPrice, int percent = 0) {
    const Decimal price = Decimal(listPrice) - Decimal(listPrice) * Decimal(percent) / Decimal(100);
    return SaleLine{.productName = name,
                    .unitName = unit,
                    .quantity = Decimal(quantity),
                    .productPrice = Decimal(listPrice),
                    .price = price,
                    .reductionPercent = Decimal(percent),
                    .reductionAmount = (Decimal(listPrice) - price) * Decimal(quantity),
                    .amount = price * Decimal(quantity)};
}

/// A café sale of 152.200 đ with a 10 % line reduction.
SaleDocument sale() {
    SaleDocument document{
        .id = QStringLiteral("BL1734150000000"),
        .code = kCode,
        .customerId = QStringLiteral("C42"),
        .customerName = QStringLiteral("Trần Thị Bích Ngọc"),
        .customerPhone = QStringLiteral("0909 123 456"),
        .details = {line(QStringLiteral("Cà phê sữa đá Sài Gòn"), QStringLiteral("ly"), 2, 29000, 10),
                    line(QStringLiteral("Bánh mì thịt nướng đặc biệt thêm pa tê"), QStringLiteral("ổ"), 1, 35000),
                    line(QStringLiteral("Nước suối Lavie 500ml"), QStringLiteral("chai"), 3, 10000),
                    line(QStringLiteral("Trà đào cam sả"), QString(), 1, 35000)}};
    // The totals are fixed numbers that must match the lines above: 2 + 1 + 3 + 1 = 7 items, and
    // 52200 + 35000 + 30000 + 35000 = 152200. The payment fields stay unset, so a plain sale()
    // counts as not yet paid.
    document.quantity = Decimal(7);
    document.totalAmount = Decimal(152200);
    document.productReductionAmount = Decimal(5800);
    document.preTaxAmount = Decimal(152200);
    document.amount = Decimal(152200);
    document.tableName = QStringLiteral("Bàn 5");
    document.areaName = QStringLiteral("Tầng 1");
    document.numOfGuest = 3;
    document.invoiceFullName = QStringLiteral("Lê Văn Tám");
    document.updDttm = DateTime::local(2024, 12, 14, 9, 5);
    document.invoiceNote = QStringLiteral("Ít đá, giao trước 10 giờ");
    return document;
}

/// The sale paid with `tendered` in cash: change back, or the rest on debt.
SaleDocument paidInCash(int tendered) {
    SaleDocument document = sale();
    // The part of the cash that goes towards the bill, never more than the amount due. Tendering
    // 200000 applies 152200 and gives 47800 change with no debt; tendering 100000 applies all of
    // it and leaves 52200 on debt.
    const Decimal applied = std::min(Decimal(tendered), document.amount);
    // Holds what the customer handed over, change included, whereas cashAmount and payAmount hold
    // only the applied part.
    document.paymentByCash = Decimal(tendered);
    document.cashAmount = applied;
    document.payAmount = applied;
    document.changeAmount = std::max(Decimal(0), Decimal(tendered) - document.amount);
    document.loanAmount = document.amount - applied;
    // "1" when nothing is left to pay and "2" when a debt remains.
    document.paymentStatus = document.loanAmount.isZero() ? QStringLiteral("1") : QStringLiteral("2");
    return document;
}

// 200000 covers the 152200, so change is due and no payment QR may appear.
SaleDocument paidInFull() {
    return paidInCash(200000);
}

SaleDocument partlyOnDebt() {
    SaleDocument document = paidInCash(100000);
    // The block adds up as 20000 + 52200 = 72200, and the middle figure equals this sale's
    // loanAmount. The payment QR is expected to ask for 52200, not for the 72200.
    document.customerDebtBlock = CustomerDebtBlock{Decimal(20000), Decimal(52200), Decimal(72200)};
    document.loyaltyPoints = 15;
    document.memberCurrentPoints = 120;
    return document;
}

// Draws a logo with a transparent background, so printing it also exercises alpha handling. The
// text uses the app font, which SetUp loads before any test asks for a request.
QByteArray logoPng() {
    QImage logo(300, 150, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 60, 20));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(20, 30, 260, 90), 40, 40);
    painter.setPen(Qt::white);
    QFont font(appFontFamily());
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(20, 30, 260, 90), Qt::AlignCenter, QStringLiteral("PN café"));
    // Finishes painting before the image is read for PNG encoding.
    painter.end();
    return test::pngBytes(logo);
}

// Builds the expected QR text with the same EmvcoQr class, so the tests check which account,
// amount and purpose are chosen. The purpose is kCode without its dots and must change with it.
QString paymentPayload(const QString& amount) {
    return EmvcoQr{
        .bankBin = kBin, .accountNumber = kAccount, .amount = amount, .purpose = QStringLiteral("BL241214300012")}
        .data();
}

// Gives each test its own capture printer and log. Fonts, number format, logo cache and log live
// outside the fixture object, which is why SetUp has to prepare them every time.
class ThermalReceiptTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadAppFonts();
        applyNumberFormat(QStringLiteral("vi"));
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        // Keeps a logo cached by an earlier test from being used in this one.
        ThermalLogo::clearCache();
    }
    void TearDown() override { AppLog::reset(); }

    /// A receipt request for the capture printer.
    ThermalReceiptRequest request(PaperSize paper, SaleDocument document) const {
        PosSettings settings;
        settings.printerHost = QStringLiteral("127.0.0.1");
        settings.printerPort = printer.port();
        settings.paperSize = paper;
        settings.bankBin = kBin;
        settings.bankAccount = kAccount;
        settings.bankHolder = QStringLiteral("CONG TY TNHH PHUONG NAM");
        // Both designed layouts are off, so requests take the standard receipt unless a test
        // replaces the settings.
        settings.useDesignedInvoice = false;
        settings.useDesignedOrder = false;
        settings.openDrawer = true;
        ThermalReceiptRequest r;
        r.settings = settings;
        r.document = std::move(document);
        r.storeName = QStringLiteral("Cà phê Phương Nam");
        r.storeAddress = QStringLiteral("12 Nguyễn Huệ, Phường Bến Nghé, Quận 1, TP. Hồ Chí Minh");
        r.storePhone = QStringLiteral("028 3822 1234");
        r.hotline = QStringLiteral("1900 6868");
        r.logoBytes = logoPng();
        r.printBarcode = true;
        r.showLoyalty = true;
        // This flag decides on its own when cleared: with it false no kick is sent, even though
        // settings.openDrawer stays true.
        r.openDrawer = true;
        r.l = &lookupAppLocalizations(AppLanguage::Vi);
        return r;
    }

    /// Sends the receipt to the capture printer and decodes what arrived.
    test::DecodedEscPos print(const ThermalReceiptRequest& r, const QString& name) {
        // The server keeps earlier jobs, and tests call this in a loop, so the new job is
        // recognised by the count going up.
        const int before = static_cast<int>(printer.jobs().size());
        const std::optional<QString> failure = testing::waitForTask(sendThermalReceipt(r));
        EXPECT_EQ(failure.value_or(QString()), QString()) << name.toStdString();
        EXPECT_TRUE(printer.waitForJobs(before + 1)) << name.toStdString();
        // Without a new job, last() would return the previous receipt or fail on an empty list. An
        // empty result lets the caller's own checks fail instead. ASSERT macros cannot be used
        // here because the function returns a value.
        if (printer.jobs().size() <= before) return {};
        test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().last());
        EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        if (!decoded.raster.isNull()) test::saveReceiptPng(decoded.raster, name);
        return decoded;
    }

    // Sorts the codes so that the order in which the reader finds them does not matter. Expected
    // lists must be sorted too: "CODE-128:" comes before "QR-Code:".
    static QStringList codesIn(const QImage& image) {
        QStringList codes = test::readCodes(image);
        codes.sort();
        return codes;
    }

    test::TcpCaptureServer printer;
};

// Prints a partly paid and a settled sale on both roll widths. The partly paid one must carry a QR
// for the open 152200 - 100000 = 52200 beside the barcode, the settled one the barcode alone.
TEST_F(ThermalReceiptTest, ReceiptsOnBothRollsPrintTheirCodes) {
    struct Case {
        const char* name;
        PaperSize paper;
        SaleDocument document;
        QStringList codes;
    };
    const Case cases[] = {
        {"receipt_debt_k80",
         PaperSize::k80,
         partlyOnDebt(),
         {QStringLiteral("CODE-128:") + kCode, QStringLiteral("QR-Code:") + paymentPayload(QStringLiteral("52200"))}},
        {"receipt_debt_k58",
         PaperSize::k58,
         partlyOnDebt(),
         {QStringLiteral("CODE-128:") + kCode, QStringLiteral("QR-Code:") + paymentPayload(QStringLiteral("52200"))}},
        // Settled: a QR for the amount would invite a second payment.
        {"receipt_paid_k80", PaperSize::k80, paidInFull(), {QStringLiteral("CODE-128:") + kCode}},
        {"receipt_paid_k58", PaperSize::k58, paidInFull(), {QStringLiteral("CODE-128:") + kCode}},
    };
    for (const Case& c : cases) {
        const test::DecodedEscPos decoded = print(request(c.paper, c.document), QLatin1String(c.name));
        // The raster must fill the roll's dot width, 384 for 58 mm and 576 for 80 mm. Both are
        // multiples of 8, so a row packs into 48 or 72 whole bytes.
        EXPECT_EQ(decoded.raster.width(), c.paper == PaperSize::k58 ? 384 : 576) << c.name;
        EXPECT_EQ(decoded.drawerKicks, 1) << c.name;
        EXPECT_EQ(decoded.cuts, 1) << c.name;
        // Reading the codes is the point of this test, so a missing reader fails it. The layout
        // test below skips only its code check in that case.
        ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
        EXPECT_EQ(codesIn(decoded.raster), c.codes) << c.name;
    }
}

// Every case starts from the unpaid sale() and changes the request through adjust. feeds is the
// number of line feeds expected between the raster and the cut's own feeds: 3 for provisional
// bills and 5 for the others. drawer is the number of kicks: a provisional bill gives none,
// although the request asks for one.
TEST_F(ThermalReceiptTest, ProvisionalDepositLargeAndCompactLayouts) {
    struct Case {
        const char* name;
        PaperSize paper;
        std::function<void(ThermalReceiptRequest&)> adjust;
        int feeds;
        int drawer;
    };
    const Case cases[] = {
        {"provisional_k80", PaperSize::k80, [](ThermalReceiptRequest& r) { r.provisional = true; }, 3, 0},
        {"provisional_k58", PaperSize::k58, [](ThermalReceiptRequest& r) { r.provisional = true; }, 3, 0},
        {"deposit_k80", PaperSize::k80,
         [](ThermalReceiptRequest& r) {
             // A deposit of 50000 on 152200 leaves 102200 open. That would be an amount to ask
             // for, yet the slip must not show a payment QR.
             r.depositSlip = true;
             r.titleText = QStringLiteral("PHIẾU ĐẶT CỌC");
             r.document.paymentByCash = Decimal(50000);
             r.document.loanAmount = Decimal(102200);
         },
         5, 1},
        {"deposit_k58", PaperSize::k58,
         [](ThermalReceiptRequest& r) {
             r.depositSlip = true;
             r.titleText = QStringLiteral("PHIẾU ĐẶT CỌC");
             r.document.paymentByCash = Decimal(50000);
             r.document.loanAmount = Decimal(102200);
         },
         5, 1},
        {"large_k80", PaperSize::k80,
         [](ThermalReceiptRequest& r) {
             r.settings.receiptTemplate = ReceiptTemplate::large;
             r.document = paidInFull();
         },
         5, 1},
        {"compact_k80", PaperSize::k80,
         [](ThermalReceiptRequest& r) {
             r.settings.receiptTemplate = ReceiptTemplate::compact;
             r.document = paidInFull();
             r.tableService = true;
         },
         5, 1},
        // 58 mm rolls always take the standard layout.
        {"large_setting_k58", PaperSize::k58,
         [](ThermalReceiptRequest& r) {
             r.settings.receiptTemplate = ReceiptTemplate::large;
             r.document = paidInFull();
         },
         5, 1},
    };
    for (const Case& c : cases) {
        ThermalReceiptRequest r = request(c.paper, sale());
        c.adjust(r);
        const test::DecodedEscPos decoded = print(r, QLatin1String(c.name));
        EXPECT_EQ(decoded.drawerKicks, c.drawer) << c.name;
        // The raster, the feed, then the cut's own five feeds and ESC i.
        const qsizetype cut = decoded.events.indexOf(QStringLiteral("cut"));
        // A missing cut gives index -1, which stops the test here before the offsets below are
        // used. With 3 feeds, the 8 events before the cut must all be "lf" and the one before
        // those a raster.
        ASSERT_GE(cut, c.feeds + 5) << c.name;
        EXPECT_EQ(decoded.events.mid(cut - c.feeds - 5, c.feeds + 5), QStringList(c.feeds + 5, QStringLiteral("lf")))
            << c.name;
        EXPECT_TRUE(decoded.events.at(cut - c.feeds - 6).startsWith(QStringLiteral("raster"))) << c.name;
        if (!test::codeReaderAvailable()) continue;
        // Provisional bills and deposit slips never carry the payment QR.
        for (const QString& code : codesIn(decoded.raster)) {
            // The remaining cases are paid in full, so they must not show a payment QR either and
            // the check holds for the whole table.
            EXPECT_FALSE(code.startsWith(QStringLiteral("QR-Code:"))) << c.name;
        }
    }
}

// Only builds the bytes, without sending them. Two copies mean two cuts but a single kick, and
// that kick is the last event, after the final cut.
TEST_F(ThermalReceiptTest, CopiesShareOneRasterAndOneDrawerKick) {
    ThermalReceiptRequest r = request(PaperSize::k80, paidInFull());
    r.copies = 2;
    const test::DecodedEscPos two = test::decodeEscPos(testing::waitForTask(buildThermalBitmapBytes(r)));
    EXPECT_EQ(two.cuts, 2);
    EXPECT_EQ(two.drawerKicks, 1);
    EXPECT_EQ(two.events.last(), QStringLiteral("drawer"));
    // Zero copies still print one receipt.
    r.copies = 0;
    EXPECT_EQ(test::decodeEscPos(testing::waitForTask(buildThermalBitmapBytes(r))).cuts, 1);
    r.openDrawer = false;
    EXPECT_EQ(test::decodeEscPos(testing::waitForTask(buildThermalBitmapBytes(r))).drawerKicks, 0);
}

// Goes through the failures in turn on one request: no host, no listener, then unsuitable paper.
// An empty host is reported as text here, while the prepaid card slip ignores it silently.
TEST_F(ThermalReceiptTest, PrintFailuresComeBackAsText) {
    ThermalReceiptRequest r = request(PaperSize::k80, paidInFull());
    r.settings.printerHost.clear();
    EXPECT_EQ(testing::waitForTask(sendThermalReceipt(r)),
              QStringLiteral("Chưa cấu hình máy in nhiệt. Vào Cài đặt để chọn IP hoặc máy in."));
    r.settings.printerHost = QStringLiteral("127.0.0.1");
    r.settings.printerPort = test::TcpCaptureServer::closedPort();
    r.l = &lookupAppLocalizations(AppLanguage::En);
    const std::optional<QString> text = testing::waitForTask(sendThermalReceipt(r));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QStringLiteral("Print error: 127.0.0.1:"))) << text->toStdString();
    // The port is still the closed one, so getting the paper message shows that it takes
    // precedence over the connection error.
    r.settings.paperSize = PaperSize::a4;
    EXPECT_EQ(testing::waitForTask(sendThermalReceipt(r)),
              QStringLiteral("Print error: ") +
                  lookupAppLocalizations(AppLanguage::En).errorSheetPaperEscPos(QStringLiteral("A4")));
}

// Checks when a payment QR is offered and for how much: the open rest of 52200, the whole 152200
// when nothing is paid, and none at all once the sale is settled.
TEST_F(ThermalReceiptTest, PaymentQrData) {
    ThermalReceiptInputs inputs{.document = partlyOnDebt(), .bankBin = kBin, .bankAccount = kAccount};
    EXPECT_EQ(ThermalReceiptWidget::_paymentQrData(inputs), paymentPayload(QStringLiteral("52200")));
    inputs.document = sale();  // nothing paid yet: the whole amount
    EXPECT_EQ(ThermalReceiptWidget::_paymentQrData(inputs), paymentPayload(QStringLiteral("152200")));
    // Neither the code nor the id has a letter or digit left to use, so the purpose falls back to
    // the fixed text "THANH TOAN".
    inputs.document.code = QStringLiteral("#-/.");
    inputs.document.id = QStringLiteral("()");
    EXPECT_EQ(ThermalReceiptWidget::_paymentQrData(inputs), (EmvcoQr{.bankBin = kBin,
                                                                     .accountNumber = kAccount,
                                                                     .amount = QStringLiteral("152200"),
                                                                     .purpose = QStringLiteral("THANH TOAN")}
                                                                 .data()));
    inputs.document = paidInFull();
    EXPECT_EQ(ThermalReceiptWidget::_paymentQrData(inputs), std::nullopt);
    // Goes back to a sale that does yield a QR, so that an empty result below can only come from
    // the change made.
    inputs.document = partlyOnDebt();
    for (auto change : std::vector<std::function<void(ThermalReceiptInputs&)>>{
             [](ThermalReceiptInputs& in) { in.provisional = true; },
             [](ThermalReceiptInputs& in) { in.depositSlip = true; },
             [](ThermalReceiptInputs& in) { in.bankBin = QStringLiteral("  "); },
             [](ThermalReceiptInputs& in) { in.bankAccount.clear(); },
         }) {
        // Works on a copy so that each change acts alone. A bank number of spaces counts as
        // missing, just like an empty account.
        ThermalReceiptInputs changed = inputs;
        change(changed);
        EXPECT_EQ(ThermalReceiptWidget::_paymentQrData(changed), std::nullopt);
    }
}

// Starts from a member who gets the block and then breaks one condition at a time.
TEST_F(ThermalReceiptTest, LoyaltyBlockRule) {
    const LoyaltyProgram program{.customerCategoryIds = {QStringLiteral("VIP")}};
    SaleDocument member = partlyOnDebt();
    // The spaces test trimming, as the program lists the category as "VIP".
    member.customerCategoryId = QStringLiteral(" VIP ");
    EXPECT_TRUE(shouldPrintLoyaltyBlock(member, QStringLiteral("WALKIN"), program, true));
    EXPECT_FALSE(shouldPrintLoyaltyBlock(member, QStringLiteral("WALKIN"), program, false));
    // The second argument matches the sale's customerId "C42" once trimmed, and a sale to that
    // customer gets no block.
    EXPECT_FALSE(shouldPrintLoyaltyBlock(member, QStringLiteral(" C42 "), program, true));
    EXPECT_FALSE(shouldPrintLoyaltyBlock(member, QString(), std::nullopt, true));
    LoyaltyProgram inactive = program;
    inactive.dispStatus = QStringLiteral("0");
    EXPECT_FALSE(shouldPrintLoyaltyBlock(member, QString(), inactive, true));
    SaleDocument otherCategory = member;
    otherCategory.customerCategoryId = QStringLiteral("STAFF");
    EXPECT_FALSE(shouldPrintLoyaltyBlock(otherCategory, QString(), program, true));
    SaleDocument walkIn = member;
    walkIn.isDefaultCustomer = true;
    EXPECT_FALSE(shouldPrintLoyaltyBlock(walkIn, QString(), program, true));
    SaleDocument noPoints = member;
    // Both values are cleared together: no current balance and no points from this sale leave
    // nothing to show.
    noPoints.memberCurrentPoints.reset();
    noPoints.loyaltyPoints = 0;
    EXPECT_FALSE(shouldPrintLoyaltyBlock(noPoints, QString(), program, true));
}

TEST_F(ThermalReceiptTest, FontSizesAndTheDesignedTemplateChoice) {
    EXPECT_EQ(thermalFontSize(PaperSize::k58, ReceiptTemplate::standard), 19);
    EXPECT_EQ(thermalFontSize(PaperSize::k80, ReceiptTemplate::compact), 23);
    EXPECT_EQ(thermalFontSize(PaperSize::k80, ReceiptTemplate::large), 26);
    EXPECT_EQ(thermalFontSizeLg(PaperSize::k58, ReceiptTemplate::standard), 27);
    // A4 has a font size here, although sendThermalReceipt refuses that paper.
    EXPECT_EQ(thermalFontSizeLg(PaperSize::a4, ReceiptTemplate::large), 35);

    PosSettings settings;
    TemplateBill k80;
    k80.paperSize = QStringLiteral("K80");
    // Templates are stored as XML under the document type's name. useDesignedInvoice is not
    // touched before the first lookup, which succeeds, so it is on by default.
    settings.designedTemplates.insert(QStringLiteral("Invoice"), k80.toXml());
    settings.paperSize = PaperSize::k80;
    ASSERT_TRUE(designedTemplateForPrint(settings, TemplateType::invoice).has_value());
    // A K80 template does not fit the 58 mm roll, so the lookup returns nothing and the standard
    // receipt is used.
    settings.paperSize = PaperSize::k58;
    EXPECT_FALSE(designedTemplateForPrint(settings, TemplateType::invoice).has_value());
    QStringList infos;
    for (const LogRecord& record : AppLog::queuedRecords()) {
        if (record.level == LogLevel::Info) infos << record.message;
    }
    // Exactly one Info record is expected: the mismatch explains itself in the log, while the
    // matching lookup before it adds none.
    EXPECT_EQ(infos,
              QStringList{QStringLiteral("designed template Invoice is K80, printer is k58 — standard receipt")});
    settings.useDesignedInvoice = false;
    settings.paperSize = PaperSize::k80;
    EXPECT_FALSE(designedTemplateForPrint(settings, TemplateType::invoice).has_value());

    // A designed layout plugs in through the factory.
    settings.useDesignedInvoice = true;
    int built = 0;
    // The factory is set globally and captures built by reference, so it must be removed before
    // this test ends. The checks until then are EXPECTs, which let the test run on to that step.
    setDesignedReceiptFactory([&built](const TemplateBill&, TemplateType, const DesignedReceiptInputs& inputs) {
        ++built;
        EXPECT_EQ(inputs.width, 576);
        return std::make_shared<ReceiptSpace>(10);
    });
    ThermalReceiptRequest r = request(PaperSize::k80, paidInFull());
    // request() switches designed layouts off, so its settings are replaced by the ones holding
    // the template. The printer address is lost with them, which does not matter as nothing is
    // sent.
    r.settings = settings;
    EXPECT_EQ(buildThermalReceiptWidget(r, std::nullopt, std::nullopt)->heightFor(576), 10);
    EXPECT_EQ(built, 1);
    setDesignedReceiptFactory(nullptr);
    EXPECT_GT(buildThermalReceiptWidget(r, std::nullopt, std::nullopt)->heightFor(576), 10);
}

}  // namespace
}  // namespace vyk
