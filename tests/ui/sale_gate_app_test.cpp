// What the running application wires behind the normal and tile screens'
// line notes and their paths through the invoice-rule gate: the note tags
// chosen in the note dialog land on the line; "Print QR" and the Save of an
// edited invoice open the customer picker from the gate's "Pick customer"
// and go on once a customer is picked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "application/providers/invoice_rule_providers.h"
#include "application/providers/session_providers.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/normal_sale_view.h"
#include "domain/json.h"
#include "domain/repository/product_repository.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

const QString kWaybillFieldId = QStringLiteral("2024120500130000001");
const QString kNeedsCustomerRuleId = QStringLiteral("2024120500140000001");
const QString kQuocHaId = QStringLiteral("2024120500070000006");  // Nguyễn Quốc Hà

/// The tags the store keeps on a can of beer (its short description).
const QString kBeerNoteTags = QStringLiteral("Ít đá, Không đá, Mang về");

class SaleGateApp : public test::MinimartSaleApp {
public:
    using MinimartSaleApp::cart;
    using MinimartSaleApp::MinimartSaleApp;
    using MinimartSaleApp::root;

    /// The demo store, its beer carrying note tags (before the application starts).
    void beerWithNoteTags() {
        Json seed = test::DemoStore::builtInSeed();
        for (Json& product : seed["products"]) {
            if (product["product_code"] == "SP00001") product["short_description"] = kBeerNoteTags.toStdString();
        }
        store.reset();
        store = std::make_unique<test::DemoStore>(service, seed);
        store->setInvoiceLog([this](const QString& line) { storeLog << line; });
    }

    /// Once the store's rules are in: the delivery fee alone in the cart, its
    /// waybill code given, so the gate wants only a named customer.
    void deliveryFeeWithItsWaybill() {
        ProviderContainer& c = container();
        ASSERT_TRUE(test::waitUntil([&] { return c.read(invoiceRuleBundleProvider).state().has_value(); }, 10000));
        CurrentSale& sale = c.read(currentSaleProvider);
        const QString locationId = c.read(sessionProvider).state()->locationId;
        for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
            if (product.productName == QStringLiteral("Phí giao hàng")) sale.addProduct(product, false, Decimal(1));
        }
        ASSERT_EQ(sale.state().details.size(), 1u);
        sale.document().details.front().customFields.insert(kWaybillFieldId, QStringLiteral("GHN123456"));
        sale.bump();
    }

    /// The cart as a past invoice opened for editing.
    void editAPastInvoice() {
        ASSERT_NO_FATAL_FAILURE(deliveryFeeWithItsWaybill());
        CurrentSale& sale = container().read(currentSaleProvider);
        SaleDocument invoice = sale.state();
        invoice.code = QStringLiteral("BL00EDITGATE1");
        sale.load(invoice, true);
        ASSERT_TRUE(sale.isEditing());
        ASSERT_FALSE(sale.isSavedInvoiceLocked());
    }

    /// The gate shows; its "Pick customer" opens the picker; Nguyễn Quốc Hà
    /// picked lands on the cart and Continue (when the gate still shows) lets
    /// the action go on.
    void pickTheCustomerInTheGate() {
        const QString pickName =
            QStringLiteral("ruleGatePickCustomer:") + kNeedsCustomerRuleId + QStringLiteral(":button");
        ASSERT_TRUE(test::waitShownChild(root.get(), pickName)) << "the gate asks for a customer";
        test::pump();
        test::pressShownButton(root.get(), pickName);
        QLineEdit* search = test::waitFocusedLineEdit(QStringLiteral("customerPickerSearch"));
        ASSERT_NE(search, nullptr) << "the gate's Pick customer opens the picker";
        test::typeText(search, QStringLiteral("nguyen quoc ha"));
        test::pump();
        test::press(search, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return cart().customerId == kQuocHaId; }))
            << "picked: " << cart().customerName.value_or(QString()).toStdString();
        // The gate's Continue counts once the gate has seen the customer and
        // enabled it; a gate that closed by itself has none.
        const auto continueEnabled = [&] {
            const QWidget* next = test::shownChild(root.get(), QStringLiteral("ruleGateContinue"));
            return next && next->isEnabled();
        };
        if (test::waitUntil(
                [&] { return continueEnabled() || !test::shownChild(root.get(), QStringLiteral("RuleGatePanel")); },
                10000) &&
            continueEnabled()) {
            test::pressShownButton(root.get(), QStringLiteral("ruleGateContinue"));
        }
    }

    /// Print QR through the gate: the QR dialog opens for the named customer's sale.
    template <class Task>
    void expectPrintQrGoesOnAfterTheGate(Task printing) {
        ASSERT_NO_FATAL_FAILURE(pickTheCustomerInTheGate());
        EXPECT_TRUE(test::waitUntil(
            [&] {
                return test::shownChild(root.get(), QStringLiteral("staticQrDialog")) ||
                       test::shownChild(root.get(), QStringLiteral("dynamicQrDialog"));
            },
            15000))
            << "the QR dialog opens";
        for (int i = 0; i < 5 && !printing.finished(); ++i) {
            test::pressFocused(Qt::Key_Escape);
            test::pump(5);
        }
        EXPECT_TRUE(test::waitUntil([&] { return printing.finished(); }));
    }

    /// Save through the gate: the edited invoice leaves the cart and reaches
    /// the store with the picked customer.
    template <class Task>
    void expectSaveGoesOnAfterTheGate(Task saving) {
        ASSERT_NO_FATAL_FAILURE(pickTheCustomerInTheGate());
        ASSERT_TRUE(test::waitUntil([&] { return saving.finished(); }, 15000));
        EXPECT_TRUE(cart().details.empty()) << "the saved invoice left the cart";
        EXPECT_TRUE(test::waitUntil(
            [&] {
                for (const Json& invoice : store->invoices()) {
                    const std::string text = invoice.dump();
                    if (text.find("BL00EDITGATE1") != std::string::npos &&
                        text.find(kQuocHaId.toStdString()) != std::string::npos)
                        return true;
                }
                return false;
            },
            15000))
            << "the edited invoice reaches the store with its customer";
    }

    /// The note dialog of the cart's only line: two tags pressed, saved.
    template <class Task>
    void expectNoteTagsLandOnTheLine(Task noting) {
        ASSERT_TRUE(test::waitShownChild(root.get(), QStringLiteral("noteTagPad"))) << "the note dialog offers tags";
        auto* first = qobject_cast<V1Button*>(test::shownChild(root.get(), QStringLiteral("noteTag0")));
        auto* second = qobject_cast<V1Button*>(test::shownChild(root.get(), QStringLiteral("noteTag1")));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->text(), QStringLiteral("Ít đá"));
        EXPECT_EQ(second->text(), QStringLiteral("Không đá"));
        test::clickAt(first);
        test::pump();
        test::clickAt(second);
        test::pump();
        test::pressShownButton(root.get(), QStringLiteral("lineNoteSave"));
        ASSERT_TRUE(test::waitUntil([&] { return noting.finished(); }));
        ASSERT_EQ(cart().details.size(), 1u);
        const QString note = cart().details.front().description.value_or(QString());
        EXPECT_TRUE(note.contains(QStringLiteral("Ít đá")) && note.contains(QStringLiteral("Không đá")))
            << note.toStdString();
    }
};

class NormalSaleGateTest : public SaleGateApp {
public:
    NormalSaleGateTest() : SaleGateApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
    NormalSaleScreen* openTheScreen() {
        auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
};

class TileSaleGateTest : public SaleGateApp {
public:
    TileSaleGateTest() : SaleGateApp(SaleMode::button, QStringLiteral("/pos")) {}
    CartPanel* openThePanel() {
        if (!openSaleScreenAs(QStringLiteral("quanly"))) return nullptr;
        auto* panel = root->findChild<CartPanel*>();
        EXPECT_NE(panel, nullptr);
        return panel;
    }
};

TEST_F(NormalSaleGateTest, NoteTagsChosenInTheNoteDialogLandOnTheLine) {
    beerWithNoteTags();
    NormalSaleScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(sellOneByKeys(screen, QStringLiteral("SP00001")));
    expectNoteTagsLandOnTheLine(test::start(test::asDone(screen->state().editLineNote(cart().details.front().id))));
}

TEST_F(TileSaleGateTest, NoteTagsChosenInTheNoteDialogLandOnTheLine) {
    beerWithNoteTags();
    CartPanel* panel = openThePanel();
    ASSERT_NE(panel, nullptr);
    const QString locationId = container().read(sessionProvider).state()->locationId;
    for (const Product& product : container().read(productRepositoryProvider)->activeProducts(locationId)) {
        if (product.productCode == QStringLiteral("SP00001"))
            container().read(currentSaleProvider).addProduct(product, false, Decimal(1));
    }
    ASSERT_EQ(cart().details.size(), 1u);
    expectNoteTagsLandOnTheLine(test::start(test::asDone(panel->state().editLineNote(cart().details.front().id))));
}

TEST_F(NormalSaleGateTest, PrintQrGoesThroughTheGatesPickCustomer) {
    NormalSaleScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(deliveryFeeWithItsWaybill());
    expectPrintQrGoesOnAfterTheGate(test::start(test::asDone(screen->state().press(NormalSaleButton::printQr))));
}

TEST_F(TileSaleGateTest, PrintQrGoesThroughTheGatesPickCustomer) {
    CartPanel* panel = openThePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(deliveryFeeWithItsWaybill());
    test::pump();
    expectPrintQrGoesOnAfterTheGate(test::start(test::asDone(panel->state().run(CartPanelAction::printQr))));
}

TEST_F(NormalSaleGateTest, SavingAnEditedInvoiceGoesThroughTheGatesPickCustomer) {
    NormalSaleScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(editAPastInvoice());
    test::pump();
    expectSaveGoesOnAfterTheGate(test::start(test::asDone(screen->state().press(NormalSaleButton::save))));
}

TEST_F(TileSaleGateTest, SavingAnEditedInvoiceGoesThroughTheGatesPickCustomer) {
    CartPanel* panel = openThePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(editAPastInvoice());
    test::pump();
    expectSaveGoesOnAfterTheGate(test::start(test::asDone(panel->state().run(CartPanelAction::save))));
}

}  // namespace
}  // namespace vyk
