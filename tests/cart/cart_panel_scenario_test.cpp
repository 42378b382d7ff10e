// The cart panel in a signed-in application: the manager of Tạp hóa Minh
// Anh takes the counter by PIN, then sells by keyboard on the scripted sale
// completion: adds products, steps a quantity, pauses, resumes from the
// held-sales sheet and pays cash.
#include <QAbstractButton>
#include <QListView>

#include "application/catalog_extras/system_params_loader.h"
#include "application/providers/counter_providers.h"
#include "application/providers/cart_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/sale/held_sales_list_model.h"
#include "core/held_sales.h"
#include "data/sync/master_data_sync.h"
#include "support/fake_event_loop.h"
#include "application/sale/sale_pay_flow.h"
#include "application/sign_in/store_selection.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/money_format.h"
#include "domain/catalog/product.h"
#include "domain/counter/counter_gateway.h"
#include "support/scripted_sale_completion.h"
#include "ui/shell_fixture.h"
#include "cart_screens.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

using test::kShopId;
using test::start;
using test::waitUntil;

class CartPanelScenario : public test::ShellFixture {
protected:
    std::vector<Override> moreOverrides() override {
        return {saleCompletionProvider.overrideWithValue(std::shared_ptr<SaleCompletion>(scripted))};
    }
    void TearDown() override {
        test::ShellFixture::TearDown();
        // The shop's number format must not follow the other tests.
        applyNumberFormat(QString());
    }
    void enterTheShop() {
        signInAs(QStringLiteral("quanly"));
        QObject screen;
        auto selection = std::make_shared<StoreSelection>(*container, &screen,
                                                          StoreSelection::Hooks{[] {}, [](const QString&) {}});
        LocationInfo shop;
        shop.locationId = kShopId;
        shop.locationName = QStringLiteral("Tạp hóa Minh Anh");
        shop.locationType = QStringLiteral("1");
        auto pending = start(selection->select(shop));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 15000));
        ASSERT_EQ(session()->locationId, kShopId);
    }
    void takeTheCounterByPin(const QString& pin) {
        auto gateway = container->read(counterGatewayProvider);
        ASSERT_TRUE(gateway);
        auto unlocked = start(gateway->unlock(kShopId, counterPosSerial(*container), pin, std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return unlocked.finished(); }, 15000));
        const auto* person = std::get_if<CounterUnlocked>(&*unlocked.value());
        ASSERT_NE(person, nullptr);
        container->read(counterOperatorNotifierProvider).set(person->counterOperator);
    }
    std::vector<Product> catalogue() {
        // The application root pulls the store's master data after the
        // store is entered; here the test does.
        auto sync = container->read(masterDataSyncProvider);
        if (!sync) return {};
        const auto pulled = test::awaitTask(sync->syncAll(true), std::chrono::seconds(60));
        if (!pulled.value) return {};
        container->invalidate(productListProvider);
        std::vector<Product> products;
        waitUntil(
            [&] {
                const auto& state = container->read(productListProvider);
                if (state.value && !state.value->empty()) products = *state.value;
                return !products.empty();
            },
            15000);
        return products;
    }

    std::shared_ptr<test::ScriptedSaleCompletion> scripted = std::make_shared<test::ScriptedSaleCompletion>();
};

/// The scenario in the shop's language (Vietnamese), and again in English and French.
class CartPanelScenarioInLanguage : public CartPanelScenario, public ::testing::WithParamInterface<const char*> {};

TEST_P(CartPanelScenarioInLanguage, SellPauseResumeAndPayCashByKeyboard) {
    ASSERT_NO_FATAL_FAILURE(enterTheShop());
    ASSERT_NO_FATAL_FAILURE(takeTheCounterByPin(QStringLiteral("2222")));
    const std::vector<Product> products = catalogue();
    ASSERT_GE(products.size(), 2u);
    const QString language = QString::fromLatin1(GetParam());
    // Entering the shop applied its language; the other runs switch after.
    if (language != appL10n().localeName().left(2)) applyAppLocale(QLocale(language));
    ASSERT_EQ(appL10n().localeName().left(2), language);

    // The scripted pause and resume hold and load the sale as the real
    // steps do, over the real held sales.
    CurrentSale& cart = container->read(currentSaleProvider);
    HeldSales& held = container->read(heldSalesProvider);
    scripted->onPause = [&held](const SaleDocument& sale) {
        SaleDocument paused = sale;
        paused.dispStatus = QStringLiteral("4");
        held.hold(paused);
    };
    scripted->onResume = [&cart](const SaleDocument& sale) { cart.load(sale); };
    CartPanel panel(*container);
    panel.resize(CartPanel::kWidth, 800);
    panel.show();
    test::pump();

    // Two products, the first one twice: two lines.
    cart.addProduct(products[0], false, Decimal(1));
    cart.addProduct(products[1], false, Decimal(1));
    ASSERT_EQ(cart.state().details.size(), 2u);

    // Step the first line up by keyboard.
    CartLineView* lines = panel.lines();
    lines->setFocus();
    test::pump();
    const QString stepped = lines->currentLineId();
    test::press(lines, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    ASSERT_TRUE(waitUntil([&] {
        for (const SaleLine& line : cart.state().details)
            if (line.id == stepped) return line.quantity == Decimal(2);
        return false;
    }));

    // Pause: the cart empties and the held-sales sheet lists the sale.
    const QString saleId = cart.state().id;
    test::press(panel.actionButton(CartPanelAction::pause), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QListView* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = panel.window()->findChild<QListView*>(QStringLiteral("heldSalesList"));
        return sheet && sheet->isVisible() && sheet->model() && sheet->model()->rowCount() > 0;
    }));
    EXPECT_TRUE(cart.state().details.empty());
    EXPECT_EQ(scripted->documents[QStringLiteral("pauseSale")].id, saleId);
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    EXPECT_EQ(sheet->model()->index(0, 0).data(HeldSalesListModel::IdRole).toString(), saleId);
    EXPECT_TRUE(test::saveCartScreen(panel.window(), QStringLiteral("scenario_held"), language));

    // Resume it from the sheet by keyboard: the sheet closes, the cart holds it.
    sheet->setFocus();
    sheet->setCurrentIndex(sheet->model()->index(0, 0));
    test::press(sheet, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart.state().id == saleId; }));
    EXPECT_EQ(cart.state().details.size(), 2u);
    EXPECT_EQ(scripted->documents[QStringLiteral("resumePausedSale")].id, saleId);
    ASSERT_TRUE(waitUntil([&] {
        return panel.window()->findChild<QListView*>(QStringLiteral("heldSalesList")) == nullptr;
    }));
    test::pump();

    PaymentOutcome cash;
    cash.input.cash = cart.state().amount + Decimal(10000);
    scripted->payment = cash;
    scripted->calls.clear();
    test::press(panel.actionButton(CartPanelAction::pay), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([&] { return !PosSnackBar::currentText(&panel).isEmpty(); }, 15000));

    EXPECT_EQ(scripted->calls, (QStringList{QStringLiteral("ensureWorkSessionOpen"),
                                            QStringLiteral("ensurePausedStillOpen"),
                                            QStringLiteral("passCartInvoiceRules"),
                                            QStringLiteral("showPaymentDialog"), QStringLiteral("loanLimitError"),
                                            QStringLiteral("finalizeSale")}));
    EXPECT_EQ(scripted->documents[QStringLiteral("finalizeSale")].id, saleId);
    EXPECT_TRUE(cart.state().details.empty());
    EXPECT_NE(cart.state().id, saleId);
    // Entering the shop applied its language.
    const QString paid = appL10n().pick(QStringLiteral("Đã thanh toán. Tiền thừa: "), QStringLiteral("Paid. Change: "),
                                        QStringLiteral("Payé. Monnaie rendue: "));
    EXPECT_TRUE(PosSnackBar::currentText(&panel).startsWith(paid))
        << PosSnackBar::currentText(&panel).toStdString();
    EXPECT_TRUE(test::saveCartScreen(&panel, QStringLiteral("scenario_paid"), language));
}

INSTANTIATE_TEST_SUITE_P(Languages, CartPanelScenarioInLanguage, ::testing::Values("vi", "en", "fr"));

}  // namespace
}  // namespace vyk
