/*
 * Runs the invoice rule gate without real dialogs: a scripted host answers them, and a provider
 * container supplies the rules, the clock, the walk-in facts and the session. A test sets the
 * fixture's fields, rebuilds the container, calls gate() and then looks at the document and at
 * what the host recorded. Other tests hand the gate a sale kept elsewhere, either a local order or
 * the container's cart. The dialog state is also tested alone, with re-checks that answer on
 * demand, to fix which answer counts when several are under way.
 */
#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/invoice_rules/invoice_rule_gate.h"
#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "application/without_back_end.h"
#include "core/money_format.h"
#include "core/session.h"
#include "data/local/invoice_rule_store.h"
#include "data/local/pos_database.h"
#include "data/sync/customer_field_values_repo.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/sale_document.h"
#include "sale_dialogs/rule_gate_fixtures.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::deliveryAndGift;
using test::gateLine;
using test::gateRule;
using test::threeQuestions;

using namespace std::chrono_literals;

/// Answers the gate's dialogs from scripts and counts them.
class ScriptedRuleGateHost : public RuleGateHost {
public:
    bool isShown() const override { return shown; }
    QCoro::Task<bool> showRuleGateDialog(std::shared_ptr<RuleGateDialogState> state) override {
        // Counted before the script runs, so a dialog that ends with false is counted too.
        ++gateDialogs;
        co_return co_await onGateDialog(state);
    }
    QCoro::Task<bool> showRuleConfirmDialog(QStringList lines, InvoiceRuleDef rule) override {
        // Recorded as "ruleId:line|line", in the order asked; a question without product lines
        // leaves just "r1:".
        confirmations << rule.ruleId + QLatin1Char(':') + lines.join(QLatin1Char('|'));
        // Runs before the answer is returned, so a test can change the sale while the question is
        // still open.
        if (onConfirm) onConfirm(rule);
        // A rule that is not listed in declined is confirmed, so without a script the answer is
        // yes.
        co_return !declined.contains(rule.ruleId);
    }
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() override {
        ++pickers;
        co_return picked;
    }

    // When false, the gate must refuse without opening a dialog.
    bool shown = true;
    // Unless a test replaces it, the dialog ends as if the cashier had gone back.
    std::function<QCoro::Task<bool>(std::shared_ptr<RuleGateDialogState>)> onGateDialog =
        [](std::shared_ptr<RuleGateDialogState>) -> QCoro::Task<bool> { co_return false; };
    std::function<void(const InvoiceRuleDef&)> onConfirm;
    QStringList declined;
    QStringList confirmations;
    std::optional<PickedCustomer> picked;
    int gateDialogs = 0;
    int pickers = 0;
};

class RuleGateTest : public ::testing::Test {
protected:
    void SetUp() override { makeContainer(); }
    // Builds a new container from the fixture's present fields. storedBundle is read here, and
    // bundle and featureOn in the provider factories, so a test that changes one of them calls
    // this again before gate(). walkInDelay is read on each walk-in call and needs no rebuild.
    void makeContainer() {
        // The old container goes first, so two never live side by side over the same database.
        container.reset();
        std::vector<Override> bundleSource;
        // Unless the stored bundle is asked for, the test's own.
        if (!storedBundle)
            bundleSource.push_back(invoiceRuleBundleProvider.overrideWith(
                [this](const Ref&) { return std::make_unique<InvoiceRuleBundleNotifier>(bundle); }));
        std::vector<Override> overrides{
            databaseProvider.overrideWithValue(database),
            invoiceRulesFeatureProvider.overrideWith([this](const Ref&) {
                auto feature = std::make_unique<FeatureSwitchNotifier>();
                feature->set(featureOn);
                return feature;
            }),
            invoiceRuleWalkInFactsProvider.overrideWithValue(
                [this](const SaleDocument& document) -> QCoro::Task<WalkInFacts> {
                    const auto delay = walkInDelay;
                    // Counted before the wait: this is the number of reads begun, not of reads
                    // finished.
                    ++walkInReads;
                    if (delay > 0ms) co_await QCoro::sleepFor(delay);
                    // The customer id alone decides. A fresh document has no "walk" id and so does
                    // not count as a walk-in sale.
                    co_return WalkInFacts{document.customerId == QLatin1String("walk"), QStringLiteral("walk")};
                }),
            invoiceRuleCategoryOfProvider.overrideWithValue(
                std::function<std::optional<QString>(const SaleLine&)>([](const SaleLine&) {
                    // Lines have no category here; the rules in these tests are scoped by product
                    // or by nothing.
                    return std::optional<QString>();
                })),
            customerFieldValuesRepoProvider.overrideWithValue(std::shared_ptr<CustomerFieldValuesRepo>()),
            invoiceRuleClockProvider.overrideWithValue(
                std::function<DateTime()>([] { return DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 30))); })),
        };
        for (Override& source : bundleSource) overrides.push_back(std::move(source));
        container = std::make_unique<ProviderContainer>(test::withoutDocumentBackEnd(std::move(overrides)));
        // The user's id and full name come back in the confirmations as confirmedBy and
        // confirmedByName. The account and location must match the ones under which a stored
        // bundle is saved, "A1" and "L1".
        Session session;
        session.accountId = QStringLiteral("A1");
        session.userId = QStringLiteral("u2");
        session.username = QStringLiteral("quanly");
        session.fullName = QStringLiteral("Trần Thị Quản Lý");
        session.locationId = QStringLiteral("L1");
        container->read(sessionProvider).set(session);
    }
    // Runs the gate over the fixture's document until it ends and returns its answer. The document
    // is passed as a getter, so the gate works on this very object, and changes counts its change
    // notices. The picker callback always succeeds with customer c7.
    bool gate() {
        auto pending = test::start(runInvoiceRuleGate(
            host, *container, [this]() -> SaleDocument& { return document; }, [this] { ++changes; },
            [this]() -> QCoro::Task<bool> {
                document.customerId = QStringLiteral("c7");
                document.customerName = QStringLiteral("Nguyễn Quốc Hà");
                document.isDefaultCustomer = false;
                co_return true;
            }));
        EXPECT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        // An unfinished gate has no value and reads as false, besides the failed expectation
        // above.
        return pending.value().value_or(false);
    }

    // Members are destroyed in reverse order: the container first, then the fixture's hold on the
    // database, and last the directory with the database file. Keep dir above database and
    // container at the end.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("gate.sqlite")));
    bool featureOn = true;
    // Empty means that there is no bundle at all, which differs from a bundle whose version is
    // "off".
    std::optional<RuleBundle> bundle;
    bool storedBundle = false;  ///< the bundle comes from the database, as the application reads it
    std::chrono::milliseconds walkInDelay{0};
    int walkInReads = 0;
    int changes = 0;
    SaleDocument document;
    ScriptedRuleGateHost host;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(RuleGateTest, FeatureOffAndReturnBillsPassUntouched) {
    featureOn = false;
    bundle = threeQuestions();
    makeContainer();
    // An earlier version and a field value are put in so that a gate which wrote to the document
    // would be noticed: it would replace "old" or clear the field.
    document.ruleBundleVersion = QStringLiteral("old");
    document.customerFields = {{QStringLiteral("f"), QStringLiteral("x")}};
    EXPECT_TRUE(gate());
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("old"));
    EXPECT_FALSE(document.customerFields.isEmpty());

    featureOn = true;
    makeContainer();
    // The feature is on and the bundle still has three questions; the reference to another
    // transaction is what lets this bill through unasked.
    document.refTransactionCode = QStringLiteral("BL.241205.7.00012");
    EXPECT_TRUE(gate());
    EXPECT_TRUE(host.confirmations.isEmpty());
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("old"));
}

TEST_F(RuleGateTest, NoBundleClearsEveryValueAndOffBundlePasses) {
    document.customerFields = {{QStringLiteral("f"), QStringLiteral("x")}};
    document.details = {gateLine("Trà", "1")};
    document.details[0].customFields = {{QStringLiteral("g"), QStringLiteral("y")}};
    // Without a bundle the gate passes but does write: it stamps the version "none" and clears the
    // values of the customer and of the line, with a single change notice for both.
    EXPECT_TRUE(gate());
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("none"));
    EXPECT_TRUE(document.customerFields.isEmpty());
    EXPECT_TRUE(document.details[0].customFields.isEmpty());
    EXPECT_EQ(changes, 1);

    bundle = threeQuestions();
    // The bundle keeps its three questions, so it is the version "off" that silences them, and
    // that version is stamped on the document.
    bundle->version = QStringLiteral("off");
    makeContainer();
    EXPECT_TRUE(gate());
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("off"));
    EXPECT_TRUE(host.confirmations.isEmpty());
    EXPECT_EQ(host.gateDialogs, 0);
}

// Right after a start the stored bundle is still waiting for the event loop
// to load it: the first sale is judged by it all the same.
TEST_F(RuleGateTest, TheFirstSaleAfterAStartMeetsTheStoredRules) {
    // Saved under the account and location of the session that makeContainer() sets. The gate is
    // started right after the container is built, with no pumping in between, so it has to wait
    // for the load itself.
    db::InvoiceRuleStore(*database).storeRuleBundle(QStringLiteral("A1"), QStringLiteral("L1"), threeQuestions());
    storedBundle = true;
    makeContainer();
    EXPECT_TRUE(gate());
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("v3"));
    EXPECT_EQ(document.ruleConfirmations.size(), 3u);
}

// A held sale resumed into the cart is still marked paused when it is paid:
// the rules judge it all the same.
TEST_F(RuleGateTest, AResumedHeldSaleMeetsTheRules) {
    bundle = threeQuestions();
    makeContainer();
    document.dispStatus = QStringLiteral("4");
    EXPECT_TRUE(gate());
    EXPECT_EQ(document.ruleConfirmations.size(), 3u);
    EXPECT_EQ(document.dispStatus, QStringLiteral("4")) << "the cart's document keeps its status";
}

TEST_F(RuleGateTest, EveryQuestionIsAskedAgainAndADeclineForgetsTheAnswers) {
    bundle = threeQuestions();
    makeContainer();
    EXPECT_TRUE(gate());
    ASSERT_EQ(document.ruleConfirmations.size(), 3u);
    // Index 1 is r2: confirmations are kept in the order of the rules. The person comes from the
    // session and the time from the fixed clock.
    EXPECT_EQ(document.ruleConfirmations[1].questionText, QStringLiteral("Đã gói quà?"));
    EXPECT_EQ(document.ruleConfirmations[1].confirmedBy, QStringLiteral("u2"));
    EXPECT_EQ(document.ruleConfirmations[1].confirmedByName, QStringLiteral("Trần Thị Quản Lý"));
    EXPECT_EQ(document.ruleConfirmations[1].confirmedAt.toQDateTime().time(), QTime(9, 30));
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("v3"));

    host.confirmations.clear();
    host.declined = {QStringLiteral("r2")};
    EXPECT_FALSE(gate());
    // r2 is declined, so r3 is never asked. That r1 shows up again proves that the yes from the
    // first run was not reused, and the three confirmations stored then are gone as well.
    EXPECT_EQ(host.confirmations, (QStringList{QStringLiteral("r1:"), QStringLiteral("r2:")}));
    EXPECT_TRUE(document.ruleConfirmations.empty());
    // Questions alone never open the gate dialog; it is there for unmet conditions.
    EXPECT_EQ(host.gateDialogs, 0);
}

TEST_F(RuleGateTest, ConfirmationLinesListTheMatchingProducts) {
    // The rule covers only the product "Bia", so the line with "Trà" is not among the matching
    // indexes passed below.
    InvoiceRuleDef rule = gateRule("r1", "confirm", "", "Q");
    rule.itemScope = QStringLiteral("product");
    rule.itemIds = {QStringLiteral("Bia")};
    document.details = {gateLine("Bia", "1.5"), gateLine("Trà", "2")};
    applyNumberFormat(QStringLiteral("vi"));
    // The quantity follows the number format in force: 1.5 is written "1,5" for vi and "1.5" for
    // en.
    EXPECT_EQ(ruleConfirmLines(rule, document, {0}), QStringList{QStringLiteral("Bia × 1,5")});
    applyNumberFormat(QStringLiteral("en"));
    // Index 7 lies beyond the two lines and is skipped.
    EXPECT_EQ(ruleConfirmLines(rule, document, {0, 7}), QStringList{QStringLiteral("Bia × 1.5")});
    applyNumberFormat(QStringLiteral("vi"));
    rule.itemScope = QStringLiteral("all");
    // A rule about all items lists none, even when line indexes are passed.
    EXPECT_TRUE(ruleConfirmLines(rule, document, {0, 1}).isEmpty());
}

TEST_F(RuleGateTest, TheDialogLetsTheCashierPickTypeAndContinue) {
    bundle = deliveryAndGift();
    walkInDelay = 20ms;  // a slowed walk-in reader: every step waits for it
    makeContainer();
    document.customerId = QStringLiteral("walk");
    document.isDefaultCustomer = true;
    document.details = {gateLine("Phí giao hàng", "1")};
    host.onGateDialog = [this](std::shared_ptr<RuleGateDialogState> state) -> QCoro::Task<bool> {
        EXPECT_FALSE(state->canContinue());
        auto rows = state->rows();
        EXPECT_GE(rows.size(), 3u);
        // Ends in the picker callback given by gate(), which puts c7 into the document.
        co_await state->_pickCustomer();
        EXPECT_EQ(document.customerId, QStringLiteral("c7"));
        // The rows are fetched again because those taken before the pick describe the old
        // customer; the birthday row's key now ends in c7.
        rows = state->rows();
        const auto input = std::find_if(rows.begin(), rows.end(),
                                        [](const RuleGateRow& r) { return r.kind == RuleGateRow::Kind::customerField; });
        EXPECT_NE(input, rows.end());
        // The ASSERT macros leave with a plain return, which a coroutine does not allow, so the
        // missing row is handled by an explicit co_return before input is dereferenced.
        if (input == rows.end()) co_return false;
        EXPECT_EQ(input->key, QStringLiteral("ruleGateCustomer:birthday:c7"));
        state->_setCustomerValue(*input->field, QStringLiteral("30/04/1990"));
        state->_setLineValue(0, deliveryAndGift().fields[0], QStringLiteral("VD123"));
        EXPECT_FALSE(state->canContinue());  // the re-checks have not answered yet
        // Leaves ample time for the re-checks started by the two edits, whose walk-in reads take
        // 20 ms.
        co_await QCoro::sleepFor(100ms);
        EXPECT_TRUE(state->canContinue());
        for (const auto& row : state->rows()) EXPECT_TRUE(row.met) << row.text.toStdString();
        co_return state->canContinue();
    };
    EXPECT_TRUE(gate());
    EXPECT_EQ(host.gateDialogs, 1);
    EXPECT_EQ(document.customerFields.value(QStringLiteral("birthday")), QStringLiteral("1990-04-30"));
    EXPECT_EQ(document.details[0].customFields.value(QStringLiteral("waybill")), QStringLiteral("VD123"));
    EXPECT_EQ(document.ruleBundleVersion, QStringLiteral("v9"));
    // The walk-in facts are read anew for the re-checks, not once for the whole gate.
    EXPECT_GT(walkInReads, 3);
}

TEST_F(RuleGateTest, TheRestaurantsHeldOrderPassesTheSameGate) {
    // The restaurant keeps its selected order itself; the gate reads and
    // writes that object and the restaurant's own picker fills the customer.
    bundle = threeQuestions();
    // Placed before the three questions, the customer rule gives the gate a condition to settle in
    // the dialog; the questions follow only after that.
    bundle->rules.insert(bundle->rules.begin(), gateRule("r0", "require_customer"));
    makeContainer();
    SaleDocument order;
    order.customerId = QStringLiteral("walk");
    order.isDefaultCustomer = true;
    order.details = {gateLine("Phở bò", "2")};
    int picks = 0;
    int edits = 0;
    host.onGateDialog = [&](std::shared_ptr<RuleGateDialogState> state) -> QCoro::Task<bool> {
        co_await state->_pickCustomer();
        // The customer was the only thing unmet, so the pick alone is enough to continue.
        co_return state->canContinue();
    };
    RuleGateCustomerPicker pick = [&]() -> QCoro::Task<bool> {
        ++picks;
        order.customerId = QStringLiteral("c9");
        order.customerName = QStringLiteral("Bàn 4");
        order.isDefaultCustomer = false;
        co_return true;
    };
    // The order is passed directly instead of through a getter, so it has to outlive the task; the
    // wait below sees to that.
    auto pending = test::start(runInvoiceRuleGateOn(host, *container, order, [&] { ++edits; }, pick));
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    EXPECT_TRUE(*pending.value());
    EXPECT_EQ(picks, 1);
    EXPECT_GT(edits, 0);
    EXPECT_EQ(order.customerId, QStringLiteral("c9"));
    EXPECT_EQ(order.ruleBundleVersion, QStringLiteral("v3"));
    EXPECT_EQ(order.ruleConfirmations.size(), 3u);
    EXPECT_EQ(document.ruleBundleVersion, std::nullopt) << "the fixture's own document is untouched";
}

TEST_F(RuleGateTest, BackKeepsThePayRoadClosed) {
    bundle = deliveryAndGift();
    makeContainer();
    document.details = {gateLine("Phí giao hàng", "1")};
    // The waybill code is missing and the host's default script goes back, so the gate answers
    // false.
    EXPECT_FALSE(gate());
    host.shown = false;
    EXPECT_FALSE(gate());
    // Still 1 after two runs: with the host not shown, the second run failed before any dialog.
    EXPECT_EQ(host.gateDialogs, 1);
}

/// Re-checks that answer when the test says so.
struct HeldEvaluations {
    struct Held {
        test::Latch latch;
        // Empty means that nothing is unmet. It is read after the latch opens, so a test sets it
        // first.
        std::vector<UnmetCondition> answer;
    };
    // In the order in which the re-checks began: the highest index is the latest.
    std::vector<std::shared_ptr<Held>> held;
    // Each call to the returned function adds one entry and waits on that entry's own latch. The
    // function refers to this object, which must outlive the dialog state that uses it.
    RuleGateEvaluation evaluation() {
        return [this]() -> QCoro::Task<std::vector<UnmetCondition>> {
            // Shared between the list and the waiting coroutine, so that the test can reach the
            // latch while the coroutine holds on to its answer.
            auto mine = std::make_shared<Held>();
            held.push_back(mine);
            co_await mine->latch.wait();
            co_return mine->answer;
        };
    }
};

TEST(RuleGateDialogStateTest, OnlyTheLatestRecheckDecides) {
    const UnmetCondition missing{QStringLiteral("field_missing"), QStringLiteral("r2"), QStringLiteral("waybill"), 0};
    SaleDocument document;
    document.details = {gateLine("Phí giao hàng", "1")};
    HeldEvaluations evaluations;
    RuleGateDialogState state(deliveryAndGift(), [&]() -> SaleDocument& { return document; }, evaluations.evaluation(),
                              {missing}, {}, {});
    const CustomFieldDef waybill = deliveryAndGift().fields[0];
    state._setLineValue(0, waybill, QStringLiteral("VD1"));  // older: will answer "clean"
    state._setLineValue(0, waybill, QString());              // latest: cleared again
    // Each edit starts its own re-check at once, without waiting for the one before.
    ASSERT_EQ(evaluations.held.size(), 2u);
    evaluations.held[1]->answer = {missing};

    // The older clean answer comes first: Continue still waits for the latest.
    evaluations.held[0]->latch.open();
    // held[0] has answered with an empty list, but a newer re-check is still out, so its result
    // must not open Continue.
    EXPECT_FALSE(state.canContinue());
    evaluations.held[1]->latch.open();
    EXPECT_FALSE(state.canContinue());
    EXPECT_EQ(state.unmet().size(), 1u);

    // The same, the other way round: the latest says "missing", the late older "clean".
    state._setLineValue(0, waybill, QStringLiteral("VD1"));
    state._setLineValue(0, waybill, QString());
    ASSERT_EQ(evaluations.held.size(), 4u);
    evaluations.held[3]->answer = {missing};
    // Now the latest answers first. The older, clean answer that follows must not overwrite it, so
    // one condition stays unmet.
    evaluations.held[3]->latch.open();
    evaluations.held[2]->latch.open();
    EXPECT_FALSE(state.canContinue());
    EXPECT_EQ(state.unmet().size(), 1u);

    // This fifth re-check is held[4]. Its answer is left empty and nothing newer is under way, so
    // it opens Continue.
    state._setLineValue(0, waybill, QStringLiteral("VD2"));
    evaluations.held[4]->latch.open();
    EXPECT_TRUE(state.canContinue());
}

TEST_F(RuleGateTest, APickedCustomerTakesNoValuesOfTheLastOne) {
    bundle = deliveryAndGift();
    makeContainer();
    document.customerId = QStringLiteral("c1");
    // This birthday belongs to customer c1. If it stayed after the pick, c7 would be sold to with
    // another person's date and the birthday rule would count as met.
    document.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1980-01-01")}};
    document.details = {gateLine("Phí giao hàng", "1")};
    host.onGateDialog = [this](std::shared_ptr<RuleGateDialogState> state) -> QCoro::Task<bool> {
        co_await state->_pickCustomer();
        // Checked while the dialog is still open, right after the pick, since that is when the new
        // customer's inputs are shown.
        EXPECT_TRUE(document.customerFields.isEmpty());
        co_return false;
    };
    EXPECT_FALSE(gate());
}

TEST_F(RuleGateTest, AReplacedCartGivesNothingBack) {
    bundle = threeQuestions();
    makeContainer();
    CurrentSale& cart = container->read(currentSaleProvider);
    // The id tells the gate which sale it was started for.
    const QString first = cart.state().id;
    host.onConfirm = [&](const InvoiceRuleDef& rule) {
        // The cart is cleared during the last question, when all answers have been given but the
        // sale they belong to is gone.
        if (rule.ruleId == QLatin1String("r3")) cart.clear();
    };
    auto pending = test::start(passCartInvoiceRules(host, *container, first));
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    // There are two layers: the outer optional holds the result of the finished task, the inner
    // one the sale that passed. Here the task finished but gives no sale.
    EXPECT_FALSE(pending.value()->has_value());

    host.onConfirm = {};
    // Read again, because the cleared cart holds another sale with an id of its own.
    const QString second = cart.state().id;
    auto again = test::start(passCartInvoiceRules(host, *container, second));
    ASSERT_TRUE(test::waitUntil([&] { return again.finished(); }));
    ASSERT_TRUE(again.value()->has_value());
    EXPECT_EQ((*again.value())->ruleConfirmations.size(), 3u);
}

}  // namespace
}  // namespace vyk
