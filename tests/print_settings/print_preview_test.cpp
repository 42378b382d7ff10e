/*
 * Checks what the print previews are fed with, mostly without drawing: the sample sale, the
 * receipt request, the PDF options, the QR data and the key that identifies a receipt preview.
 * Pending settings and a context of parameters, location name and table service go in together
 * with the sample. The receipt path builds a request from them and derives the key from it; the
 * PDF path builds options that the page renderer then takes. One test draws a page to show that
 * missing QR data does not stop the preview.
 */
#include <gtest/gtest.h>

#include "application/print_settings/print_preview.h"
#include "core/template_bill.h"
#include "domain/date_time.h"
#include "l10n/app_localizations.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using test::en;

SaleDocument previewSample() {
    return printSettingsSampleSale(DateTime::now());
}

// Other tests rest on these amounts: the deposit slip splits the 50000 into what is paid and what
// is still owed.
TEST(PrintPreviewInputs, TheSampleSaleHoldsTheDocumentedAmounts) {
    const SaleDocument sample = previewSample();
    EXPECT_EQ(sample.code, "BL.000001");
    ASSERT_EQ(sample.details.size(), 2u);
    EXPECT_EQ(sample.details[0].productName, "Nước suối Lavie");
    EXPECT_EQ(sample.details[1].amount, Decimal(45000));
    EXPECT_EQ(sample.totalAmount, Decimal(55000));
    EXPECT_EQ(sample.amount, Decimal(50000));
    EXPECT_EQ(sample.changeAmount, Decimal(5000));
    EXPECT_EQ(sample.loyaltyPoints, 500);
}

// For an order, table service decides the form: without tables a deposit slip, with tables a
// provisional bill. An invoice preview ignores that switch.
TEST(PrintPreviewInputs, OrderPreviewIsADepositSlipOrAProvisionalBill) {
    PosSettings pending;
    PrintPreviewContext retail;
    SystemParams params;
    params.orderReceiptTitle = QStringLiteral("HÓA ĐƠN BÁN LẺ");  // the invoice default: the order word wins
    params.receiptTitle = QStringLiteral("HÓA ĐƠN BÁN HÀNG");
    retail.params = params;
    const ThermalReceiptRequest deposit = thermalPreviewRequest(pending, true, retail, en(), previewSample());
    EXPECT_TRUE(deposit.depositSlip);
    EXPECT_FALSE(deposit.provisional);
    // The slip shows a part payment: 20000 in cash and 30000 owed make up the sample's 50000.
    EXPECT_EQ(deposit.document.paymentByCash, Decimal(20000));
    EXPECT_EQ(deposit.document.loanAmount, Decimal(30000));
    EXPECT_EQ(deposit.titleText, "ORDER");
    EXPECT_EQ(deposit.templateType, TemplateType::order);

    PrintPreviewContext tables = retail;
    tables.serveTables = true;
    const ThermalReceiptRequest bill = thermalPreviewRequest(pending, true, tables, en(), previewSample());
    EXPECT_TRUE(bill.provisional);
    EXPECT_FALSE(bill.depositSlip);
    // The provisional bill is no deposit, so nothing is shown as owed, and its title comes from
    // receiptTitle and not from the order title.
    EXPECT_EQ(bill.document.loanAmount, Decimal(0));
    EXPECT_EQ(bill.titleText, "HÓA ĐƠN BÁN HÀNG");
    EXPECT_EQ(bill.templateType, TemplateType::temporary);

    // The same context with tables on, but not as an order: the result is an ordinary invoice.
    const ThermalReceiptRequest invoice = thermalPreviewRequest(pending, false, tables, en(), previewSample());
    EXPECT_EQ(invoice.templateType, TemplateType::invoice);
    EXPECT_FALSE(invoice.provisional);
}

// The receipt swaps the default store name for the location's name, while the PDF keeps the store
// name as long as it has one.
TEST(PrintPreviewInputs, TheDefaultStoreNameGivesWayOnlyOnTheReceipt) {
    PosSettings pending;  // store name "VYK POS"
    PrintPreviewContext context;
    context.locationName = QStringLiteral("Quán Phở Sài Gòn");
    EXPECT_EQ(thermalPreviewRequest(pending, false, context, en(), previewSample()).storeName, "Quán Phở Sài Gòn");
    EXPECT_EQ(pdfPreviewOptions(pending, context, en(), previewSample()).storeName, "VYK POS");
    context.locationName.reset();
    // With the default store name and no location name, the receipt shows the placeholder text.
    EXPECT_EQ(thermalPreviewRequest(pending, false, context, en(), previewSample()).storeName, "Location name");
    pending.storeName.clear();
    // The PDF reaches the same placeholder once its own store name is empty.
    EXPECT_EQ(pdfPreviewOptions(pending, context, en(), previewSample()).storeName, "Location name");
}

TEST(PrintPreviewInputs, ABankTheQrCannotEncodeLeavesTheQrOut) {
    SystemParams params;
    EXPECT_FALSE(pdfPreviewQrData(params, previewSample())) << "no bank";
    params.bankBin = QStringLiteral("970436");
    params.bankAccountNumber = QStringLiteral("0071000123456");
    const std::optional<QString> qr = pdfPreviewQrData(params, previewSample());
    ASSERT_TRUE(qr.has_value());
    EXPECT_TRUE(qr->contains("0071000123456"));
    // The transfer text carries BL.000001 as BL000001.
    EXPECT_TRUE(qr->contains("BL000001")) << "the code without its points";

    params.bankAccountNumber = QStringLiteral("Số tài khoản");  // not ASCII: no payload can hold it
    EXPECT_FALSE(pdfPreviewQrData(params, previewSample()));
    params.bankAccountNumber = QString(120, QLatin1Char('1'));  // longer than a field may be
    EXPECT_FALSE(pdfPreviewQrData(params, previewSample()));
    PosSettings pending;
    pending.paperSize = PaperSize::a5;
    PrintPreviewContext context;
    context.params = params;
    const PdfInvoiceOptions options = pdfPreviewOptions(pending, context, en(), previewSample());
    // The options drop the QR instead of failing, so a wrong account number in the settings costs
    // the code and not the whole page.
    EXPECT_FALSE(options.qrData.has_value());
    const QList<QImage> pages = renderPdfPreviewPages(previewSample(), PaperSize::a5, options, 1.0);
    ASSERT_EQ(pages.size(), 1) << "the preview still shows its page";
    // A5 is 148 mm wide: 148 / 25.4 * 72 is about 419.5 points, so at scale 1.0 the image is about
    // 420 pixels wide, with 2 allowed for rounding.
    EXPECT_NEAR(pages.first().width(), 420, 2);
}

// The key covers what changes the picture. Host, port and transport do not, so editing them must
// leave it equal.
TEST(PrintPreviewInputs, ThePreviewKeyIgnoresHowThePrinterIsReached) {
    PosSettings pending;
    PrintPreviewContext context;
    const auto keyOf = [&](const PosSettings& settings) {
        return thermalPreviewKey(thermalPreviewRequest(settings, false, context, en(), previewSample()), false, en());
    };
    const ThermalPreviewKey base = keyOf(pending);
    PosSettings moved = pending;
    moved.printerHost = QStringLiteral("10.0.0.9");
    moved.printerPort = 9101;
    moved.printerTransport = PrinterTransport::windows;
    EXPECT_EQ(keyOf(moved), base);
    PosSettings percent = pending;
    // Showing the discount as a percentage changes the printed text, so the key must differ or an
    // outdated picture would pass as current.
    percent.discountAsPercent = true;
    EXPECT_NE(keyOf(percent), base);
}

}  // namespace
}  // namespace vyk
