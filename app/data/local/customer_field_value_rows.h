/*
 * Maps customer_field_values to two plain structs: one for rows read back, one for the columns a
 * write carries. Both take their schema from CustomerFieldValuesTable and list their members in a
 * fields() tuple, so a new column has to go into the table, the members and the tuples together.
 */
#pragma once

#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"
#include "domain/date_time.h"

namespace vyk::db {

/// One row of customer_field_values: the value of one custom field of one
/// customer of an account.
struct CustomerFieldValue {
    QString accountId;
    QString customerId;
    QString fieldId;
    QString value;
    // nullopt when a change came without a readable time.
    std::optional<DateTime> updDttm;

    static const TableSchema& schema() { return CustomerFieldValuesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&CustomerFieldValue::accountId, &CustomerFieldValue::customerId, &CustomerFieldValue::fieldId,
                          &CustomerFieldValue::value, &CustomerFieldValue::updDttm};
    }
    bool operator==(const CustomerFieldValue& other) const { return rowEquals(*this, other); }
};

/// What a write to customer_field_values sets.
struct CustomerFieldValuesCompanion {
    Value<QString> accountId = {};
    Value<QString> customerId = {};
    Value<QString> fieldId = {};
    Value<QString> value = {};
    // Two levels: an absent Value is not the same as a present one holding nullopt.
    Value<std::optional<DateTime>> updDttm = {};
    Value<std::int64_t> rowid = {};

    /// The four text columns are required; the time is absent unless given.
    static CustomerFieldValuesCompanion insert(QString accountId, QString customerId, QString fieldId, QString value,
                                               Value<std::optional<DateTime>> updDttm = {}) {
        // Filled by position: the first four members share a type, so reordering them would still
        // compile and put ids in the wrong columns.
        return {std::move(accountId), std::move(customerId), std::move(fieldId),
                std::move(value),     std::move(updDttm),    {}};
    }

    static const TableSchema& schema() { return CustomerFieldValuesTable::tableSchema(); }
    // rowid is a member but not part of this tuple.
    static constexpr auto fields() {
        return std::tuple{&CustomerFieldValuesCompanion::accountId, &CustomerFieldValuesCompanion::customerId,
                          &CustomerFieldValuesCompanion::fieldId, &CustomerFieldValuesCompanion::value,
                          &CustomerFieldValuesCompanion::updDttm};
    }
    bool operator==(const CustomerFieldValuesCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
