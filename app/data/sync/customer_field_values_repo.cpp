/*
 * Serves a customer's field values from the server when it answers in time and from the local
 * store otherwise. A successful fetch is written to the store before it is returned, so later
 * fallbacks see it. Ids are trimmed at each public entry, and a blank account or customer id
 * touches neither server nor store.
 */
#include "data/sync/customer_field_values_repo.h"

#include "data/local/customer_field_value_store.h"
#include "data/local/pos_database.h"
#include "data/sync/offline_failure.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/custom_fields/custom_field_value.h"
#include "domain/exception_text.h"
#include "domain/gateway/customer_field_values_gateway.h"
#include "domain/log.h"
#include "domain/wait_at_most.h"

namespace vyk {

CustomerFieldValuesRepo::Values CustomerFieldValuesRepo::storedNow(const QString& customerId) const {
    const QString id = customerId.trimmed();
    if (_accountId.isEmpty() || id.isEmpty()) return {};
    return db::CustomerFieldValueStore(*_database).storedCustomerFieldValues(_accountId, id);
}

QCoro::Task<CustomerFieldValuesRepo::Values> CustomerFieldValuesRepo::fetchAndStore(QString customerId) {
    // Holds the object while the request is pending, since a late answer can outlive the caller
    // that gave up on it; the object must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    Values values = co_await _gateway->fetchCustomerValues(customerId);
    db::CustomerFieldValueStore(*_database).replaceCustomerFieldValues(_accountId, customerId, values);
    co_return values;
}

QCoro::Task<CustomerFieldValuesRepo::Values> CustomerFieldValuesRepo::load(QString customerId) {
    auto self = shared_from_this();
    const QString id = customerId.trimmed();
    if (_accountId.isEmpty() || id.isEmpty()) co_return Values{};
    if (!_gateway) co_return storedNow(id);
    QString reason;
    try {
        std::optional<Values> live = co_await waitAtMost(_readLimit, fetchAndStore(id));
        // An empty map is still an answer: the optional is set, so a customer without values on
        // the server does not fall back to older stored ones.
        if (live) co_return *live;
        reason = QStringLiteral("no answer within ") + QString::number(_readLimit.count()) + QStringLiteral(" ms");
    } catch (...) {
        // Errors and timeouts meet at the same fallback; with the default limit a timeout logs "no
        // answer within 3000 ms".
        reason = exceptionText(std::current_exception());
    }
    log::info(QStringLiteral("sync"), QStringLiteral("customer field values read: fallback local (") + reason + u')');
    co_return storedNow(id);
}

QCoro::Task<CustomerFieldValuesRepo::Values> CustomerFieldValuesRepo::stored(QString customerId) {
    co_return storedNow(customerId);
}

QCoro::Task<void> CustomerFieldValuesRepo::remember(QString customerId, Values values) {
    const QString id = customerId.trimmed();
    if (_accountId.isEmpty() || id.isEmpty() || values.isEmpty()) co_return;
    db::CustomerFieldValueStore(*_database).putCustomerFieldValues(_accountId, id, values);
}

QStringList customerFieldLines(const std::vector<CustomFieldDef>& fields, const QHash<QString, QString>& values) {
    QStringList lines;
    for (const CustomFieldDef& field : fields) {
        // A missing id yields an empty string, so absent and empty values are both skipped. Values
        // whose field has no definition in the list are not shown.
        const QString value = values.value(field.customFieldId);
        if (value.isEmpty()) continue;
        lines.append(field.fieldName + QStringLiteral(": ") + formatCustomFieldValue(field, value));
    }
    return lines;
}

}  // namespace vyk
