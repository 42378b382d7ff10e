/*
 * Prepares two things a receipt needs beyond the sale itself: the customer's debt lines and the
 * store's phone. The debt path passes a chain of gates, awaits one balance lookup and writes the
 * result into the document. The phone path goes through a hash shared by the cache object and its
 * running lookups, so an answer that misses its wait can still serve a later print. Failed lookups
 * are logged and end in a fallback: no debt block, or the configured phone.
 */
#include "application/pay/receipt_preparation.h"

#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/payment/customer_debt_block.h"
#include "domain/sale/sale_document.h"
#include "domain/wait_at_most.h"

namespace vyk {

bool shouldPrintCustomerDebt(const SystemParams& params, const SaleDocument& document, const QString& walkInId) {
    if (!params.printCustomerLoan || !params.sellDebit) return false;
    const QString customer = document.customerId.trimmed();
    if (customer.isEmpty() || document.isDefaultCustomer) return false;
    const QString walkIn = walkInId.trimmed();
    // Both ids are trimmed before comparing, so walk-in " C1 " equals customer "C1" and prints no
    // debt. While the walk-in id is still unknown, only isDefaultCustomer can rule the walk-in
    // customer out.
    return walkIn.isEmpty() || walkIn != customer;
}

QCoro::Task<void> ensureCustomerDebtBlock(CustomerDebtSources sources, SaleDocument& document) {
    // Clearing comes first, so each early exit below leaves no block from an earlier preparation.
    document.customerDebtBlock.reset();
    const std::optional<SystemParams> params = sources.params ? sources.params() : std::nullopt;
    if (!params) co_return;
    const QString walkIn = sources.walkInId ? sources.walkInId() : QString();
    if (!shouldPrintCustomerDebt(*params, document, walkIn) || !sources.balance) co_return;
    // Read before the wait: the document may be adopted meanwhile, and the
    // balance asked for now is the one these facts describe.
    const bool accepted = document.acceptedByServer;
    const Decimal issued = document.loanAmount;
    std::optional<CustomerBalance> balance;
    try {
        balance = co_await sources.balance(document.customerId.trimmed());
    } catch (...) {
        log::warn(log::tag::print, QStringLiteral("customer balance for the receipt failed"),
                  exceptionText(std::current_exception()));
        co_return;
    }
    // An unknown balance prints no debt lines at all, rather than a debt of zero.
    if (!balance) co_return;
    document.customerDebtBlock = CustomerDebtBlock::from(accepted, issued, balance->netDebt());
}

PrintPhoneCache::PrintPhoneCache(std::chrono::milliseconds firstWait) : _firstWait(firstWait) {}

namespace {

// Parameters are taken by value because this lookup can outlive the resolve call that started it.
// The pointer keeps the hash alive even if the cache object is destroyed meanwhile.
QCoro::Task<std::optional<QString>> printPhoneFetchInto(std::shared_ptr<QHash<QString, std::optional<QString>>> phones,
                                                        QString key, PrintPhoneCache::Fetch fetch, QString locationId) {
    try {
        std::optional<QString> phone = co_await fetch(locationId);
        if (phone) {
            *phone = phone->trimmed();
            if (phone->isEmpty()) phone.reset();
        }
        // "No phone" is stored too: an answer of "  " becomes none and is inserted, so the next
        // print finds the key and does not wait.
        phones->insert(key, phone);
        co_return phone;
    } catch (...) {
        log::warn(log::tag::sale, QStringLiteral("user info refresh failed, using cache"),
                  exceptionText(std::current_exception()));
        // The hash is untouched here; callers see the same none as for a store without a phone and
        // use the configured one.
        co_return std::nullopt;
    }
}

std::optional<QString> printPhoneNonEmpty(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text->trimmed();
}

}  // namespace

QCoro::Task<std::optional<QString>> PrintPhoneCache::resolve(QString accountId, QString locationId, Fetch fetch,
                                                            std::optional<QString> configured) {
    if (locationId.isEmpty() || !fetch) co_return printPhoneNonEmpty(configured);
    // The cache is shared with lookups still running after a wait gave up.
    auto phones = std::shared_ptr<QHash<QString, std::optional<QString>>>(_state, &_state->phones);
    // The separator keeps pairs apart: account "12" with location "3" and account "1" with
    // location "23" would otherwise share the key "123".
    const QString key = accountId + u'|' + locationId;
    if (phones->contains(key)) {
        // Copied before the refresh starts, since that may replace the entry at once.
        const std::optional<QString> cached = phones->value(key);
        // Refreshed behind for the next print; this one does not wait.
        [](QCoro::Task<std::optional<QString>> refresh) -> QCoro::Task<> { co_await refresh; }(
            printPhoneFetchInto(phones, key, fetch, locationId));
        if (cached) co_return cached;
        co_return printPhoneNonEmpty(configured);
    }
    // Two levels of optional: the outer none means the wait ran out, the inner none that the
    // lookup failed or the server has no phone. With the default 3 seconds, a 5 second lookup
    // gives the configured phone now and fills the hash afterwards.
    const std::optional<std::optional<QString>> fetched =
        co_await waitAtMost(_firstWait, printPhoneFetchInto(phones, key, fetch, locationId));
    if (!fetched) {
        log::warn(log::tag::print, QStringLiteral("location phone fetch timed out, using cache"));
    } else if (*fetched) {
        co_return **fetched;
    }
    co_return printPhoneNonEmpty(configured);
}

}  // namespace vyk
