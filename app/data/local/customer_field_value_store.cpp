/*
 * Keeps custom-field values in customer_field_values, addressed by account, customer and field.
 * Values entered on this terminal are stamped with the clock, while those from the server's feed
 * carry their own change time; both go through put. The operations that delete and write together
 * run in one transaction, so a failure midway leaves the old rows. The callers of put filter out
 * empty values, and the read drops one if it finds it.
 */
#include "data/local/customer_field_value_store.h"

#include "data/local/customer_field_value_rows.h"
#include "data/local/pos_database.h"

namespace vyk::db {

void CustomerFieldValueStore::put(const QString& accountId, const QString& customerId, const QString& fieldId,
                                  const QString& value, const std::optional<DateTime>& time) {
    _database.insertOrUpdate(_database.customerFieldValues(),
                             CustomerFieldValuesCompanion::insert(accountId, customerId, fieldId, value, time));
}

void CustomerFieldValueStore::putCustomerFieldValues(const QString& accountId, const QString& customerId,
                                                     const QHash<QString, QString>& values) {
    // Read once before the loop, so the values of one call share a time even if the clock moves
    // on.
    const DateTime now = _clock ? _clock() : DateTime::now();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isEmpty()) continue;
        put(accountId, customerId, it.key(), it.value(), now);
    }
}

void CustomerFieldValueStore::replaceCustomerFieldValues(const QString& accountId, const QString& customerId,
                                                         const QHash<QString, QString>& values) {
    const auto& table = _database.customerFieldValues();
    _database.transaction([&] {
        // Deleting first drops fields missing from the new map; an empty map therefore leaves the
        // customer with no values. putCustomerFieldValues opens no transaction of its own and runs
        // inside this one.
        _database.deleteWhere(
            table, table.column(u"account_id").equals(accountId) && table.column(u"customer_id").equals(customerId));
        putCustomerFieldValues(accountId, customerId, values);
    });
}

QHash<QString, QString> CustomerFieldValueStore::storedCustomerFieldValues(const QString& accountId,
                                                                           const QString& customerId) {
    const QString customer = customerId.trimmed();
    if (accountId.isEmpty() || customer.isEmpty()) return {};
    const auto& table = _database.customerFieldValues();
    const auto rows = _database.select<CustomerFieldValue>(
        table,
        {.where = table.column(u"account_id").equals(accountId) && table.column(u"customer_id").equals(customer)});
    QHash<QString, QString> values;
    for (const CustomerFieldValue& row : rows) {
        if (!row.value.isEmpty()) values.insert(row.fieldId, row.value);
    }
    return values;
}

std::int64_t CustomerFieldValueStore::clearCustomerFieldValues(const QString& accountId) {
    const auto& table = _database.customerFieldValues();
    return _database.deleteWhere(table, table.column(u"account_id").equals(accountId));
}

void CustomerFieldValueStore::applyCustomerFieldValueChanges(const QString& accountId,
                                                             const std::vector<CustomerFieldValueChange>& changes) {
    const auto& table = _database.customerFieldValues();
    _database.transaction([&] {
        // Later changes win: a value followed by a delete of the same field leaves no row.
        for (const CustomerFieldValueChange& change : changes) {
            if (change.customerId.isEmpty() || change.fieldId.isEmpty()) continue;
            // The deleted flag wins over a value sent with it. An unreadable time does not hold
            // the value back: it is stored with nullopt.
            if (!change.deleted && !change.value.isEmpty()) {
                put(accountId, change.customerId, change.fieldId, change.value, changeTime(change.updDttm));
            } else {
                // All three ids must match, so the customer's other fields stay.
                _database.deleteWhere(table, table.column(u"account_id").equals(accountId) &&
                                                 table.column(u"customer_id").equals(change.customerId) &&
                                                 table.column(u"field_id").equals(change.fieldId));
            }
        }
    });
}

std::optional<DateTime> CustomerFieldValueStore::changeTime(const QString& updDttm) {
    QString text = updDttm.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0) text[blank] = u'T';
    return DateTime::tryParse(text);
}

}  // namespace vyk::db
