/*
 * Checks the text-mode ESC/POS slips (provisional bill, delivery slip and prepaid card slip) by
 * decoding the printer bytes back into lines and comparing them with the expected text. The bill
 * and delivery tests build their bytes from receiptOrder() through ReceiptBuilder, so no printer
 * is involved. The card slip is really sent, to a TcpCaptureServer on the loopback address, while
 * waitForTask runs the event loop until the coroutine ends. The fixture sets the number format
 * before each test, and the expected amounts depend on it.
 */
#include <gtest/gtest.h>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "core/pos_settings.h"
#include "core/receipt_template_config.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/prepaid_card_slip.h"
#include "hardware/printer/receipt_builder.h"
#include "l10n/app_localizations.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "wait_for_task.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using test::vi;
using test::en;

// Builds an order whose totals are written out by hand, so they must be kept in step with the
// lines: 52200 + 57000 = 109200, and 2 + 1.5 = 3.5 items. The bill's product discount of 8.800 is
// the sum of the two line reductions, 5800 + 3000. No payment field is set.
SaleDocument receiptOrder() {
    SaleDocument document{.id = QStringLiteral("DH1734150000000"), .code = QStringLiteral("DH.241214.3.00007")};
    // A discount by percentage: 10 % of 29000 is 2900, so the price is 26100, the reduction for
    // two is 5800 and the amount is 52200. The bill shows it as "(CK 10%)".
    SaleLine coffee{.productName = QStringLiteral("Cà phê sữa"),
                    .unitName = QStringLiteral("ly"),
                    .quantity = Decimal(2),
                    .productPrice = Decimal(29000),
                    .price = Decimal(26100),
                    .reductionPercent = Decimal(10),
                    .reductionAmount = Decimal(5800),
                    .amount = Decimal(52200)};
    // A discount by a fixed sum per unit: 40000 - 2000 = 38000, times 1.5 is 57000, with 3000
    // taken off in total. Only baseUnitName is set: the bill row is expected without a unit, the
    // delivery slip with "kg".
    SaleLine rice{.productName = QStringLiteral("Gạo ST25"),
                  .baseUnitName = QStringLiteral("kg"),
                  .quantity = Decimal::parse(QStringLiteral("1.5")),
                  .productPrice = Decimal(40000),
                  .price = Decimal(38000),
                  .reductionPrice = Decimal(2000),
                  .reductionAmount = Decimal(3000),
                  .amount = Decimal(57000)};
    document.details = {coffee, rice};
    document.quantity = Decimal::parse(QStringLiteral("3.5"));
    document.totalAmount = Decimal(109200);
    document.amount = Decimal(109200);
    document.invoiceFullName = QStringLiteral("Lê Văn Tám");
    document.customerName = QStringLiteral("Trần Bích");
    // The surrounding spaces test trimming: the bill must print "0909123456" right after its
    // label.
    document.customerPhone = QStringLiteral(" 0909123456 ");
    document.tableName = QStringLiteral("5");
    document.areaName = QStringLiteral("Sân");
    document.numOfGuest = 2;
    document.updDttm = DateTime::local(2024, 12, 14, 9, 5);
    return document;
}

// Gives each test the same number format and a freshly installed log, which TearDown drops again
// so that records do not carry over.
class TextReceiptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dots group thousands and a comma marks decimals, as in "52.200" and "1,50". The format
        // does not follow the slip's language: the bill with English labels expects the same
        // digits.
        applyNumberFormat(QStringLiteral("vi"));
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
    }
    void TearDown() override { AppLog::reset(); }
};

// Prints the same order at 32 and 48 columns. Only the rules and the padded rows depend on the
// width, so one expected list serves both. Labels and the staff, customer and area names are
// expected without diacritics, while the store name, address and product names keep theirs.
TEST_F(TextReceiptsTest, ProvisionalBillLinesAndTheFullWidthAmountDue) {
    for (const int width : {32, 48}) {
        const QByteArray bytes = ReceiptBuilder::invoice(
            receiptOrder(), QStringLiteral("12 Nguyễn Huệ"), ReceiptTemplateConfig{}, QStringLiteral("028 3822 1234"),
            QStringLiteral("Cảm ơn"), QStringLiteral("Cà phê Phương Nam"), ReceiptTemplate::standard, width, &vi());
        const test::DecodedEscPos decoded = test::decodeEscPos(bytes);
        ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        // Fills the gap so that the right part ends at the edge, but leaves at least one space. At
        // 32 columns the coffee row gets 32 - 24 - 6 = 2 spaces. The rice row already needs 27 + 6
        // = 33, so the minimum applies and the expected line is 34 characters long.
        const auto row = [width](const QString& left, const QString& right) {
            return left + QString(std::max<qsizetype>(1, width - left.size() - right.size()), u' ') + right;
        };
        const QString rule(width, u'-');
        EXPECT_EQ(decoded.textLines(),
                  (QStringList{QStringLiteral("Cà phê Phương Nam"),
                               QStringLiteral("12 Nguyễn Huệ"),
                               QStringLiteral("Dien thoai: 028 3822 1234"),
                               rule,
                               QStringLiteral("PHIEU TAM TINH"),
                               QStringLiteral("So hoa don: DH.241214.3.00007"),
                               QStringLiteral("Ngay gio ban: 14/12/2024 09:05"),
                               QStringLiteral("NV: Le Van Tam"),
                               QStringLiteral("Ban: San 5 (2 khach)"),
                               QStringLiteral("Khach hang: Tran Bich"),
                               QStringLiteral("Dien thoai: 0909123456"),
                               rule,
                               QStringLiteral("Cà phê sữa"),
                               row(QStringLiteral("  2 ly x 29.000 (CK 10%)"), QStringLiteral("52.200")),
                               QStringLiteral("Gạo ST25"),
                               row(QStringLiteral("  1,50  x 40.000 (CK 2.000)"), QStringLiteral("57.000")),
                               rule,
                               row(QStringLiteral("Tong so luong:"), QStringLiteral("3,50")),
                               row(QStringLiteral("Tong tien hang"), QStringLiteral("109.200")),
                               row(QStringLiteral("Giam gia SP:"), QStringLiteral("8.800")),
                               row(QStringLiteral("Chiet khau HD:"), QStringLiteral("0")),
                               row(QStringLiteral("Phu thu:"), QStringLiteral("0")),
                               row(QStringLiteral("KHACH PHAI TRA"), QStringLiteral("109.200")),
                               QString(),
                               QStringLiteral("Phieu tam tinh - chua thanh toan"),
                               QString(),
                               QString(),
                               QString(),
                               QString(),
                               QString()}))
            << width << "\n"
            << decoded.textLines().join(u'|').toStdString();
        // The amount due is tall and spans the whole line, ending at the right edge.
        const test::DecodedTextLine due = decoded.lines.at(22);
        // Row 22 is "KHACH PHAI TRA", counting the store name as 0. Adding or removing a row above
        // it in the bill means changing this index too.
        EXPECT_TRUE(due.tall);
        // Tall text keeps its normal width: 14 label and 7 amount characters leave 11 spaces at 32
        // columns and 27 at 48.
        EXPECT_EQ(due.text.size(), width);
        // In ESC/POS, alignment 1 is centred and 0 is left, so the address is centred and the
        // invoice number is not.
        EXPECT_EQ(decoded.lines.at(1).align, 1);
        EXPECT_EQ(decoded.lines.at(5).align, 0);
        EXPECT_TRUE(decoded.lines.at(0).tall);
        EXPECT_EQ(decoded.cuts, 1);
    }
}

// Uses one layout object for two bills, so a switch set for the first stays in force for the
// second unless it is changed in between.
TEST_F(TextReceiptsTest, ProvisionalBillSwitches) {
    ReceiptTemplateConfig layout;
    layout.showColUnitPrice = false;
    layout.bigStoreName = false;
    layout.showInvoiceNo = false;
    layout.showDate = false;
    layout.showTable = false;
    layout.showCustomer = false;
    layout.showTax = true;
    SaleDocument document = receiptOrder();
    // 8 % of 109200. The order's amount stays as it was, since only the tax row is compared.
    document.taxAmount = Decimal(8736);
    document.invoiceFullName = QString();  // present but empty: no staff line, no fallback
    document.updUser = QStringLiteral("admin");
    const QStringList lines =
        test::decodeEscPos(ReceiptBuilder::invoice(document, std::nullopt, layout, std::nullopt, std::nullopt,
                                                   QStringLiteral("Shop"), ReceiptTemplate::compact, 48, &en()))
            .textLines();
    // The title must stand alone between the two rules. A staff line taken from updUser, or a row
    // whose switch is off, would push the second rule away from index 3.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("Shop"), QString(48, u'-'),
                                            QStringLiteral("PROVISIONAL BILL"), QString(48, u'-')}));
    // The left part has 12 characters and the amount 6, which leaves 30 spaces. With the unit
    // price hidden, the row is expected without the unit name too.
    EXPECT_TRUE(lines.contains(QStringLiteral("  2 (CK 10%)") + QString(48 - 12 - 6, u' ') + QStringLiteral("52.200")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Tax") + QString(48 - 3 - 5, u' ') + QStringLiteral("8.736")));

    layout.showColUnitPrice = true;
    layout.singleLine = true;
    // Removes the "(CK 10%)" note but not the discount itself: the row shows the list price 29.000
    // beside the reduced amount 52.200.
    layout.showColDiscount = false;
    const QStringList single =
        test::decodeEscPos(ReceiptBuilder::invoice(receiptOrder(), std::nullopt, layout, std::nullopt, std::nullopt,
                                                   QStringLiteral("Shop"), ReceiptTemplate::standard, 48, &en()))
            .textLines();
    EXPECT_TRUE(
        single.contains(QStringLiteral("  2 x 29.000") + QString(48 - 12 - 6, u' ') + QStringLiteral("52.200")));
}

// Recipient, phone, address and delivery time come from the arguments, not from the order: the
// order is dated 14/12 at 09:05, yet the slip must show 15/12/2024 14:30. Item rows carry
// quantities and no prices.
TEST_F(TextReceiptsTest, DeliverySlip) {
    const QByteArray bytes = ReceiptBuilder::deliverySlip(
        receiptOrder(), QStringLiteral("12 Nguyễn Huệ"), *DateTime::local(2024, 12, 15, 14, 30), QStringLiteral("0909123456"),
        QStringLiteral("Trần Bích"), QStringLiteral("45 Lê Lợi, Quận 1"), QStringLiteral("Cà phê Phương Nam"), 32,
        &vi());
    const test::DecodedEscPos decoded = test::decodeEscPos(bytes);
    ASSERT_TRUE(decoded.error.isEmpty());
    const QString rule(32, u'-');
    // Quantities are shorter here than on the bill, "1,5" and "3,5" against "1,50" and "3,50". The
    // padded rows fill 32 columns: 14 + 15 + 3 for the total and 15 + 2 + 15 for the signatures.
    EXPECT_EQ(decoded.textLines(),
              (QStringList{QStringLiteral("Cà phê Phương Nam"),
                           QStringLiteral("12 Nguyễn Huệ"),
                           rule,
                           QStringLiteral("PHIEU GIAO HANG"),
                           QStringLiteral("Ma don hang: DH.241214.3.00007"),
                           QStringLiteral("Nguoi nhan hang: Tran Bich"),
                           QStringLiteral("Dien thoai: 0909123456"),
                           QStringLiteral("Dia chi nhan: 45 Le Loi, Quan 1"),
                           QStringLiteral("Ngay giao hang: 15/12/2024 14:30"),
                           rule,
                           QStringLiteral("Cà phê sữa"),
                           QStringLiteral("  2 ly"),
                           QStringLiteral("Gạo ST25"),
                           QStringLiteral("  1,5 kg"),
                           rule,
                           QStringLiteral("Tong so luong:") + QString(15, u' ') + QStringLiteral("3,5"),
                           QString(),
                           QStringLiteral("Nguoi giao hang") + QString(2, u' ') + QStringLiteral("Nguoi nhan hang"),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString()}));
}

TEST_F(TextReceiptsTest, TheCardSlipShowsOnlyTheCardsLastFour) {
    EXPECT_EQ(maskedCardNumber(QStringLiteral("9704123456781234")), QStringLiteral("****1234"));
    EXPECT_EQ(maskedCardNumber(QStringLiteral("12345")), QStringLiteral("****2345"));
    // With four characters or fewer, the last four would be the whole number, so only the stars
    // remain.
    EXPECT_EQ(maskedCardNumber(QStringLiteral("1234")), QStringLiteral("****"));
    EXPECT_EQ(maskedCardNumber(QString()), QStringLiteral("****"));

    test::TcpCaptureServer printer;
    PosSettings settings;
    settings.printerHost = QStringLiteral("127.0.0.1");
    settings.printerPort = printer.port();
    // This paper size gives the 32 columns that the padding sums below start from.
    settings.paperSize = PaperSize::k58;
    // An empty optional means the slip was sent; a failure comes back as text instead.
    EXPECT_EQ(testing::waitForTask(printThermalPrepaidCard(settings, Decimal(52200), Decimal(447800),
                                                           QStringLiteral("9704123456781234"),
                                                           QStringLiteral("Nguyễn Văn An"), vi())),
              std::nullopt);
    // Stops the test if no job arrives, because jobs().at(0) needs one.
    ASSERT_TRUE(printer.waitForJobs(1));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().at(0));
    const QStringList lines = decoded.textLines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.at(0), QStringLiteral("THANH TOÁN THẺ"));
    // 8 label and 13 name characters leave 11 spaces. This slip keeps its diacritics, and each
    // accented letter counts as one column.
    EXPECT_EQ(lines.at(1), QStringLiteral("Chủ thẻ:") + QString(32 - 8 - 13, u' ') + QStringLiteral("Nguyễn Văn An"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Số thẻ:") + QString(32 - 7 - 8, u' ') + QStringLiteral("****1234"));
    EXPECT_EQ(lines.at(4), QStringLiteral("Số tiền:") + QString(32 - 8 - 6, u' ') + QStringLiteral("52.200"));
    // Searches the raw bytes rather than the decoded lines, so the full number is also caught
    // outside the text rows.
    EXPECT_FALSE(printer.jobs().at(0).contains("9704123456781234"));

    // No receipt printer: nothing printed, nothing to say.
    settings.printerHost.clear();
    EXPECT_EQ(testing::waitForTask(printThermalPrepaidCard(settings, Decimal(1), Decimal(2), QStringLiteral("1"),
                                                           QStringLiteral("A"), en())),
              std::nullopt);
    settings.printerHost = QStringLiteral("127.0.0.1");
    // A port without a listener makes the connection fail, so the error path runs without waiting
    // for a real printer.
    settings.printerPort = test::TcpCaptureServer::closedPort();
    const std::optional<QString> failure = testing::waitForTask(
        printThermalPrepaidCard(settings, Decimal(1), Decimal(2), QStringLiteral("1"), QStringLiteral("A"), en()));
    ASSERT_TRUE(failure.has_value());
    // Only the start is compared, as the text after the host is left open.
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Print error: 127.0.0.1:"))) << failure->toStdString();
}

}  // namespace
}  // namespace vyk
