// The slips the sale screens print beside the receipt, through the whole
// application on the demo store: the delivery slip, the order for the
// courier and the bank-transfer QR slip on A4 say nothing when their print
// dialog is closed; the cart's bill printed before payment carries no debt
// lines, read back from the capture printer.
#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>

#include "application/catalog_extras/system_params_loader.h"
#include "application/delivery/delivery_dialog_state.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/session_providers.h"
#include "domain/json.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "hardware/printer/sheet_printer.h"
#include "support/escpos_decoder.h"
#include "support/print_dialog_wait.h"
#include "support/sheet_print_fakes.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/pos/widget_sale_printing.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

class SlipPrintingApp : public test::MinimartSaleApp {
protected:
    using MinimartSaleApp::MinimartSaleApp;
    void TearDown() override {
        SheetPrinter::setSink(nullptr);
        MinimartSaleApp::TearDown();
    }

    /// Starts the demo store again from `seed` (before the application starts).
    void reseed(const Json& seed) {
        store.reset();
        store = std::make_unique<test::DemoStore>(service, seed);
        store->setInvoiceLog([this](const QString& line) { storeLog << line; });
    }

    void paperSize(PaperSize size) {
        auto pending = test::start(test::asDone(container().read(posSettingsProvider).update([size](PosSettings s) {
            s.paperSize = size;
            return s;
        })));
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    }

    /// One can of the minimart's beer in the cart, as the catalogue holds it.
    void putBeerInTheCart(Decimal quantity = Decimal(1)) {
        ProviderContainer& c = container();
        const QString locationId = c.read(sessionProvider).state()->locationId;
        for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
            if (product.productCode == QStringLiteral("SP00001"))
                c.read(currentSaleProvider).addProduct(product, false, quantity);
        }
        ASSERT_FALSE(cart().details.empty());
    }

    /// Every snack bar text shown over the window while `running` holds,
    /// for at most `limitMs`.
    QStringList snackBarsWhile(const std::function<bool()>& running, int limitMs = 2000) {
        QStringList seen;
        test::waitUntil(
            [&] {
                const QString text = PosSnackBar::currentText(root.get());
                if (!text.isEmpty() && !seen.contains(text)) seen << text;
                return !running();
            },
            limitMs);
        return seen;
    }

    /// Escape on the application's window until `pending` ends: the system
    /// print dialog took the focus away from it.
    template <class Pending>
    void escapeUntilFinished(Pending& pending) {
        root->activateWindow();
        test::waitUntil([&] { return QApplication::activeWindow() == root.get(); }, 2000);
        for (int i = 0; i < 5 && !pending.finished(); ++i) {
            QWidget* target = QApplication::focusWidget();
            if (!target) target = V1OverlayStack::of(root.get())->top();
            if (target) test::press(target, Qt::Key_Escape);
            test::pump(5);
        }
    }

    /// Closes the system print dialog once it shows; false when none did.
    bool closeThePrintDialog() {
        QPrintDialog* dialog = test::waitForPrintDialog(10000);
        if (!dialog) return false;
        dialog->reject();
        return true;
    }

    /// Counts the ends of the sheet prints the application sends to its
    /// print dialog from now on.
    void watchSheetPrints() {
        _sheets = std::make_shared<test::EndCountingPdfSink>(SheetPrinter::sink());
        SheetPrinter::setSink(_sheets);
    }

    /// Every snack bar text shown until the `n`-th watched sheet print has
    /// ended and the event loop has settled after it: whatever that print
    /// had to say is on the window by then.
    QStringList snackBarsUntilSheetPrintEnded(int n) {
        QStringList said = snackBarsWhile([&] { return _sheets->ended() < n; }, 10000);
        EXPECT_GE(_sheets->ended(), n) << "the closed print dialog's print never ended";
        test::pump();
        const QString text = PosSnackBar::currentText(root.get());
        if (!text.isEmpty() && !said.contains(text)) said << text;
        return said;
    }

    std::shared_ptr<test::EndCountingPdfSink> _sheets;
};

class NormalSlipPrintingTest : public SlipPrintingApp {
protected:
    NormalSlipPrintingTest() : SlipPrintingApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
};

class TileSlipPrintingTest : public SlipPrintingApp {
protected:
    TileSlipPrintingTest() : SlipPrintingApp(SaleMode::button, QStringLiteral("/pos")) {}
};

/// An order placed, the delivery dialog offered: on A4 its two prints go to
/// the print dialog; closed, neither says anything (no "Print error", no
/// "printed"); printed to a file, the slip says so.
TEST_F(NormalSlipPrintingTest, AClosedPrintDialogForTheDeliverySlipsSaysNothing) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(putBeerInTheCart(Decimal(4)));
    auto placing = test::start(test::asDone(screen->state().placeOrder()));
    ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("payTileRow")));
    test::pressFocused(Qt::Key_Return);  // a cash deposit
    ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("depositAmountLine")));
    for (QChar c : QStringLiteral("20000")) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    test::pressShownButton(root->window(), QStringLiteral("depositConfirm"));
    // "Does this order need delivery?": yes.
    ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("v1ConfirmYes"), 15000));
    test::pressShownButton(root->window(), QStringLiteral("v1ConfirmYes"));
    ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("deliveryServiceDialog")));
    ASSERT_NO_FATAL_FAILURE(paperSize(PaperSize::a4));
    watchSheetPrints();

    int prints = 0;
    for (const char* button : {"deliveryPrintSlip", "deliveryPrintOrder"}) {
        PosSnackBar::hideCurrent(root.get());
        test::pump();
        test::pressShownButton(root->window(), QString::fromLatin1(button));
        ASSERT_TRUE(closeThePrintDialog()) << button << " goes to the print dialog";
        const QStringList said = snackBarsUntilSheetPrintEnded(++prints);
        EXPECT_TRUE(said.isEmpty()) << button << ": " << said.join(u'|').toStdString();
    }

    // The same slip printed to a file says it printed.
    QTemporaryDir pdfDir;
    PosSnackBar::hideCurrent(root.get());
    test::pressShownButton(root->window(), QStringLiteral("deliveryPrintSlip"));
    QPrintDialog* dialog = test::waitForPrintDialog(10000);
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFileName(pdfDir.filePath(QStringLiteral("slip.pdf")));
    dialog->done(QDialog::Accepted);
    EXPECT_TRUE(test::waitUntil([&] {
        return PosSnackBar::currentText(root.get()) == DeliveryDialogState::slipPrintedText();
    }, 15000)) << PosSnackBar::currentText(root.get()).toStdString();

    escapeUntilFinished(placing);
    EXPECT_TRUE(test::waitUntil([&] { return placing.finished(); }));
}

/// "Print QR" on A4: the QR slip goes to the print dialog as the QR shows,
/// and again from the QR dialog's Print; closed, no "Print error" shows.
TEST_F(NormalSlipPrintingTest, AClosedPrintDialogForTheQrSlipSaysNothing) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(paperSize(PaperSize::a4));
    ASSERT_NO_FATAL_FAILURE(putBeerInTheCart(Decimal(2)));
    watchSheetPrints();
    PosSnackBar::hideCurrent(root.get());
    auto printing = test::start(test::asDone(screen->state().printQr()));
    ASSERT_TRUE(closeThePrintDialog()) << "the QR slip goes to the print dialog";
    QStringList said = snackBarsUntilSheetPrintEnded(1);
    // The QR dialog's own Print.
    ASSERT_TRUE(test::waitShownChild(root.get(), QStringLiteral("bankQrPrint")));
    PosSnackBar::hideCurrent(root.get());
    test::pressShownButton(root.get(), QStringLiteral("bankQrPrint"));
    ASSERT_TRUE(closeThePrintDialog()) << "Print sends the QR slip to the print dialog";
    said << snackBarsUntilSheetPrintEnded(2);
    for (const QString& text : said) {
        EXPECT_FALSE(text.contains(QStringLiteral("Print error")) || text.contains(QStringLiteral("Lỗi in")) ||
                     text.contains(QStringLiteral("Erreur d")) || text.contains(QStringLiteral("print cancelled")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("printed")) || text.contains(QStringLiteral("Đã in")) ||
                     text.contains(QStringLiteral("imprimé")))
            << text.toStdString();
    }
    escapeUntilFinished(printing);
    EXPECT_TRUE(test::waitUntil([&] { return printing.finished(); }));
}

/// The bill printed from the cart before payment, for a customer who owes
/// the store and a store that prints debts: the receipt of the same sale
/// carries the three debt lines, the bill does not.
TEST_F(TileSlipPrintingTest, TheCartBillPrintsNoDebtLines) {
    Json seed = test::DemoStore::builtInSeed();
    seed["params"].push_back(Json{{"param_name", "SP_PRINT_CUSTOMER_LOAN"}, {"param_value", "1"}});
    reseed(seed);
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    ProviderContainer& c = container();
    const std::optional<SystemParams> params = loadedSystemParams(c.read(systemParamsProvider));
    ASSERT_TRUE(params && params->printCustomerLoan && params->sellDebit);
    std::optional<Customer> debtor;  // owes 150 000 đ on the store
    for (const Customer& customer : c.read(customerRepositoryProvider)->activeCustomers()) {
        if (customer.customerCode == QStringLiteral("KH0096")) debtor = customer;
    }
    ASSERT_TRUE(debtor.has_value());
    CurrentSale& sale = c.read(currentSaleProvider);
    CurrentSale::CustomerChoice choice;
    choice.customerId = debtor->customerId;
    choice.customerName = debtor->customerName;
    choice.customerCategoryId = debtor->customerCategoryId.value_or(QString());
    sale.setCustomer(choice);
    ASSERT_NO_FATAL_FAILURE(putBeerInTheCart(Decimal(2)));

    auto* panel = root->findChild<CartPanel*>();
    ASSERT_NE(panel, nullptr);
    V1Button* bill = panel->actionButton(CartPanelAction::print);
    ASSERT_TRUE(bill && bill->isVisible() && bill->isEnabled());
    const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    bill->setFocus();
    test::press(bill, Qt::Key_Space);
    ASSERT_TRUE(printer.waitForJobs(1, 15000)) << "the bill reaches the receipt printer";
    ASSERT_TRUE(test::waitUntil([&] { return cart().code.has_value(); })) << "the bill gave the sale its code";
    const QImage billed = test::decodeEscPos(printer.jobs().at(0)).raster;
    ASSERT_FALSE(billed.isNull());

    // The receipt of the same sale, as after payment: with the debt lines.
    auto receipt = test::start(printThermalReceiptReport(c, cart()));
    ASSERT_TRUE(test::waitUntil([&] { return receipt.finished(); }, 15000));
    ASSERT_EQ(receipt.value()->outcome, PrintOutcome::printed) << receipt.value()->message.toStdString();
    ASSERT_TRUE(printer.waitForJobs(2, 15000));
    const QImage received = test::decodeEscPos(printer.jobs().at(1)).raster;
    ASSERT_FALSE(received.isNull());
    test::saveReceiptPng(billed, QStringLiteral("sale/cart_bill_of_a_debtor"));
    test::saveReceiptPng(received, QStringLiteral("sale/receipt_of_a_debtor"));
    EXPECT_EQ(billed.width(), received.width());
    ASSERT_GT(received.height(), billed.height()) << "the receipt's debt lines are not on the bill";
    // Printed in one minute, the two show the same time: the bill is the
    // receipt without one band of rows (the debt lines).
    if (QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")) != minute) return;
    const auto sameRow = [&](int billRow, int receiptRow) {
        for (int x = 0; x < billed.width(); ++x)
            if (qGray(billed.pixel(x, billRow)) != qGray(received.pixel(x, receiptRow))) return false;
        return true;
    };
    int top = 0;
    while (top < billed.height() && sameRow(top, top)) ++top;
    int bottom = 0;
    const int extra = received.height() - billed.height();
    while (bottom < billed.height() - top && sameRow(billed.height() - 1 - bottom, received.height() - 1 - bottom))
        ++bottom;
    EXPECT_EQ(top + bottom, billed.height()) << "the bill differs from the receipt beyond the " << extra
                                             << " rows of the debt lines";
}

}  // namespace
}  // namespace vyk
