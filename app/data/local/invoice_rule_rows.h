/*
 * Maps one database table to two structs: a complete row as it is read, and a set of optional
 * column values for a write. Both expose the table through schema() and the same five columns, in
 * the same order, through fields(), which is how generic database code can handle either one. A
 * new column has to be added to both structs, both fields() lists and insert().
 */
#pragma once

#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"
#include "domain/date_time.h"

namespace vyk::db {

/// One row of invoice_rule_bundles: the last rule bundle fetched for an
/// account and location, as the JSON text of its stored form.
struct InvoiceRuleBundle {
    QString accountId;
    QString locationId;
    QString version;
    QString payload;
    DateTime fetchedAt;

    static const TableSchema& schema() { return InvoiceRuleBundlesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&InvoiceRuleBundle::accountId, &InvoiceRuleBundle::locationId, &InvoiceRuleBundle::version,
                          &InvoiceRuleBundle::payload, &InvoiceRuleBundle::fetchedAt};
    }
    bool operator==(const InvoiceRuleBundle& other) const { return rowEquals(*this, other); }
};

/// What a write to invoice_rule_bundles sets.
struct InvoiceRuleBundlesCompanion {
    Value<QString> accountId = {};
    Value<QString> locationId = {};
    Value<QString> version = {};
    Value<QString> payload = {};
    Value<DateTime> fetchedAt = {};
    // Not listed in fields(), and insert() leaves it at its default, so it stays apart from the
    // five data columns.
    Value<std::int64_t> rowid = {};

    /// All five columns are required.
    static InvoiceRuleBundlesCompanion insert(QString accountId, QString locationId, QString version, QString payload,
                                              DateTime fetchedAt) {
        // The values are matched to members by position. The first four are all QString, so
        // swapping two of them would still compile and put text in the wrong column.
        return {std::move(accountId), std::move(locationId), std::move(version), std::move(payload), fetchedAt, {}};
    }

    static const TableSchema& schema() { return InvoiceRuleBundlesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&InvoiceRuleBundlesCompanion::accountId, &InvoiceRuleBundlesCompanion::locationId,
                          &InvoiceRuleBundlesCompanion::version, &InvoiceRuleBundlesCompanion::payload,
                          &InvoiceRuleBundlesCompanion::fetchedAt};
    }
    bool operator==(const InvoiceRuleBundlesCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
