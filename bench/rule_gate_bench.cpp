// The invoice-rule gate on a large store: 50 custom fields (40 on the
// customer, 10 on lines), 50 rules, a 200-line sale.
// - one evaluation of the rules;
// - opening the gate dialog's state and listing its rows;
// - one keystroke in a line field to updated marks (value stored, rules
//   evaluated again, rows listed).
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "domain/rules/invoice_rules.h"
#include "domain/sale/sale_document.h"

namespace rule_gate_bench {

using namespace vyk;

namespace {

// Field i and rule i are made as a pair: rule "r3" requires field "f3". Indexes 0 to 39 give
// customer fields under scope "all", 40 to 49 give line fields under scope "product", so the index
// ranges used elsewhere depend on this split.
RuleBundle largeRuleBundle() {
    RuleBundle bundle;
    bundle.version = QStringLiteral("bench");
    for (int i = 0; i < 50; ++i) {
        CustomFieldDef field;
        field.customFieldId = QStringLiteral("f%1").arg(i);
        field.targetType = i < 40 ? QStringLiteral("customer") : QStringLiteral("invoice_line");
        field.fieldName = QStringLiteral("Field %1").arg(i);
        field.fieldType = i % 3 == 0 ? QStringLiteral("number") : QStringLiteral("text");
        field.sortOrder = i;
        bundle.fields.push_back(field);
        InvoiceRuleDef rule;
        rule.ruleId = QStringLiteral("r%1").arg(i);
        rule.ruleName = QStringLiteral("Rule %1").arg(i);
        rule.ruleKind = QStringLiteral("require_field");
        rule.fieldId = field.customFieldId;
        rule.itemScope = i < 40 ? QStringLiteral("all") : QStringLiteral("product");
        // Each rule lists 20 consecutive product ids starting at i * 7, and the modulo wraps them
        // into the sale's p0 to p199. Rule 28 starts at 196, so it lists p196 to p199 and then p0
        // to p15.
        for (int p = 0; p < 20; ++p) rule.itemIds << QStringLiteral("p%1").arg((i * 7 + p) % 200);
        rule.regDttm = QStringLiteral("2024-12-01 08:00:00");
        bundle.rules.push_back(rule);
    }
    return bundle;
}

// Line i sells product "p" + i, so every id named by a rule matches exactly one line. The lines
// start with no custom field values, and the odd-numbered customer fields stay empty.
SaleDocument largeRuleSale() {
    SaleDocument document;
    document.customerId = QStringLiteral("c1");
    for (int i = 0; i < 200; ++i) {
        SaleLine line;
        line.id = QStringLiteral("l%1").arg(i);
        line.productId = QStringLiteral("p%1").arg(i);
        line.productName = QStringLiteral("Product %1").arg(i);
        line.quantity = Decimal(1 + i % 3);
        document.details.push_back(line);
    }
    // Half the customer fields are filled in.
    for (int i = 0; i < 40; i += 2) document.customerFields.insert(QStringLiteral("f%1").arg(i), QStringLiteral("7"));
    return document;
}

// Gives no category for any line.
const LineCategoryLookup kNoCategory = [](const SaleLine&) { return std::optional<QString>(); };

void RuleGateEvaluation(benchmark::State& state) {
    const RuleBundle bundle = largeRuleBundle();
    const SaleDocument sale = largeRuleSale();
    for (auto _ : state) benchmark::DoNotOptimize(evaluateInvoiceRules(bundle, sale, kNoCategory));
}
BENCHMARK(RuleGateEvaluation)->Unit(benchmark::kMicrosecond);

// There is no co_await in the body and a QCoro task starts at once, so the evaluation has finished
// when the call returns and the reference parameters are not used after it.
QCoro::Task<std::vector<UnmetCondition>> evaluateNow(const RuleBundle& bundle, const SaleDocument& sale) {
    co_return evaluateInvoiceRules(bundle, sale, kNoCategory);
}

void RuleGateDialogOpen(benchmark::State& state) {
    const RuleBundle bundle = largeRuleBundle();
    SaleDocument sale = largeRuleSale();
    // Evaluated once outside the loop, so the timing covers building the dialog state, listing its
    // rows and destroying it.
    const auto blocking = evaluateInvoiceRules(bundle, sale, kNoCategory);
    for (auto _ : state) {
        RuleGateDialogState dialog(
            bundle, [&]() -> SaleDocument& { return sale; }, [&] { return evaluateNow(bundle, sale); }, blocking,
            [] {}, {});
        benchmark::DoNotOptimize(dialog.rows());
    }
}
BENCHMARK(RuleGateDialogOpen)->Unit(benchmark::kMicrosecond);

void RuleGateKeystroke(benchmark::State& state) {
    const RuleBundle bundle = largeRuleBundle();
    SaleDocument sale = largeRuleSale();
    // One dialog serves all iterations, so stored values build up in the sale. Its callbacks hold
    // references to the bundle and the sale, which must be declared first to outlive it.
    RuleGateDialogState dialog(
        bundle, [&]() -> SaleDocument& { return sale; }, [&] { return evaluateNow(bundle, sale); },
        evaluateInvoiceRules(bundle, sale, kNoCategory), [] {}, {});
    // Index 45 lies past the 40 customer fields, so this is a line field; rule 45 requires it for
    // p115 to p134.
    const CustomFieldDef lineField = bundle.fields[45];
    int round = 0;
    for (auto _ : state) {
        dialog._setLineValue(round % 200, lineField, QStringLiteral("VD%1").arg(round));
        benchmark::DoNotOptimize(dialog.rows());
        ++round;
    }
}
BENCHMARK(RuleGateKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace rule_gate_bench
