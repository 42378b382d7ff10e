/*
 * Keeps the local field values in step with the server by asking for changes since a per-account
 * mark and following cursors until a page has none. Each page is stored as it arrives, but the
 * mark moves only after the last one. An interrupted pull therefore starts again from the old
 * mark.
 */
#include "data/sync/customer_field_values_sync.h"

#include <optional>

#include "domain/exception_text.h"
#include "data/local/customer_field_value_store.h"
#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/sync/offline_failure.h"
#include "domain/gateway/customer_field_values_gateway.h"
#include "domain/log.h"

namespace vyk {

namespace {
}

QString CustomerFieldValuesSync::sinceKey(const QString& accountId) {
    return QStringLiteral("invoiceRules.customerValuesSince.") + accountId;
}

QCoro::Task<std::int64_t> CustomerFieldValuesSync::refresh() {
    auto self = shared_from_this();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    if (identity.accountId.isEmpty()) co_return -1;
    try {
        const bool enabled = _deps.featureEnabled && _deps.featureEnabled();
        // Without the feature or a gateway the stored values are dropped, and the mark is blanked
        // with them. A mark left behind would make a later pull skip everything older than it,
        // leaving the emptied store incomplete.
        if (!enabled || !_deps.gateway) {
            db::CustomerFieldValueStore(*_deps.database).clearCustomerFieldValues(identity.accountId);
            _deps.database->setSetting(sinceKey(identity.accountId), QString());
            co_return -1;
        }
        co_return co_await pullPages(identity.accountId);
    } catch (...) {
        log::error(log::tag::sync, QStringLiteral("customer field values store failed"), exceptionText(std::current_exception()));
    }
    co_return -1;
}

QCoro::Task<std::int64_t> CustomerFieldValuesSync::pullPages(QString accountId) {
    const QString stored = _deps.database->getSetting(sinceKey(accountId)).value_or(QString()).trimmed();
    // A blank mark means no lower bound, as on the first pull or after a clear.
    const std::optional<QString> since = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
    std::optional<QString> cursor;
    QString serverTime;
    std::int64_t count = 0;
    db::CustomerFieldValueStore store(*_deps.database);
    for (int index = 0; index < kMaxPages; ++index) {
        CustomerFieldValuesPage page;
        std::exception_ptr failure;
        try {
            page = co_await _deps.gateway->fetchCustomerValueChanges(cursor, kPageSize, since);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            warnPullFailure(QStringLiteral("customer field values pull offline: "),
                            QStringLiteral("customer field values pull failed"), failure);
            co_return -1;
        }
        // The first page's time becomes the next mark: a change made while later pages are being
        // fetched falls after it and is picked up by the next pull.
        if (index == 0) serverTime = page.serverTime;
        store.applyCustomerFieldValueChanges(accountId, page.items);
        count += static_cast<std::int64_t>(page.items.size());
        if (page.nextCursor.isEmpty()) {
            if (!serverTime.isEmpty()) _deps.database->setSetting(sinceKey(accountId), serverTime);
            co_return count;
        }
        cursor = page.nextCursor;
    }
    // Reached after 400 pages, or 200,000 changes when each holds the requested 500. The mark
    // stays put, and the changes already applied are still counted in the result.
    log::warn(log::tag::sync, QStringLiteral("customer field values pull: too many pages"));
    co_return count;
}

}  // namespace vyk
