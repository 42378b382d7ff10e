/*
 * Decides whether a sale may go on to payment under the store's invoice rules. A run settles the
 * bundle, evaluates the document, opens a dialog if something blocks, keeps the typed customer
 * values, and only then asks the confirmations. The document is reached through a reader that is
 * called afresh after waits, because the cart may hold other content by then. The context shared
 * by these steps keeps one copy of the bundle, so a run is judged by the same rules from start to
 * end. The coroutines take the host and container by reference, so both must outlive the run.
 */
#include "application/invoice_rules/invoice_rule_gate.h"

#include "application/container/provider_container.h"
#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "application/providers/cart_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/app_log.h"
#include "core/money_format.h"
#include "core/session.h"
#include "data/sync/customer_field_values_repo.h"
#include "domain/exception_text.h"
#include "domain/rules/invoice_rules.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

// Held by shared pointer, because the evaluation handed to the dialog state uses it too. `values`
// stays null when the bundle has no customer fields, and the steps that load or keep values are
// then skipped.
struct RuleGateContext {
    RuleBundle bundle;
    std::function<QCoro::Task<WalkInFacts>(const SaleDocument&)> walkIn;
    LineCategoryLookup categoryOf;
    std::shared_ptr<CustomerFieldValuesRepo> values;
};

/// The document as the gate judges it: as it is about to be paid. A paused
/// invoice resumed into the cart keeps its paused status until it is saved,
/// and the rules pass paused documents by; paying one must not.
SaleDocument asPaying(const SaleDocument& document) {
    // Works on a copy, so the status change from "4" to "1" reaches the rules but not the document
    // itself.
    SaleDocument paying = document;
    if (paying.dispStatus == QLatin1String("4")) paying.dispStatus = QStringLiteral("1");
    return paying;
}

QCoro::Task<std::vector<UnmetCondition>> evaluateRuleGate(std::shared_ptr<RuleGateContext> context,
                                                          RuleGateDocumentReader reader) {
    // A copy taken before the first wait: the facts, the stored values and the rules then all see
    // the same document, even if the cashier edits it meanwhile.
    const SaleDocument document = asPaying(reader());
    const WalkInFacts facts = co_await context->walkIn(document);
    InvoiceRuleCustomer customer{facts.customerIsDefault, {}, facts.defaultCustomerId};
    // Stored values are looked up only for a document with a customer id; a blank one leaves
    // customerValues empty.
    if (context->values && !document.customerId.trimmed().isEmpty()) {
        customer.customerValues = co_await context->values->stored(document.customerId.trimmed());
    }
    co_return evaluateInvoiceRules(context->bundle, document, context->categoryOf, customer);
}

// Asks one question for each rule that lacks its confirmation. The answers gather in a local list
// and reach the document only after the last yes, so the document never carries a partial set.
QCoro::Task<bool> askRuleConfirmations(RuleGateHost& host, ProviderContainer& container,
                                       std::shared_ptr<RuleGateContext> context, RuleGateDocumentReader reader) {
    QStringList ruleIds;
    // Evaluated without customer facts, as only the confirmation code is picked out here. A rule
    // reported several times is asked once, in the order of its first report.
    for (const auto& c : evaluateInvoiceRules(context->bundle, asPaying(reader()), context->categoryOf)) {
        if (c.code == u"confirmation_missing" && !ruleIds.contains(c.ruleId)) ruleIds << c.ruleId;
    }
    if (ruleIds.isEmpty()) co_return true;
    const std::optional<Session> session = container.read(sessionProvider).state();
    const auto clock = container.read(invoiceRuleClockProvider);
    std::vector<RuleConfirmation> confirmations;
    for (const QString& ruleId : ruleIds) {
        const InvoiceRuleDef* rule = nullptr;
        for (const auto& candidate : context->bundle.rules) {
            if (candidate.ruleId == ruleId) rule = &candidate;
        }
        if (!rule) continue;
        // Read again for each question, so the lines shown match the document as it stands at that
        // moment.
        const SaleDocument document = asPaying(reader());
        const auto lines = matchingLines(*rule, document, context->categoryOf).value_or(std::vector<std::int64_t>{});
        if (!host.isShown()) co_return false;
        const bool confirmed = co_await host.showRuleConfirmDialog(ruleConfirmLines(*rule, document, lines), *rule);
        if (!confirmed) {
            // Clears through a fresh read, so a refusal leaves no answers on the document,
            // whichever questions were confirmed before it.
            reader().ruleConfirmations = {};
            co_return false;
        }
        RuleConfirmation answer{rule->ruleId, rule->questionText, {}, {}, clock()};
        if (session) {
            // The user name stands in when the id or the full name is empty. Without a session
            // both fields stay empty, and the answer is still recorded.
            answer.confirmedBy = !session->userId.isEmpty() ? session->userId : session->username;
            answer.confirmedByName = !session->fullName.isEmpty() ? session->fullName : session->username;
        }
        confirmations.push_back(std::move(answer));
    }
    reader().ruleConfirmations = std::move(confirmations);
    co_return true;
}

}  // namespace

QStringList ruleConfirmLines(const InvoiceRuleDef& rule, const SaleDocument& document,
                             const std::vector<std::int64_t>& lineIndices) {
    if (rule.itemScope == u"all") return {};
    QStringList lines;
    const bool comma = moneyLocale() == QLatin1String("vi_VN");
    for (const std::int64_t index : lineIndices) {
        // Indices that do not point at a line of this document are skipped instead of read out of
        // bounds.
        if (index < 0 || index >= static_cast<std::int64_t>(document.details.size())) continue;
        const SaleLine& line = document.details[static_cast<std::size_t>(index)];
        QString quantity = line.quantity.toString();
        if (comma) {
            const qsizetype point = quantity.indexOf(QLatin1Char('.'));
            // Only the first point is replaced: "1.5" becomes "1,5", while "2" has none and stays
            // as it is.
            if (point >= 0) quantity[point] = QLatin1Char(',');
        }
        lines << line.productName + QStringLiteral(" × ") + quantity;
    }
    return lines;
}

QCoro::Task<bool> runInvoiceRuleGate(RuleGateHost& host, ProviderContainer& container, RuleGateDocumentReader reader,
                                     std::function<void()> changed, RuleGateCustomerPicker pickCustomer) {
    // With the feature off, or for a return bill, the gate passes before it touches the document,
    // so whatever answers and version it already carries stay there.
    if (!container.read(invoiceRulesFeatureProvider).state()) co_return true;
    if (reader().isReturnBill()) co_return true;
    // Answers from an earlier run are dropped, so each payment attempt asks its questions anew.
    reader().ruleConfirmations = {};
    // The stored bundle, read now if its load still waits for the event loop
    // (the first sale right after a start): no bundle would wave the sale
    // through and clear its field values.
    InvoiceRuleBundleNotifier& bundles = container.read(invoiceRuleBundleProvider);
    bundles.loadNow();
    const auto& stored = bundles.state();
    if (!stored) {
        SaleDocument& document = reader();
        // "none" records that the gate ran without a bundle. The field values go too, as there are
        // no field definitions to go with them.
        document.ruleBundleVersion = QStringLiteral("none");
        document.customerFields = {};
        for (auto& line : document.details) line.customFields = {};
        if (changed) changed();
        co_return true;
    }
    auto context = std::make_shared<RuleGateContext>();
    context->bundle = *stored;
    reader().ruleBundleVersion = context->bundle.version;
    context->walkIn = container.read(invoiceRuleWalkInFactsProvider);
    context->categoryOf = container.read(invoiceRuleCategoryOfProvider);
    if (!context->bundle.customerFields().empty()) context->values = container.read(customerFieldValuesRepoProvider);

    // A plain lambda calling a coroutine that takes both arguments by value: the coroutine keeps
    // its own copies and does not depend on the lambda's captures while it waits.
    RuleGateEvaluation evaluate = [context, reader] { return evaluateRuleGate(context, reader); };
    std::vector<UnmetCondition> blocking;
    for (auto& c : co_await evaluate()) {
        // Missing confirmations are left out here and asked at the end, so they alone do not open
        // the dialog.
        if (isRuleGateBlocking(c)) blocking.push_back(std::move(c));
    }
    if (!blocking.empty()) {
        if (!host.isShown()) co_return false;
        auto state = std::make_shared<RuleGateDialogState>(context->bundle, reader, evaluate, std::move(blocking),
                                                           changed, pickCustomer);
        const bool passed = co_await host.showRuleGateDialog(state);
        state->close();
        if (!passed) co_return false;
        // Written again because the dialog may have changed the document since the version was
        // first set.
        reader().ruleBundleVersion = context->bundle.version;
    }

    // Another copy, so the customer id and the values saved below belong together even though the
    // code waits in between.
    const SaleDocument document = reader();
    if (context->values && !document.customerFields.isEmpty()) {
        // Values are kept for a real customer only: the walk-in customer is
        // everybody, and what one buyer typed is no one else's.
        const WalkInFacts facts = co_await context->walkIn(document);
        if (isRealCustomer(document, facts.customerIsDefault, facts.defaultCustomerId)) {
            CustomerFieldValuesRepo::Values values;
            for (const auto& [key, value] : document.customerFields) values.insert(key, value);
            // Remembering the values is only a help for later sales, so a failure is logged and
            // payment goes on.
            try {
                co_await context->values->remember(document.customerId.trimmed(), values);
            } catch (const std::exception& error) {
                AppLog::warn(QStringLiteral("sale"), QStringLiteral("customer field values remember failed"),
                             describeError(error));
            }
        }
    }
    if (!host.isShown()) co_return false;
    co_return co_await askRuleConfirmations(host, container, context, reader);
}

QCoro::Task<bool> runInvoiceRuleGateOn(RuleGateHost& host, ProviderContainer& container, SaleDocument& document,
                                       std::function<void()> changed, RuleGateCustomerPicker pickCustomer) {
    // Captured as a pointer, so edits land in the caller's own document, which must stay alive and
    // in place until the gate finishes.
    SaleDocument* held = &document;
    RuleGateDocumentReader reader = [held]() -> SaleDocument& { return *held; };
    const bool passed = co_await runInvoiceRuleGate(host, container, reader, changed, pickCustomer);
    co_return passed;
}

QCoro::Task<bool> pickCustomerIntoCart(RuleGateHost& host, ProviderContainer& container) {
    if (container.read(currentSaleProvider).isCustomerLocked()) co_return false;
    const auto picked = co_await host.showCustomerPicker();
    if (!picked) co_return false;
    // The cart is fetched again after the picker closes, so the customer goes to the sale that is
    // current then.
    container.read(currentSaleProvider).setCustomer(*picked);
    co_return true;
}

QCoro::Task<std::optional<SaleDocument>> passCartInvoiceRules(RuleGateHost& host, ProviderContainer& container,
                                                              QString documentId, std::function<void()> onChanged,
                                                              RuleGateCustomerPicker pickCustomer) {
    ProviderContainer* owner = &container;
    RuleGateDocumentReader reader = [owner]() -> SaleDocument& {
        // Looks up the cart's document on each call. A kept reference could point at a sale the
        // cart has since left.
        return owner->read(currentSaleProvider).document();
    };
    std::function<void()> changed = [owner, onChanged] {
        owner->read(currentSaleProvider).bump();
        if (onChanged) onChanged();
    };
    // Without a picker from the caller, the host's own picker fills the cart.
    if (!pickCustomer) {
        RuleGateHost* target = &host;
        pickCustomer = [target, owner] { return pickCustomerIntoCart(*target, *owner); };
    }
    const bool passed = co_await runInvoiceRuleGate(host, container, reader, changed, pickCustomer);
    if (!passed || !host.isShown()) co_return std::nullopt;
    const SaleDocument& now = container.read(currentSaleProvider).state();
    // The cart may have moved to another sale while the dialogs were open. Passing the rules then
    // says nothing about the document the caller asked for, so none is returned.
    if (now.id != documentId) co_return std::nullopt;
    co_return now;
}

}  // namespace vyk
