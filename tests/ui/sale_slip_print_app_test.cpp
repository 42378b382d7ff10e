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

    for (const char* button : {"deliveryPrintSlip", "deliveryPrintOrder"}) {
        PosSnackBar::hideCurrent(root.get());
        test::pump();
        test::pressShownButton(root->window(), QString::fromLatin1(button));
        ASSERT_TRUE(closeThePrintDialog()) << button << " goes to the print dialog";
        const QStringList said = snackBarsWhile([] { return true; }, 1500);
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
    PosSnackBar::hideCurrent(root.get());
    auto printing = test::start(test::asDone(screen->state().printQr()));
    ASSERT_TRUE(closeThePrintDialog()) << "the QR slip goes to the print dialog";
    QStringList said = snackBarsWhile([] { return true; }, 1500);
    // The QR dialog's own Print.
    ASSERT_TRUE(test::waitShownChild(root.get(), QStringLiteral("bankQrPrint")));
    PosSnackBar::hideCurrent(root.get());
    test::pressShownButton(root.get(), QStringLiteral("bankQrPrint"));
    ASSERT_TRUE(closeThePrintDialog()) << "Print sends the QR slip to the print dialog";
    said << snackBarsWhile([] { return true; }, 1500);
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

}  // namespace
}  // namespace vyk
