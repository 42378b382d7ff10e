/*
 * Checks the cart panel's logic without the widget. The first half is pure: a sale document and
 * some inputs go into cartPanelView, and the returned view is read for button states and header
 * texts. The second half drives CartPanelState over a live cart, with a scripted completion
 * answering dialogs and sale steps, a fake host taking snack bars and sheets, and closures
 * answering the counter and stock questions. A test sets the scripted answers, runs the action,
 * then looks at the cart, the recorded calls and the host.
 */
#include "application/cart/cart_panel_state.h"

#include <gtest/gtest.h>

#include <map>

#include "cart_test_support.h"
#include "support/fake_event_loop.h"
#include "support/scripted_sale_completion.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::cartWith;

/// A button as a short word: shown (S or -), enabled (E or -), locked (L or -).
std::string cartButtonWord(const CartPanelView& view, CartPanelAction action) {
    // A view that lacks the action gives "?", a word no case below expects, so a missing button
    // fails instead of passing as hidden.
    const CartPanelButton* b = view.button(action);
    if (!b) return "?";
    // A hidden button reads "---" whatever its other flags hold, so "---" in the table says
    // nothing about enabled or locked.
    if (!b->shown) return "---";
    return std::string(b->shown ? "S" : "-") + (b->enabled ? "E" : "-") + (b->locked ? "L" : "-");
}

// One row of the state table. setup edits a copy of the sale and the inputs before the view is
// computed. An action left out of buttons is not checked in that row.
struct PanelCase {
    const char* name;
    int lines;
    std::function<void(SaleDocument&, CartPanelInputs&)> setup;
    std::map<CartPanelAction, std::string> buttons;
};

class CartPanelButtons : public ::testing::TestWithParam<PanelCase> {};

TEST_P(CartPanelButtons, ShownEnabledLocked) {
    const PanelCase& c = GetParam();
    auto cart = cartWith(c.lines);
    SaleDocument doc = cart->state();
    CartPanelInputs inputs;
    c.setup(doc, inputs);
    // The inputs keep a plain pointer, so doc has to outlive the cartPanelView call.
    inputs.document = &doc;
    const CartPanelView view = cartPanelView(inputs);
    for (const auto& [action, word] : c.buttons)
        EXPECT_EQ(cartButtonWord(view, action), word) << "button " << static_cast<int>(action);
}

using A = CartPanelAction;

// An operator who may sell but holds no void key. Two lines then give pay "SE-" and remove "SEL":
// a missing key locks a button but leaves it shown and enabled.
CounterPermissionSet cashierKeys() {
    CounterPermissionSet set;
    set.roleNames = {QStringLiteral("Thu ngân")};
    set.keys = {QStringLiteral("counter.sell")};
    return set;
}

// Read the rows against Selling, the plain two-line sale. An empty cart keeps pay and pause shown
// but disabled, while editing hides them. A dispStatus of "4" keeps the selling buttons. With
// in.counter unset no listed button is locked; an empty permission set locks pay and remove, yet
// print stays "SE-".
INSTANTIATE_TEST_SUITE_P(
    States, CartPanelButtons,
    ::testing::Values(
        PanelCase{"Empty", 0, [](SaleDocument&, CartPanelInputs&) {},
                  {{A::save, "---"},
                   {A::saveAndPrint, "---"},
                   {A::pay, "S--"},
                   {A::print, "S--"},
                   {A::exit, "---"},
                   {A::newInvoice, "---"},
                   {A::pause, "S--"},
                   {A::printQr, "S--"},
                   {A::remove, "S--"}}},
        PanelCase{"Selling", 2, [](SaleDocument&, CartPanelInputs&) {},
                  {{A::save, "---"},
                   {A::pay, "SE-"},
                   {A::print, "SE-"},
                   {A::exit, "---"},
                   {A::newInvoice, "---"},
                   {A::pause, "SE-"},
                   {A::printQr, "SE-"},
                   {A::remove, "SE-"}}},
        PanelCase{"Return", 2,
                  [](SaleDocument& d, CartPanelInputs&) { d.refTransactionCode = QStringLiteral("BL.241201.7.00012"); },
                  {{A::pay, "SE-"},
                   {A::newInvoice, "SE-"},
                   {A::pause, "---"},
                   {A::remove, "---"},
                   {A::exit, "---"}}},
        PanelCase{"ReturnWithoutInvoice", 2,
                  [](SaleDocument& d, CartPanelInputs&) { d.refTransactionCode = QStringLiteral("BL"); },
                  {{A::pay, "SE-"}, {A::newInvoice, "SE-"}, {A::pause, "---"}, {A::remove, "---"}}},
        PanelCase{"Editing", 2, [](SaleDocument&, CartPanelInputs& in) { in.editing = true; },
                  {{A::save, "SE-"},
                   {A::saveAndPrint, "SE-"},
                   {A::pay, "---"},
                   {A::print, "SE-"},
                   {A::exit, "SE-"},
                   {A::newInvoice, "---"},
                   {A::pause, "---"},
                   {A::remove, "---"}}},
        // A returned invoice opened for editing is "editing", not "return".
        PanelCase{"EditingAReturn", 2,
                  [](SaleDocument& d, CartPanelInputs& in) {
                      d.refTransactionCode = QStringLiteral("BL.241201.7.00012");
                      in.editing = true;
                  },
                  {{A::save, "SE-"}, {A::exit, "SE-"}, {A::newInvoice, "---"}}},
        PanelCase{"EditingLocked", 2,
                  [](SaleDocument&, CartPanelInputs& in) {
                      // The lock stops saving: save and saveAndPrint drop to "S--" although the
                      // cart has lines, while print and exit stay usable.
                      in.editing = true;
                      in.savedInvoiceLocked = true;
                  },
                  {{A::save, "S--"}, {A::saveAndPrint, "S--"}, {A::print, "SE-"}, {A::exit, "SE-"}}},
        PanelCase{"EditingEmpty", 0, [](SaleDocument&, CartPanelInputs& in) { in.editing = true; },
                  {{A::save, "S--"}, {A::exit, "SE-"}, {A::print, "S--"}}},
        PanelCase{"PausedLoaded", 2, [](SaleDocument& d, CartPanelInputs&) { d.dispStatus = QStringLiteral("4"); },
                  {{A::pay, "SE-"}, {A::pause, "SE-"}, {A::remove, "SE-"}, {A::newInvoice, "---"}}},
        PanelCase{"CashierLacksVoid", 2, [](SaleDocument&, CartPanelInputs& in) { in.counter = cashierKeys(); },
                  {{A::pay, "SE-"}, {A::remove, "SEL"}}},
        PanelCase{"NobodyAtTheCounter", 2,
                  [](SaleDocument&, CartPanelInputs& in) { in.counter = CounterPermissionSet{}; },
                  {{A::pay, "SEL"}, {A::remove, "SEL"}, {A::print, "SE-"}}},
        PanelCase{"BankPaymentOff", 2,
                  [](SaleDocument&, CartPanelInputs& in) {
                      SystemParams params;
                      params.paymentByBank = false;
                      in.params = params;
                  },
                  {{A::printQr, "---"}, {A::pay, "SE-"}}}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

TEST(CartPanelView, TheStaffLabelInEachLanguage) {
    auto cart = cartWith(1);
    SaleDocument doc = cart->state();
    CartPanelInputs inputs;
    inputs.document = &doc;
    for (const auto& [language, label] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("vi"), QStringLiteral("NV Bán hàng:")},
             {QStringLiteral("en"), QStringLiteral("Staff:")},
             {QStringLiteral("fr"), QStringLiteral("Employé:")}}) {
        // The texts are picked when cartPanelView runs, so the call has to sit inside the scope.
        test::LanguageScope scope(language);
        EXPECT_EQ(cartPanelView(inputs).staffLabel, label) << language.toStdString();
    }
}

// One document is edited step by step. inputs points at doc, so each new cartPanelView call sees
// the latest change.
TEST(CartPanelView, HeaderTexts) {
    test::LanguageScope english(QStringLiteral("en"));
    auto cart = cartWith(1);
    SaleDocument doc = cart->state();
    CartPanelInputs inputs;
    inputs.document = &doc;
    EXPECT_EQ(cartPanelView(inputs).customerName, QStringLiteral("Walk-in customer"));
    EXPECT_EQ(cartPanelView(inputs).customerSubtitle, QStringLiteral("Walk-in group"));
    EXPECT_TRUE(cartPanelView(inputs).discountDimmed);

    doc.reductionPercent = Decimal(10);
    EXPECT_EQ(cartPanelView(inputs).discountValue, QStringLiteral("10%"));
    EXPECT_FALSE(cartPanelView(inputs).discountDimmed);

    doc.customerId = QStringLiteral("c1");
    doc.customerCategoryId = QStringLiteral("3");
    doc.customerName = QStringLiteral("Nguyễn Quốc Thảo");
    doc.memberCurrentPoints = 120;
    doc.loyaltyPoints = 5;
    // The group name is found by matching customerCategoryId "3" against this list. The subtitle
    // joins group, 120 points held and 5 earned with middle dots.
    inputs.categories = {CustomerCategory{QStringLiteral("3"), QStringLiteral("Thành viên vàng")}};
    const CartPanelView member = cartPanelView(inputs);
    EXPECT_EQ(member.customerSubtitle, QStringLiteral("Thành viên vàng · Points: 120 · Earned: +5"));
    EXPECT_TRUE(member.subtitleAmber);
    EXPECT_TRUE(member.showClearCustomer);

    // Zero points drop out of the subtitle rather than showing as 0, and the amber goes with them.
    doc.memberCurrentPoints = 0;
    doc.loyaltyPoints = 0;
    EXPECT_EQ(cartPanelView(inputs).customerSubtitle, QStringLiteral("Thành viên vàng"));
    EXPECT_FALSE(cartPanelView(inputs).subtitleAmber);

    // A return that names its invoice does not let the customer be cleared; one marked just "BL"
    // does.
    doc.refTransactionCode = QStringLiteral("BL.241201.7.00012");
    EXPECT_FALSE(cartPanelView(inputs).showClearCustomer);
    doc.refTransactionCode = QStringLiteral("BL");
    EXPECT_TRUE(cartPanelView(inputs).showClearCustomer);
}

// Stands in for the widget around the state: it records what the state asks to show and answers at
// once. note is optional so that a note saved as blank differs from no answer.
class PanelHost : public CartPanelHost {
public:
    bool shown = true;
    QStringList snackBars;
    int sheets = 0;
    std::optional<QString> note;
    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return nullptr; }
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override {
        auto answer = note;
        co_return answer;
    }
    QCoro::Task<void> showHeldSalesSheet() override {
        ++sheets;
        co_return;
    }
};

// The closures capture the fixture and read its members at each call, so a test can change allow,
// inStock or completion after the state is built. The state is a local of the test and so is
// destroyed before the cart, deps and host it was given.
class CartPanelActions : public ::testing::Test {
protected:
    CartPanelActions() {
        deps.completion = [this] { return completion; };
        deps.ensureCounterAction = [this](GuardHost&, const QString& key) {
            asked << key;
            return allow;
        };
        deps.ensureLineInStock = [this](GuardHost&, QString, Decimal) -> QCoro::Task<bool> {
            auto answer = inStock;
            co_return answer;
        };
    }
    // The assertion leaves just this helper: an unfinished task marks the test failed, but the
    // test body goes on.
    void run(QCoro::Task<void> task) { ASSERT_TRUE(test::awaitTask(test::asDone(std::move(task))).finished); }

    std::unique_ptr<CurrentSale> cart = cartWith(3);
    std::shared_ptr<test::ScriptedSaleCompletion> completion = std::make_shared<test::ScriptedSaleCompletion>();
    PanelHost host;
    CartPanelState::Dependencies deps;
    QStringList asked;
    bool allow = true;
    bool inStock = true;
};

TEST_F(CartPanelActions, PrintWritesTheCodeBackOnlyIntoTheSameSale) {
    CartPanelState state(*cart, deps, host);
    run(state.printBill());
    EXPECT_EQ(cart->state().code, QStringLiteral("BL.TEST.00001"));
    EXPECT_EQ(host.snackBars, QStringList{QStringLiteral("Printed")});

    // The cart moved on to another sale while the bill printed.
    cart->clear();
    cart->addProduct(test::cartProduct(1), false, Decimal(1));
    // The hold must come before the print starts. It keeps printBill waiting inside the call,
    // which leaves room to clear the cart; the code that arrives after the release must not land
    // in the new sale.
    completion->hold(QStringLiteral("printCartInvoice"));
    auto pending = test::start(test::asDone(state.printBill()));
    cart->clear();
    completion->release(QStringLiteral("printCartInvoice"));
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    EXPECT_FALSE(cart->state().code.has_value());
}

TEST_F(CartPanelActions, PrintThatThrowsShowsThePrintError) {
    test::LanguageScope english(QStringLiteral("en"));
    // The script throws this message from the named call. The task still has to finish, with the
    // message behind the prefix in a single snack bar.
    completion->throws[QStringLiteral("printCartInvoice")] = QStringLiteral("paper out");
    CartPanelState state(*cart, deps, host);
    run(state.printBill());
    EXPECT_EQ(host.snackBars, QStringList{QStringLiteral("Print error: paper out")});
}

// The completion gets the sale before the cart lets go of it, which is why the id is read
// beforehand. On success the cart is cleared and the sheet opened.
TEST_F(CartPanelActions, PauseClearsTheCartAndOpensTheHeldSheet) {
    CartPanelState state(*cart, deps, host);
    const QString paused = cart->state().id;
    run(state.run(CartPanelAction::pause));
    EXPECT_EQ(completion->calls, QStringList{QStringLiteral("pauseSale")});
    EXPECT_EQ(completion->documents[QStringLiteral("pauseSale")].id, paused);
    EXPECT_TRUE(cart->state().details.empty());
    EXPECT_EQ(host.sheets, 1);

    // A completion that answers no stops the rest: the one line stays in the cart and the sheet
    // count remains 1.
    completion->paused = false;
    cart->addProduct(test::cartProduct(1), false, Decimal(1));
    run(state.run(CartPanelAction::pause));
    EXPECT_EQ(cart->state().details.size(), 1u);
    EXPECT_EQ(host.sheets, 1);
}

// Delete takes two routes. A draft needs the counter's leave under counter.void_draft and is
// cleared in the cart; a paused invoice skips that question and goes to the completion.
TEST_F(CartPanelActions, DeleteAsksTheCounterOrDeletesThePausedInvoice) {
    CartPanelState state(*cart, deps, host);
    allow = false;
    run(state.run(CartPanelAction::remove));
    EXPECT_EQ(asked, QStringList{QStringLiteral("counter.void_draft")});
    EXPECT_EQ(cart->state().details.size(), 3u);

    allow = true;
    run(state.run(CartPanelAction::remove));
    EXPECT_TRUE(cart->state().details.empty());

    SaleDocument pausedDoc = cartWith(2)->state();
    pausedDoc.dispStatus = QStringLiteral("4");
    cart->load(pausedDoc);
    // The refused question is still in the list; unless it is emptied, the next check could not
    // show that nothing was asked.
    asked.clear();
    run(state.run(CartPanelAction::remove));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(completion->calls, QStringList{QStringLiteral("deletePausedSale")});
}

// run heeds the button state: on an empty cart pause and print both read "S--", so neither call
// reaches the completion.
TEST_F(CartPanelActions, DisabledButtonsDoNothing) {
    cart->clear();
    CartPanelState state(*cart, deps, host);
    run(state.run(CartPanelAction::pause));
    run(state.run(CartPanelAction::print));
    EXPECT_TRUE(completion->calls.isEmpty());
}

TEST_F(CartPanelActions, LineStepsAndDialogs) {
    CartPanelState state(*cart, deps, host);
    const QString line = cart->state().details[0].id;  // quantity 1 + 3 % 3 = 1
    const Decimal before = cart->state().details[0].quantity;

    // A refusal from the stock check leaves the quantity at 1; the same step with the check
    // passing makes it 2.
    inStock = false;
    run(state.stepUp(line));
    EXPECT_EQ(cart->state().details[0].quantity, before);
    inStock = true;
    run(state.stepUp(line));
    EXPECT_EQ(cart->state().details[0].quantity, before + Decimal(1));

    // The dialog's answer replaces the quantity instead of adding to it: 2 becomes 9.
    completion->quantity = Decimal(9);
    run(state.editLineQuantity(line));
    EXPECT_EQ(cart->state().details[0].quantity, Decimal(9));

    completion->adjustment = AdjustmentValue{Decimal(10), true};
    run(state.editDiscount());
    EXPECT_EQ(cart->state().reductionPercent, Decimal(10));

    host.note = QString();  // saved empty: the note is cleared
    cart->setInvoiceNote(QStringLiteral("giao chiều"));
    run(state.editNote());
    EXPECT_EQ(cart->state().invoiceNote, QString());

    // A dialog answered after the panel went changes nothing.
    completion->note = QStringLiteral("ít đá");
    host.shown = false;
    run(state.editLineNote(line));
    EXPECT_FALSE(cart->state().details[0].description.has_value());

    host.shown = true;
    // Counts lines, not quantities: two steps down must not leave more lines than before.
    const int count = static_cast<int>(cart->state().details.size());
    state.stepDown(cart->state().details[1].id);
    state.stepDown(cart->state().details[2].id);
    EXPECT_LE(static_cast<int>(cart->state().details.size()), count);
}

}  // namespace
}  // namespace vyk
