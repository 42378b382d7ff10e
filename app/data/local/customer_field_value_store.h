#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "domain/date_time.h"
#include "domain/rules/customer_field_value_change.h"

namespace vyk::db {

class PosDatabase;

/// Customers' custom-field values kept on this terminal, so that invoice
/// rules can be checked without a connection. Values are never stored empty.
class CustomerFieldValueStore {
public:
    using Clock = std::function<DateTime()>;

    /// `clock` stamps the values stored from this terminal; the local time by
    /// default.
    explicit CustomerFieldValueStore(PosDatabase& database, Clock clock = {})
        : _database(database), _clock(std::move(clock)) {}

    /// Writes the non-empty values of one customer (field id → value), all
    /// stamped with one time; an empty value leaves that field's stored row
    /// alone. One statement per value, within the caller's transaction if any.
    void putCustomerFieldValues(const QString& accountId, const QString& customerId,
                                const QHash<QString, QString>& values);
    /// In one transaction: the given non-empty values become the only stored
    /// values of the customer.
    void replaceCustomerFieldValues(const QString& accountId, const QString& customerId,
                                    const QHash<QString, QString>& values);
    /// The stored non-empty values of one customer (the id trimmed). Empty
    /// without a query for an empty account or a blank customer id.
    QHash<QString, QString> storedCustomerFieldValues(const QString& accountId, const QString& customerId);
    /// Forgets every value of the account; gives the rows deleted.
    std::int64_t clearCustomerFieldValues(const QString& accountId);
    /// Applies one page of the server's change feed in one transaction, in
    /// list order: a change without customer or field id is skipped; a
    /// deleted one, or one with an empty value, removes the stored value;
    /// any other is written with its change time. A failure leaves the table
    /// as it was before the page.
    void applyCustomerFieldValueChanges(const QString& accountId, const std::vector<CustomerFieldValueChange>& changes);

    /// The change time of a change: the text trimmed, its first blank made a
    /// "T", read as an ISO-8601 date-time (local time without a zone);
    /// nullopt for blank or unreadable text.
    static std::optional<DateTime> changeTime(const QString& updDttm);

private:
    void put(const QString& accountId, const QString& customerId, const QString& fieldId, const QString& value,
             const std::optional<DateTime>& time);

    PosDatabase& _database;
    Clock _clock;
};

}  // namespace vyk::db
