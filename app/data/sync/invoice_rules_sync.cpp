/*
 * Decides which invoice-rule bundle is in force and hands it to the onBundle callback. refresh
 * either clears the account's bundles, falls back to the stored one after a failed fetch, or
 * stores the fetched one, and publishes once the store has been dealt with.
 */
#include "data/sync/invoice_rules_sync.h"

#include "domain/exception_text.h"
#include "data/local/invoice_rule_store.h"
#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/sync/offline_failure.h"
#include "domain/gateway/invoice_rules_gateway.h"
#include "domain/log.h"

namespace vyk {

namespace {
}

void InvoiceRulesSync::publish(const std::optional<RuleBundle>& bundle) {
    if (_deps.onBundle) _deps.onBundle(bundle);
}

QCoro::Task<std::optional<RuleBundle>> InvoiceRulesSync::refresh() {
    auto self = shared_from_this();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    // Bundles are kept per account and location, so without both nothing is read, cleared or
    // published.
    if (identity.accountId.isEmpty() || identity.locationId.isEmpty()) co_return std::nullopt;
    db::InvoiceRuleStore store(*_deps.database);
    try {
        const bool enabled = _deps.featureEnabled && _deps.featureEnabled();
        if (!enabled || !_deps.gateway) {
            // Takes only the account, so bundles of its other locations go as well.
            store.clearRuleBundles(identity.accountId);
            publish(std::nullopt);
            co_return std::nullopt;
        }
        std::optional<RuleBundle> fetched;
        std::exception_ptr failure;
        try {
            fetched = co_await _deps.gateway->fetchBundle(identity);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            warnPullFailure(QStringLiteral("invoice rules pull offline: "), QStringLiteral("invoice rules pull failed"),
                            failure);
            std::optional<RuleBundle> stored = store.storedRuleBundle(identity.accountId, identity.locationId);
            publish(stored);
            co_return stored;
        }
        // fetched holds a value here, as a throwing fetch has already returned above.
        if (fetched->isOff()) {
            store.clearRuleBundles(identity.accountId);
            publish(std::nullopt);
            co_return std::nullopt;
        }
        store.storeRuleBundle(identity.accountId, identity.locationId, *fetched);
        publish(fetched);
        co_return fetched;
    } catch (...) {
        // Also catches a throw from the callback; the caller then gets no bundle.
        log::error(log::tag::sync, QStringLiteral("invoice rules store failed"), exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace vyk
