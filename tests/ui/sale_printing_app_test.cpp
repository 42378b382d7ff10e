// What the sale screens print after payment and for an order, through the
// whole application on the demo store: the texts the cashier reads, the
// order slip read back from the capture printer against the print
// settings' preview, and a print dialog closed without printing.
#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "application/catalog_extras/system_params_loader.h"
#include "application/print_settings/print_preview.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/session_providers.h"
#include "application/sale/sale_pay_flow.h"
#include "application/shift/session_report_print.h"
#include "hardware/printer/sheet_printer.h"
#include "hardware/printer/thermal_raster.h"
#include "support/escpos_decoder.h"
#include "support/page_sale_host.h"
#include "support/pdf_tools.h"
#include "support/print_dialog_wait.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/widget_sale_printing.h"

namespace vyk {
namespace {

using PrintingPageHost = test::PageSaleHost;

// The three prices are equal, so totals do not depend on which of them a sale takes: two cans make
// 30 000, four make 60 000.
Product printingProduct() {
    Product product;
    product.productId = QStringLiteral("2024120500050000001");
    product.productCode = QStringLiteral("SP00001");
    product.productName = QStringLiteral("Bia Sài Gòn Xanh lon 330ml");
    product.price = Decimal(15000);
    product.priceBigSale = Decimal(15000);
    product.wholesalePrice = Decimal(15000);
    product.unitName = QStringLiteral("lon");
    product.defaultProductCategoryId = QStringLiteral("2024120500040000002");
    return product;
}

/// One row of a 1-bit picture: true where a dot prints.
std::vector<bool> decodedRow(const QImage& image, int y) {
    // Grey below 128 counts as a printed dot: black (0) gives true, white (255) gives false. The
    // result has the same form as rasterRow's, so the two can be compared with ==.
    std::vector<bool> row(static_cast<size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x) row[static_cast<size_t>(x)] = qGray(image.pixel(x, y)) < 128;
    return row;
}

// Reads the packed form, eight dots to a byte with the leftmost in the highest bit. For x = 10
// that is byte 1, bit 5. The row must lie within heightLines, as nothing checks it here.
std::vector<bool> rasterRow(const ThermalRaster& raster, int y) {
    std::vector<bool> row(static_cast<size_t>(raster.widthDots));
    // Read as unsigned bytes, so that a byte with its top bit set is not a negative number when
    // shifted.
    const auto* bytes = reinterpret_cast<const unsigned char*>(raster.raster.constData()) + y * raster.bytesPerRow();
    for (int x = 0; x < raster.widthDots; ++x) row[static_cast<size_t>(x)] = (bytes[x / 8] >> (7 - x % 8)) & 1;
    return row;
}

// A row without any dots at all, of width zero, also counts as blank.
bool blankRow(const std::vector<bool>& row) {
    return std::none_of(row.begin(), row.end(), [](bool dot) { return dot; });
}

// Holds the test bodies that the normal and the tile screen share. The two fixtures below differ
// in the sale mode and path they pass in, so each scenario can run on both screens.
class SalePrintingApp : public test::MinimartSaleApp {
protected:
    // Every mode other than normal is treated as the tile screen when the page host is made.
    SalePrintingApp(SaleMode mode, QString path)
        : MinimartSaleApp(mode, std::move(path)),
          _kind(mode == SaleMode::normal ? SaleScreenKind::normal : SaleScreenKind::tile) {}
    void TearDown() override {
        // The sink is set for SheetPrinter as a whole and not for one object, so it is cleared
        // here lest it carry over into the next test.
        SheetPrinter::setSink(nullptr);
        MinimartSaleApp::TearDown();
    }

    // Waits until the change is stored, so that a print started afterwards sees it. The change
    // gets a copy of the settings and returns the new ones. A failed wait ends this helper but not
    // the test that called it.
    void updateSettings(std::function<PosSettings(PosSettings)> change) {
        auto pending = test::start(test::asDone(container().read(posSettingsProvider).update(std::move(change))));
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    }
    CurrentSale& sale() { return container().read(currentSaleProvider); }
    const SaleScreenKind _kind;

    /// Pays the cart in cash by keys with "pay and print"; the snack bars. A
    /// print dialog is closed, or prints to `pdfPath` when one is given.
    QStringList payAndPrint(QWidget* page, const QString& pdfPath = QString()) {
        // A new host for each payment, so the snack bars returned are those of this payment alone.
        PrintingPageHost host(page, _kind);
        SalePayFlow flow(salePayServicesOf(container()));
        // Two cans at 15 000 make 30 000; the 50 000 typed below covers it with 20 000 to give
        // back.
        sale().addProduct(printingProduct(), false, Decimal(2));
        // The payment runs on while the test presses keys. It uses the local host and flow, which
        // is why the function waits for it to finish before returning.
        auto paying = test::start(test::asDone(flow.payFlow(host, PaymentMethod::cash)));
        EXPECT_TRUE(test::waitShownChild(root->window(), QStringLiteral("payAmountField")));
        // Clears the field first, so the digits are not added to an amount already there.
        test::pressFocused(Qt::Key_Delete);
        // A digit's character code equals its Qt key code, '5' being Qt::Key_5, so one value
        // serves for both.
        for (QChar c : QStringLiteral("50000")) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
        test::pressShownButton(root->window(), QStringLiteral("payConfirmPrint"));
        // A4/A5: the system print dialog opens and is closed without printing.
        QPrintDialog* dialog = nullptr;
        // Ends on either outcome. A thermal receipt opens no dialog, and without the second
        // condition such a payment would sit out the full 15 seconds. The assignment inside the
        // condition is intended.
        test::waitUntil([&] { return (dialog = test::visiblePrintDialog()) != nullptr || paying.finished(); }, 15000);
        if (dialog && pdfPath.isEmpty()) dialog->reject();
        if (dialog && !pdfPath.isEmpty()) {
            // The file name has to be set before the dialog is accepted, since printing starts
            // from that. With a name ending in .pdf, QPrinter writes a PDF.
            dialog->printer()->setOutputFileName(pdfPath);
            dialog->done(QDialog::Accepted);
        }
        EXPECT_TRUE(test::waitUntil([&] { return paying.finished(); }, 15000));
        return host.snackBars;
    }

    /// Runs `print` for a member's sale with the points lookup held, closes
    /// the application meanwhile: the print ends cancelled, nothing printed.
    void expectAPrintHeldInThePointsLookupToStop(
        const std::function<QCoro::Task<PrintReport>(ProviderContainer&, SaleDocument&)>& print) {
        // The points request is the place where the print is caught: its answer is delayed, and
        // the application is closed in between.
        ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
        sale().addProduct(printingProduct(), false, Decimal(2));
        // A copy of the cart's sale, so the code and customer set here do not touch the cart. It
        // must outlive the print, which receives it by reference.
        SaleDocument document = sale().state();
        document.code = QStringLiteral("HD-HELD");
        document.customerId = QStringLiteral("KH-HELD");
        // With no points known on the document, the print has to ask the service for them.
        document.memberCurrentPoints.reset();
        const QString lookup = QStringLiteral("/api/loyalty/customer/KH-HELD");
        // The answer comes after a second, which leaves time to close the application while the
        // print still waits.
        service.enqueue("GET", lookup, test::FakeReply::json(Json{{"points", 7}}).withDelay(1000));
        auto printing = test::start(print(container(), document));
        // Either the request has gone out or the print has ended early. The next check tells the
        // two apart and fails on the second.
        ASSERT_TRUE(test::waitUntil([&] { return service.count("GET", lookup) == 1 || printing.finished(); }));
        ASSERT_FALSE(printing.finished()) << "the print did not wait for the points";
        // Closes the application with the lookup still unanswered. From here on, container() must
        // not be used.
        root.reset();
        ASSERT_TRUE(test::waitUntil([&] { return printing.finished(); }));
        EXPECT_EQ(printing.value()->outcome, PrintOutcome::cancelled);
        // A few more turns of the event loop, so that a job sent late would show up in the list
        // checked next.
        test::pump(10);
        EXPECT_TRUE(printer.jobs().isEmpty());
    }

    // Pays once in each language on the same page and expects the confirmation in that language,
    // plus one printed job for each payment.
    void receiptTextsAfterPayment() {
        QWidget* page = openSaleScreenAs(QStringLiteral("quanly"));
        ASSERT_NE(page, nullptr);
        const struct {
            const char* language;
            QString printed;
        } cases[] = {{"vi", QStringLiteral("Đã in hóa đơn")},
                     {"en", QStringLiteral("Invoice printed")},
                     {"fr", QStringLiteral("Facture imprimée")}};
        int jobs = 0;
        for (const auto& c : cases) {
            // Set for one pass of the loop; leaving the scope ends it before the next language is
            // set.
            test::LanguageScope language{QString::fromLatin1(c.language)};
            const QStringList said = payAndPrint(page);
            ASSERT_EQ(said.size(), 1) << c.language;
            // The snack bar has the payment's text first and the printing result on a line of its
            // own, so the line break is part of the comparison. The size check above makes said[0]
            // valid.
            EXPECT_TRUE(said[0].endsWith(u'\n' + c.printed)) << c.language << ": " << said[0].toStdString();
            // The jobs add up over the loop, so 1, 2 and then 3 are waited for.
            EXPECT_TRUE(printer.waitForJobs(++jobs)) << c.language;
        }
        // Lines still waiting in the log are brought to the sink before they are counted.
        AppLog::flush();
        test::pump();
        // One timing line for each of the three payments; more are allowed.
        EXPECT_GE(sink->lines().filter(QStringLiteral("receipt prep ")).size(), 3) << "the preparation is timed";
    }

    /// On A4 the receipt goes to the print dialog; closed, nothing is said to be printed.
    void closedPrintDialogAfterPayment() {
        QWidget* page = openSaleScreenAs(QStringLiteral("quanly"));
        ASSERT_NE(page, nullptr);
        // A4 sends the receipt to the system print dialog, which payAndPrint closes when it has no
        // PDF path.
        updateSettings([](PosSettings s) {
            s.paperSize = PaperSize::a4;
            return s;
        });
        // English is fixed so that the word "printed" can be searched for below.
        test::LanguageScope english{QStringLiteral("en")};
        const QStringList said = payAndPrint(page);
        ASSERT_EQ(said.size(), 1);
        // No line break means that the snack bar ends with the payment's text and has no printing
        // result after it.
        EXPECT_FALSE(said[0].contains(u'\n')) << said[0].toStdString();
        EXPECT_FALSE(said[0].contains(QStringLiteral("printed"))) << said[0].toStdString();
        EXPECT_TRUE(printer.jobs().isEmpty()) << "nothing reached the receipt printer";
    }
};

class NormalSalePrintingTest : public SalePrintingApp {
protected:
    NormalSalePrintingTest() : SalePrintingApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
};

class QuickSalePrintingTest : public SalePrintingApp {
protected:
    QuickSalePrintingTest() : SalePrintingApp(SaleMode::button, QStringLiteral("/pos")) {}
};

TEST_F(NormalSalePrintingTest, TheReceiptAfterPaymentSaysInvoicePrintedInEachLanguage) {
    receiptTextsAfterPayment();
}

TEST_F(QuickSalePrintingTest, TheReceiptAfterPaymentSaysInvoicePrintedInEachLanguage) {
    receiptTextsAfterPayment();
}

TEST_F(NormalSalePrintingTest, AClosedPrintDialogAfterPaymentSaysNothingPrinted) {
    closedPrintDialogAfterPayment();
}

TEST_F(QuickSalePrintingTest, AClosedPrintDialogAfterPaymentSaysNothingPrinted) {
    closedPrintDialogAfterPayment();
}

/// The A4 shift report whose print dialog is closed says nothing printed.
TEST_F(NormalSalePrintingTest, AClosedPrintDialogForTheShiftReportSaysNothingPrinted) {
    // The shift report follows the same rule as the invoice, but has no payment to announce, so
    // the snack bars must stay empty.
    QWidget* page = openSaleScreenAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    updateSettings([](PosSettings s) {
        s.paperSize = PaperSize::a4;
        return s;
    });
    PrintingPageHost host(page, _kind);
    // Only the opening time is set; the summary is left at its defaults, as the figures play no
    // part here.
    WorkSession shift;
    shift.openedAt = DateTime::now();
    auto report = test::start(test::asDone(
        printSessionReport(container(), host, shift, SessionSummary{}, Decimal(100000), QStringLiteral("quanly"))));
    QPrintDialog* dialog = test::waitForPrintDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return report.finished(); }));
    EXPECT_TRUE(host.snackBars.isEmpty()) << host.snackBars.join(u'|').toStdString();
}

/// The A4 invoice shows the store phone the server knows over the one
/// configured; an empty cart's bill says so.
TEST_F(NormalSalePrintingTest, TheA4InvoiceShowsTheServersPhoneAndAnEmptyBillSaysSo) {
    QWidget* page = openSaleScreenAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(test::pdfToolsAvailable());
    const std::optional<Session> session = container().read(sessionProvider).state();
    // The test needs a phone from the server. Without one it could not tell which of the two
    // numbers was printed.
    ASSERT_TRUE(session && session->locationPhone);
    // The configured number is there as a decoy that must not appear in the PDF.
    updateSettings([](PosSettings s) {
        s.paperSize = PaperSize::a4;
        s.storePhone = QStringLiteral("0900 111 222");
        return s;
    });
    // The folder and the PDF are removed when the test ends. The file below is declared later, so
    // it is closed before that.
    QTemporaryDir pdfDir;
    const QString path = pdfDir.filePath(QStringLiteral("invoice.pdf"));
    // payAndPrint returns after the payment has finished, so the PDF can be read straight away.
    const QStringList said = payAndPrint(page, path);
    ASSERT_EQ(said.size(), 1);
    // The device's language may come back with the settings: any of the three.
    const QString printedLine = said[0].section(u'\n', 1);
    EXPECT_TRUE(printedLine.startsWith(QStringLiteral("Invoice ")) ||
                printedLine.startsWith(QStringLiteral("Đã in hóa đơn ")) ||
                printedLine.startsWith(QStringLiteral("Facture ")))
        << said[0].toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = test::pdfText(file.readAll());
    EXPECT_TRUE(text.contains(*session->locationPhone)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0900 111 222"))) << text.toStdString();

    // A sale without lines. It must be answered before any printing, with an outcome of its own
    // and a message for the cashier.
    SaleDocument empty;
    empty.id = QStringLiteral("EMPTY");
    auto bill = test::start(container().read(saleCompletionProvider)->printCartInvoice(empty));
    ASSERT_TRUE(test::waitUntil([&] { return bill.finished(); }));
    EXPECT_EQ(bill.value()->outcome, PrintOutcome::nothingToPrint);
    // Any of the three languages is accepted, for the same reason as with the printed line above.
    EXPECT_TRUE(
        QStringList({QStringLiteral("Empty order — no products yet"), QStringLiteral("Đơn trống — chưa có sản phẩm"),
                     QStringLiteral("Commande vide — aucun produit")})
            .contains(bill.value()->message))
        << bill.value()->message.toStdString();
}

/// A print held in the member's points lookup when the application closes
/// stops there: nothing is printed and nothing reads the gone services.
TEST_F(NormalSalePrintingTest, AReceiptHeldInThePointsLookupStopsWhenTheApplicationCloses) {
    // The same hold is tried on both ways to print a sale: here the receipt, in the next test the
    // cart's bill.
    expectAPrintHeldInThePointsLookupToStop(
        [](ProviderContainer& c, SaleDocument& d) { return printThermalReceiptReport(c, d); });
}

TEST_F(NormalSalePrintingTest, ABillHeldInThePointsLookupStopsWhenTheApplicationCloses) {
    expectAPrintHeldInThePointsLookupToStop(
        [](ProviderContainer& c, SaleDocument& d) { return printCartInvoice(c, d); });
}

/// The order slip printed on the capture printer shows, down to its title,
/// what the print settings' preview of an order shows: the location's name
/// and "ORDER" / "ĐƠN HÀNG".
TEST_F(NormalSalePrintingTest, TheOrderSlipShowsTheTitleAndStoreNameOfThePreview) {
    // Compares the printed slip with the preview dot by dot, from below the barcode to the end of
    // the title. What follows the title is left out, as the preview shows a sample sale.
    QWidget* page = openSaleScreenAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    const std::optional<Session> session = container().read(sessionProvider).state();
    ASSERT_TRUE(session && session->locationName);
    // The preview shows the configured address and phone: the same as the server's.
    const QString phone = session->locationPhone.value_or(QString());
    // Address and phone stand above or near the title, so they must be the same on both sides for
    // the rows to match.
    updateSettings([phone](PosSettings s) {
        s.storeAddress = QStringLiteral("12 Lê Lợi, Quận 1");
        s.storePhone = phone;
        return s;
    });
    const std::shared_ptr<SaleCompletion> completion = container().read(saleCompletionProvider);
    int jobs = 0;
    for (const char* language : {"en", "vi"}) {
        test::LanguageScope scope{QString::fromLatin1(language)};
        PrintingPageHost host(page, _kind);
        // Four cans make 60 000; with the 20 000 deposit typed below, 40 000 stays open.
        sale().addProduct(printingProduct(), false, Decimal(4));
        auto placing = test::start(test::asDone(completion->placeOrder(host)));
        ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("payTileRow"))) << language;
        test::pressFocused(Qt::Key_Return);  // a cash deposit
        ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("depositAmountLine")));
        for (QChar c : QStringLiteral("20000")) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
        test::pressShownButton(root->window(), QStringLiteral("depositConfirmPrint"));
        // One more question follows the deposit. placeOrder does not finish until it is answered,
        // and No is pressed here.
        ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("v1ConfirmNo")));
        test::pressShownButton(root->window(), QStringLiteral("v1ConfirmNo"));
        ASSERT_TRUE(test::waitUntil([&] { return placing.finished(); }, 15000));
        ASSERT_TRUE(printer.waitForJobs(++jobs)) << language;
        // The newest job is this language's slip, because the wait above counted one job for each
        // pass.
        const QImage slip = test::decodeEscPos(printer.jobs().back()).raster;
        ASSERT_FALSE(slip.isNull());

        // The preview exactly as the print settings screen builds it.
        const AppLocalizations& l = appL10n();
        const PosSettings pending = *container().read(posSettingsProvider).value();
        PrintPreviewContext context;
        context.locationName = session->locationName;
        context.hotline = session->locationHotline;
        context.logoBytes = session->locationLogoBytes;
        context.params = loadedSystemParams(container().read(systemParamsProvider));
        const SaleDocument sample = printSettingsSampleSale(DateTime::now());
        const ThermalReceiptRequest shown = thermalPreviewRequest(pending, true, context, l, sample);
        // The store's own order title when it has one, else "ORDER" / "ĐƠN HÀNG".
        const QString storeTitle = context.params ? context.params->orderReceiptTitle.trimmed() : QString();
        // The cast to std::string makes this compare the text; two char pointers would be compared
        // by address.
        EXPECT_EQ(shown.titleText, !storeTitle.isEmpty()
                                       ? storeTitle
                                       : QString::fromUtf8(language == std::string("vi") ? "ĐƠN HÀNG" : "ORDER"));
        EXPECT_EQ(shown.storeName, *session->locationName);
        // Drawn at the slip's own width, since rows of different widths could never be equal.
        const ThermalRaster preview = imageToRaster(renderThermalPreview(shown), slip.width());
        // Where the title lies: the first rows that change with it.
        ThermalReceiptRequest retitled = shown;
        // A second preview that differs in the title alone. The first row where the two differ is
        // where the title begins, so no position has to be written into the test.
        retitled.titleText = QStringLiteral("X");
        const ThermalRaster other = imageToRaster(renderThermalPreview(retitled), slip.width());
        int titleStart = 0;
        // Stops at the end of the shorter picture. If the title made no difference, the check
        // below would fail.
        while (titleStart < preview.heightLines && titleStart < other.heightLines &&
               rasterRow(preview, titleStart) == rasterRow(other, titleStart)) {
            ++titleStart;
        }
        // Runs on to the next blank row. If the pictures first differ at row 120 and the ink goes
        // on to row 149, titleEnd is 150 and row 149 is the last one compared.
        int titleEnd = titleStart;
        while (titleEnd < preview.heightLines && !blankRow(rasterRow(preview, titleEnd))) ++titleEnd;
        ASSERT_GT(titleEnd, titleStart) << "the preview shows a title";
        ASSERT_GE(slip.height(), titleEnd);
        // The barcode on top carries each document's own code: the rows below it.
        int from = 0;
        // Skips the blank margin and then the inked rows of the barcode. Without a barcode the
        // comparison starts at row 0.
        if (shown.printBarcode) {
            while (from < titleStart && blankRow(rasterRow(preview, from))) ++from;
            while (from < titleStart && !blankRow(rasterRow(preview, from))) ++from;
        }
        // Some rows must remain above the title, or the part with the store's name would go
        // unchecked.
        ASSERT_LT(from, titleStart);
        // Stops at the first row that differs and names it, instead of reporting each row after it
        // as well.
        for (int y = from; y < titleEnd; ++y) {
            ASSERT_EQ(decodedRow(slip, y), rasterRow(preview, y)) << language << ": row " << y << " of " << titleEnd;
        }
    }
}

}  // namespace
}  // namespace vyk
