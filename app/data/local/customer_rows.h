/*
 * Describes the tables customers and customer_categories to the generic SQL and JSON code. Each
 * table has a row struct for what is read and a companion whose Value members say which columns a
 * write carries, so an update can touch two columns and leave the rest alone. The fields() tuples
 * list the members those helpers work on and must be kept in step with the members by hand.
 * Uploading local edits relies on the isDirty and syncErrorCount columns of the customer.
 */
#pragma once

// Rows and change sets of the tables customers and customer_categories.

#include <cstdint>
#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"
#include "domain/json_fwd.h"

namespace vyk::db {

/// One row of customers.
struct Customer {
    // Not fixed for life: reassignCustomerId can give the row another id, and then rewrites the
    // orders and unsent queued documents that name the old one.
    QString customerId;
    std::optional<QString> customerCode;
    QString customerName;
    std::optional<QString> customerPhone;
    QString customerCategoryId;
    // Stored beside the category id in the customer's own row; nothing in this struct keeps it
    // equal to CustomerCategory::categoryName.
    std::optional<QString> customerCategoryName;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> note;
    std::optional<QString> landline;
    std::optional<QString> birthday;
    std::optional<QString> provinceName;
    bool isWholesale = false;
    std::optional<QString> memberCard;
    std::optional<QString> imageData;
    QString dispStatus;
    // True while a local change waits for upload: dirtyCustomers picks such rows and
    // markCustomerSynced clears the flag.
    bool isDirty = false;
    // Failed uploads since the last success or reset; at kMaxSyncErrors dirtyCustomers stops
    // offering the customer.
    std::int64_t syncErrorCount = 0;
    bool isDefault = false;
    /// The upload span the customer was marked in (upload_spans); none for
    /// one marked before the first server change.
    std::optional<std::int64_t> uploadSpan;

    /// The twenty fields under their field names, in column order; absent
    /// values as null.
    Json toJson() const;
    /// Reads toJson's form back: unknown keys are ignored, a missing key reads
    /// as null. Throws std::invalid_argument when a required field is missing
    /// or null, or a value has the wrong JSON type.
    static Customer fromJson(const Json& json);

    static const TableSchema& schema() { return CustomersTable::tableSchema(); }
    // Twenty members in declaration order, which is also the order toJson promises. A member left
    // out here would still compile, yet be missed by whatever walks the tuple.
    static constexpr auto fields() {
        return std::tuple{&Customer::customerId,
                          &Customer::customerCode,
                          &Customer::customerName,
                          &Customer::customerPhone,
                          &Customer::customerCategoryId,
                          &Customer::customerCategoryName,
                          &Customer::email,
                          &Customer::address,
                          &Customer::note,
                          &Customer::landline,
                          &Customer::birthday,
                          &Customer::provinceName,
                          &Customer::isWholesale,
                          &Customer::memberCard,
                          &Customer::imageData,
                          &Customer::dispStatus,
                          &Customer::isDirty,
                          &Customer::syncErrorCount,
                          &Customer::isDefault,
                          &Customer::uploadSpan};
    }
    bool operator==(const Customer& other) const { return rowEquals(*this, other); }
};

/// What a write to customers sets.
struct CustomersCompanion {
    // Every member starts absent, so a change set names just the columns it means to write:
    // {.isDirty = false, .syncErrorCount = 0} carries two. Such initialisers need this declaration
    // order, isDirty before syncErrorCount, and a struct without constructors of its own.
    Value<QString> customerId = {};
    // A nullable column has two levels here: absent, or present with an optional that may itself
    // be nullopt.
    Value<std::optional<QString>> customerCode = {};
    Value<QString> customerName = {};
    Value<std::optional<QString>> customerPhone = {};
    Value<QString> customerCategoryId = {};
    Value<std::optional<QString>> customerCategoryName = {};
    Value<std::optional<QString>> email = {};
    Value<std::optional<QString>> address = {};
    Value<std::optional<QString>> note = {};
    Value<std::optional<QString>> landline = {};
    Value<std::optional<QString>> birthday = {};
    Value<std::optional<QString>> provinceName = {};
    Value<bool> isWholesale = {};
    Value<std::optional<QString>> memberCard = {};
    Value<std::optional<QString>> imageData = {};
    Value<QString> dispStatus = {};
    Value<bool> isDirty = {};
    Value<std::int64_t> syncErrorCount = {};
    Value<bool> isDefault = {};
    Value<std::optional<std::int64_t>> uploadSpan = {};
    Value<std::int64_t> rowid = {};

    /// Id and name are required on insert; the rest absent.
    static CustomersCompanion insert(QString customerId, QString customerName) {
        // Set by name rather than by position, so the members between id and name cannot be mixed
        // up. isDirty stays absent here; copyWithIsDirty can add it afterwards.
        CustomersCompanion change;
        change.customerId = std::move(customerId);
        change.customerName = std::move(customerName);
        return change;
    }
    /// A copy with the dirty flag replaced.
    CustomersCompanion copyWithIsDirty(Value<bool> dirty) const {
        // The original is left as it was; passing an absent Value takes the flag out of the copy's
        // change set.
        CustomersCompanion copy = *this;
        copy.isDirty = std::move(dirty);
        return copy;
    }

    static const TableSchema& schema() { return CustomersTable::tableSchema(); }
    // Same members and order as Customer::fields(), so the two tuples match position by position;
    // rowid is left out.
    static constexpr auto fields() {
        return std::tuple{&CustomersCompanion::customerId,
                          &CustomersCompanion::customerCode,
                          &CustomersCompanion::customerName,
                          &CustomersCompanion::customerPhone,
                          &CustomersCompanion::customerCategoryId,
                          &CustomersCompanion::customerCategoryName,
                          &CustomersCompanion::email,
                          &CustomersCompanion::address,
                          &CustomersCompanion::note,
                          &CustomersCompanion::landline,
                          &CustomersCompanion::birthday,
                          &CustomersCompanion::provinceName,
                          &CustomersCompanion::isWholesale,
                          &CustomersCompanion::memberCard,
                          &CustomersCompanion::imageData,
                          &CustomersCompanion::dispStatus,
                          &CustomersCompanion::isDirty,
                          &CustomersCompanion::syncErrorCount,
                          &CustomersCompanion::isDefault,
                          &CustomersCompanion::uploadSpan};
    }
    bool operator==(const CustomersCompanion& other) const { return companionEquals(*this, other); }
};

/// One row of customer_categories.
struct CustomerCategory {
    QString categoryId;
    QString categoryName;
    QString dispStatus;
    std::optional<QString> locationId;

    /// {"categoryId", "categoryName", "dispStatus", "locationId"}.
    Json toJson() const;

    static const TableSchema& schema() { return CustomerCategoriesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&CustomerCategory::categoryId, &CustomerCategory::categoryName, &CustomerCategory::dispStatus,
                          &CustomerCategory::locationId};
    }
    bool operator==(const CustomerCategory& other) const { return rowEquals(*this, other); }
};

/// What a write to customer_categories sets.
struct CustomerCategoriesCompanion {
    Value<QString> categoryId = {};
    Value<QString> categoryName = {};
    Value<QString> dispStatus = {};
    Value<std::optional<QString>> locationId = {};
    Value<std::int64_t> rowid = {};

    // Id and name are required; the status and location are absent unless given.
    static CustomerCategoriesCompanion insert(QString categoryId, QString categoryName, Value<QString> dispStatus = {},
                                              Value<std::optional<QString>> locationId = {}) {
        // By position, with rowid last and absent. The id and the name share a type, so swapping
        // those two members in the struct would swap their values without a compile error.
        return {std::move(categoryId), std::move(categoryName), std::move(dispStatus), std::move(locationId), {}};
    }

    static const TableSchema& schema() { return CustomerCategoriesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&CustomerCategoriesCompanion::categoryId, &CustomerCategoriesCompanion::categoryName,
                          &CustomerCategoriesCompanion::dispStatus, &CustomerCategoriesCompanion::locationId};
    }
    bool operator==(const CustomerCategoriesCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
