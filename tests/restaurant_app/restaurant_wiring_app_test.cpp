// The restaurant screen as the running application binds it: the
// provisional bill's printed text, the invoice-rule gate's customer picker,
// the line dialog's "More information", the order discount's ceiling, and
// pictures of an order whose customer has custom-field values.
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>

#include "application/providers/counter_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/sale_providers.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/counter/counter_permission_set.h"
#include "core/money_format.h"
#include "domain/counter/counter_operator.h"
#include "domain/repository/customer_repository.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/order_calculator.h"
#include "restaurant/scripted_host.h"
#include "restaurant_pair_fixture.h"
#include "support/print_dialog_wait.h"
#include "support/screen_pictures.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

const QString kWaybillFieldId = QStringLiteral("2024120500130000101");
const QString kBirthdayFieldId = QStringLiteral("2024120500130000102");
const QString kNeedsCustomerRuleId = QStringLiteral("2024120500140000101");

/// The restaurant's rules for a bowl of `dishId`: a named customer and a
/// line field; customers carry a birthday.
RuleBundle restaurantRules(const QString& dishId, bool lineFieldRequired) {
    const std::string dish = dishId.toStdString();
    Json rules = Json::array();
    rules.push_back(Json{{"rule_id", kNeedsCustomerRuleId.toStdString()},
                         {"rule_name", "Mang về cần khách"},
                         {"rule_kind", "require_customer"},
                         {"item_scope", "product"},
                         {"item_ids", Json::array({dish})},
                         {"reg_dttm", "2024-12-01 08:00:00"}});
    if (lineFieldRequired) {
        rules.push_back(Json{{"rule_id", "2024120500140000102"},
                             {"rule_name", "Mang về cần mã vận đơn"},
                             {"rule_kind", "require_field"},
                             {"item_scope", "product"},
                             {"item_ids", Json::array({dish})},
                             {"field_id", kWaybillFieldId.toStdString()},
                             {"reg_dttm", "2024-12-01 08:00:00"}});
    }
    Json fields = Json::array();
    fields.push_back(Json{{"custom_field_id", kWaybillFieldId.toStdString()},
                          {"target_type", "invoice_line"},
                          {"field_name", "Mã vận đơn"},
                          {"field_type", "text"},
                          {"help_text", "VD: GHN123456"},
                          {"sort_order", 1}});
    fields.push_back(Json{{"custom_field_id", kBirthdayFieldId.toStdString()},
                          {"target_type", "customer"},
                          {"field_name", "Ngày sinh"},
                          {"field_type", "date"},
                          {"sort_order", 2}});
    return RuleBundle::fromJson(Json{{"version", "demo-restaurant"},
                                     {"generated_at", "2024-12-01 08:00:00"},
                                     {"rules", std::move(rules)},
                                     {"fields", std::move(fields)}});
}

class RestaurantWiringAppTest : public RestaurantPairFixture {
protected:
    RestaurantScreen* openTheScreen() {
        if (!openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0))) return nullptr;
        for (auto* screen : a.root->findChildren<RestaurantScreen*>())
            if (screen->isVisible()) return screen;
        return nullptr;
    }

    /// Bàn 3 opened on `screen` for two, with two bowls of Phở bò tái, saved.
    void seatBan3(RestaurantScreen* screen) { seatWithPho(screen, QStringLiteral("Bàn 3"), 2); }

    /// The restaurant's rules in force on this terminal, as a sync would leave them.
    void useRestaurantRules(bool lineFieldRequired) {
        const auto pho = demoDishLine(*a.database, QStringLiteral("Phở bò tái"), 1);
        ASSERT_TRUE(pho);
        a.container().read(invoiceRuleBundleProvider).setState(restaurantRules(pho->productId, lineFieldRequired));
        pump();
    }

    /// The receipt printer: a capture server on 127.0.0.1, 80 mm paper.
    void receiptsTo(const TcpCaptureServer& printer) {
        const quint16 port = printer.port();
        auto written = start(asDone(a.container().read(posSettingsProvider).update([port](PosSettings s) {
            s.printerTransport = PrinterTransport::tcp;
            s.printerHost = QStringLiteral("127.0.0.1");
            s.printerPort = port;
            s.paperSize = PaperSize::k80;
            return s;
        })));
        ASSERT_TRUE(waitUntil([&] { return written.finished(); }));
    }

    QWidget* topDialog() { return V1OverlayStack::of(a.root.get())->top(); }
};

/// The order panel's Print prints the provisional bill on the receipt
/// printer and says so in the language of the screen.
TEST_F(RestaurantWiringAppTest, TheProvisionalBillSaysItPrintedInEachLanguage) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    TcpCaptureServer receiptPrinter;
    ASSERT_NO_FATAL_FAILURE(receiptsTo(receiptPrinter));
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    const struct {
        const char* language;
        QString printed;
    } cases[] = {{"vi", QStringLiteral("Đã in tạm tính")},
                 {"en", QStringLiteral("Provisional bill printed")},
                 {"fr", QStringLiteral("Addition provisoire imprimée")}};
    int jobs = 0;
    for (const auto& c : cases) {
        LanguageScope language{QString::fromLatin1(c.language)};
        PosSnackBar::hideCurrent(a.root.get());
        a.activate();
        pressShownButton(a.root.get(), QStringLiteral("order-panel-print"));
        ASSERT_TRUE(receiptPrinter.waitForJobs(++jobs, 15000)) << c.language;
        EXPECT_TRUE(waitUntil([&] { return PosSnackBar::currentText(a.root.get()) == c.printed; }))
            << c.language << ": " << PosSnackBar::currentText(a.root.get()).toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return screen->state().order() && screen->state().order()->provisionalPrintedAt; }));
}

/// On A4 the provisional bill goes to the print dialog; closing the dialog
/// still marks the table printed, as a failed print does, and says nothing.
TEST_F(RestaurantWiringAppTest, AClosedPrintDialogStillMarksTheProvisionalBillPrinted) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    auto written = start(asDone(a.container().read(posSettingsProvider).update([](PosSettings s) {
        s.paperSize = PaperSize::a4;
        return s;
    })));
    ASSERT_TRUE(waitUntil([&] { return written.finished(); }));
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    const QString tableId = screen->state().order()->tableId;
    PosSnackBar::hideCurrent(a.root.get());
    a.activate();
    pressShownButton(a.root.get(), QStringLiteral("order-panel-print"));
    QPrintDialog* dialog = waitForPrintDialog(10000);
    ASSERT_NE(dialog, nullptr) << "the provisional bill goes to the print dialog";
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return screen->state().order() && screen->state().order()->provisionalPrintedAt; }));
    ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
    EXPECT_TRUE(waitUntil([&] {
        const auto& printed = a.container().read(provisionalPrintedTablesProvider);
        return printed.value && printed.value->contains(tableId);
    })) << "the stored order carries the mark";
    EXPECT_TRUE(screen->state().isProvisionalPrinted(*screen->state().order()));
    EXPECT_TRUE(PosSnackBar::currentText(a.root.get()).isEmpty())
        << PosSnackBar::currentText(a.root.get()).toStdString();
}

/// The invoice discount's lock is the counter's own mark, as on the other
/// sale screens: shown while the person at the counter lacks the discount
/// right, gone once someone with it takes the counter; a tap on the locked
/// discount opens no editor and says why, as the other screens' guard does.
TEST_F(RestaurantWiringAppTest, TheDiscountLockIsTheCountersMarkAndItsGuardSaysWhy) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    const auto counterWith = [](bool discount) {
        QSet<QString> keys;
        for (const QString& key : allCounterKeys())
            if (discount || key != QLatin1String("counter.discount")) keys.insert(key);
        return CounterOperator{QStringLiteral("2024120500020000003"),
                               QStringLiteral("thungan"),
                               QStringLiteral("Lê Văn Thu Ngân"),
                               {QStringLiteral("Thu ngân")},
                               keys};
    };
    const auto shownMark = [&]() -> QLabel* {
        for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("counter-lock-counter.discount")))
            if (label->isVisible()) return label;
        return nullptr;
    };
    a.container().read(counterOperatorNotifierProvider).set(counterWith(false));
    pump(10);
    ASSERT_TRUE(a.container().read(counterPermissionsProvider)) << "the restaurant runs in counter mode";
    QLabel* mark = shownMark();
    ASSERT_NE(mark, nullptr) << "no lock beside the invoice discount";
    EXPECT_NE(qobject_cast<CounterLockMark*>(mark->parentWidget()), nullptr);

    PosSnackBar::hideCurrent(a.root.get());
    QWidget* before = topDialog();
    a.activate();
    QWidget* discount = shownChild(a.root.get(), QStringLiteral("order-panel-discount"));
    ASSERT_NE(discount, nullptr);
    clickAt(discount, discount->rect().center());
    // The guard of the other sale screens: in counter mode its text tells
    // how to switch person.
    const QString refusal = counterDeniedMessage({QStringLiteral("Thu ngân")}, QStringLiteral("counter.discount"),
                                                 appL10n(), a.container().read(counterModeProvider));
    EXPECT_TRUE(waitUntil([&] { return PosSnackBar::currentText(a.root.get()) == refusal; }))
        << PosSnackBar::currentText(a.root.get()).toStdString();
    EXPECT_EQ(topDialog(), before) << "no discount editor for a cashier without the right";

    a.container().read(counterOperatorNotifierProvider).set(counterWith(true));
    pump(10);
    EXPECT_EQ(shownMark(), nullptr);
}

/// Paying an order the rules want a named customer on: the gate's "Pick
/// customer" opens the customer picker, the chosen customer lands on the
/// order and the payment goes on to the payment dialog.
TEST_F(RestaurantWiringAppTest, TheRuleGatesPickCustomerOpensThePickerAndPaymentGoesOn) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(useRestaurantRules(false));
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    auto paying = start(asDone(screen->state().pay()));
    const QString pickName = QStringLiteral("ruleGatePickCustomer:") + kNeedsCustomerRuleId + QStringLiteral(":button");
    ASSERT_TRUE(waitShownChild(a.root.get(), pickName)) << "the gate asks for a customer";
    pump();
    pressShownButton(a.root.get(), pickName);
    QLineEdit* search = waitFocusedLineEdit(QStringLiteral("customerPickerSearch"));
    ASSERT_NE(search, nullptr) << "the gate's Pick customer opens the picker";
    typeText(search, QStringLiteral("quoc ha"));
    pump();
    press(search, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return screen->state().order() &&
               screen->state().order()->customerName.value_or(QString()).contains(QStringLiteral("Quốc Hà"));
    })) << "the picked customer is the order's";
    // Nothing blocks any more: the gate's Continue, once the gate has seen the
    // customer and enables it, leads to the payment dialog. Wait for
    // whichever comes, however loaded the machine.
    const auto payDialogShown = [&] {
        return a.shown(QStringLiteral("payTile0")) != nullptr || a.shown(QStringLiteral("payConfirm")) != nullptr;
    };
    const auto enabledContinue = [&]() -> QWidget* {
        QWidget* next = shownChild(a.root.get(), QStringLiteral("ruleGateContinue"));
        return next && next->isEnabled() ? next : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return payDialogShown() || enabledContinue(); }, 10000))
        << "the gate lets the payment go on";
    if (!payDialogShown()) pressShownButton(a.root.get(), QStringLiteral("ruleGateContinue"));
    const bool opened = waitUntil(payDialogShown, 10000);
    const QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(opened) << "the payment dialog opens; focus on "
                        << (focus ? focus->objectName().toStdString() : std::string("nothing"))
                        << ", Continue " << (enabledContinue() ? "enabled" : "not shown or disabled")
                        << ", picker " << (a.shown(QStringLiteral("customerPickerSearch")) ? "shown" : "closed");
    for (int i = 0; i < 5 && !paying.finished(); ++i) {
        pressFocused(Qt::Key_Escape);
        pump(5);
    }
    EXPECT_TRUE(waitUntil([&] { return paying.finished(); }));
    EXPECT_TRUE(screen->state().order()) << "nothing was paid";
}

/// A transfer kept for Bàn 3 (received for its dishes before they were
/// joined here, say): Pay opens the cash dialog on the rest, the cashier
/// pays it as proposed, and the invoice records the transfer as its bank
/// part with no change; the screen says the transfer was counted.
TEST_F(RestaurantWiringAppTest, ATransferKeptForTheTableIsPaidAndTheCashDialogAsksForTheRest) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    const Decimal bill = screen->state().order()->amount;
    ASSERT_GT(bill, Decimal(10000));
    const Decimal transfer = bill - Decimal(10000);
    const QString tableId = screen->state().order()->tableId;
    const auto tableOrders = a.container().read(tableOrderStoreProvider);
    auto stored = awaitTask(tableOrders->findOpenByTable(tableId));
    ASSERT_TRUE(stored.value && *stored.value);
    SaleDocument kept = **stored.value;
    kept.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("kept-transfer-ban3"), transfer};
    ASSERT_TRUE(awaitTask(tableOrders->saveOpen(kept)).finished);
    const auto table = demoTable(*a.database, QStringLiteral("Bàn 3"));
    ASSERT_TRUE(table);
    ASSERT_TRUE(awaitTask(screen->state().selectTable(table->first, table->second)).finished);
    ASSERT_TRUE(screen->state().order() && screen->state().order()->keptTransfer);

    LanguageScope language{QStringLiteral("en")};
    PosSnackBar::hideCurrent(a.root.get());
    a.activate();
    pressShownButton(a.root.get(), QStringLiteral("order-panel-pay"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return a.shown(QStringLiteral("payTile0")) != nullptr || a.shown(QStringLiteral("payConfirm")) != nullptr;
        },
        10000));
    if (!a.shown(QStringLiteral("payConfirm"))) pressShownButton(a.root.get(), QStringLiteral("payTile0"));
    ASSERT_TRUE(waitUntil([&] { return a.shown(QStringLiteral("payConfirm")) != nullptr; }, 10000));
    QWidget* body = a.shown(QStringLiteral("methodPaymentBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("transferReceived").toString(), transfer.toString());
    EXPECT_EQ(body->property("due").toString(), QStringLiteral("10000"));
    EXPECT_EQ(body->property("cashText").toString(), QStringLiteral("10000"));
    EXPECT_EQ(body->property("change").toString(), QStringLiteral("0"));
    pressShownButton(a.root.get(), QStringLiteral("payConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !screen->state().order(); }, 15000)) << "the table is paid";
    const QString paid = QStringLiteral("Paid ") + fmtMoney(bill) +
                         QStringLiteral(" — including the transfer received of ") + fmtMoney(transfer);
    EXPECT_TRUE(waitUntil([&] { return PosSnackBar::currentText(a.root.get()) == paid; }, 10000))
        << PosSnackBar::currentText(a.root.get()).toStdString();

    // The invoice the demo store accepted (its keys in snake case).
    const auto invoiceOfBan3 = [&]() -> std::optional<Json> {
        for (const Json& invoice : store.invoices())
            if (json::textOr(json::member(invoice, "tableId")) == tableId ||
                json::textOr(json::member(invoice, "table_id")) == tableId)
                return invoice;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return invoiceOfBan3().has_value(); }, 15000));
    const Json invoice = *invoiceOfBan3();
    EXPECT_EQ(json::decimalOr(json::member(invoice, "payment_by_bank")), transfer);
    EXPECT_EQ(json::decimalOr(json::member(invoice, "cash_amount")), Decimal(10000));
    EXPECT_EQ(json::decimalOr(json::member(invoice, "change_amount")), Decimal());
}

/// The line dialog of a dish the rules ask a field for shows it under
/// "More information".
TEST_F(RestaurantWiringAppTest, TheLineDialogShowsMoreInformation) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(useRestaurantRules(true));
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    auto editing = start(asDone(screen->edits().editLine(screen->state().order()->details.front().id)));
    EXPECT_TRUE(waitShownChild(a.root.get(), QStringLiteral("lineCustomField:") + kWaybillFieldId))
        << "More information shows the line's field";
    pressFocused(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return editing.finished(); }));
}

/// An order discount above the order's total is refused: the dialog stays
/// open and the order keeps its amount.
TEST_F(RestaurantWiringAppTest, AnOrderDiscountAboveTheTotalIsRefused) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    const Decimal total = screen->state().order()->totalAmount;
    const Decimal amount = screen->state().order()->amount;
    ASSERT_GT(total, Decimal(0));
    auto discounting = start(asDone(screen->edits().editOrderDiscount()));
    ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
    pump();
    typeText(QApplication::focusWidget(), (total + Decimal(1000)).toString());
    pressFocused(Qt::Key_Return);
    pump(10);
    EXPECT_TRUE(topDialog()) << "the dialog stays open";
    EXPECT_FALSE(discounting.finished());
    pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return discounting.finished(); }));
    ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
    EXPECT_TRUE(screen->state().order()->reductionAmount.isZero());
    EXPECT_EQ(screen->state().order()->amount, amount);
}

/// The restaurant screen with an order whose customer has a custom-field
/// value (the birthday the rules ask for), in each language.
TEST_F(RestaurantWiringAppTest, PicturesOfAnOrderWhoseCustomerHasCustomFieldValues) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(useRestaurantRules(false));
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    std::optional<Customer> chosen;
    for (const Customer& customer : a.container().read(customerRepositoryProvider)->activeCustomers()) {
        if (customer.customerCode == QStringLiteral("KH0006")) chosen = customer;
    }
    ASSERT_TRUE(chosen.has_value());
    screen->state().mutate([&](SaleDocument& order) {
        order.customerId = chosen->customerId;
        order.customerName = chosen->customerName;
        order.customerCode = chosen->customerCode;
        order.customerCategoryId = chosen->customerCategoryId.value_or(QString());
        order.customerFields.insert(kBirthdayFieldId, QStringLiteral("1990-04-30"));
    });
    ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
    const auto table = demoTable(*a.database, QStringLiteral("Bàn 3"));
    ASSERT_TRUE(table);
    std::unique_ptr<RestaurantScreen> shown;
    savePictureInEachLanguage(
        QStringLiteral("restaurant"), QStringLiteral("customer_fields"), [&](const QString&) -> QWidget* {
            shown.reset();
            shown = std::make_unique<RestaurantScreen>(a.container(), RestaurantScreen::Navigation{});
            shown->resize(1280, 760);
            shown->show();
            if (!awaitTask(shown->state().selectTable(table->first, table->second)).finished) return nullptr;
            shown->refreshNow();
            pump(10);
            auto* fields = shown->findChild<QWidget*>(QStringLiteral("order-panel-customer-fields"));
            EXPECT_TRUE(fields && fields->isVisible()) << "the custom-field value shows beside the customer";
            return shown.get();
        });
    shown.reset();
}

}  // namespace
}  // namespace vyk::test
