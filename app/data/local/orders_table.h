#pragma once

#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"
#include "domain/date_time.h"

namespace vyk::db {

/// One row of orders: a stored sale document, its JSON in `payload` and a few
/// header fields copied into columns for filtering and sorting.
struct Order {
    QString orderId;
    std::optional<QString> orderCode;
    QString accountId;
    QString accountNo;
    QString locationId;
    QString storeId;
    QString customerId;
    std::optional<QString> customerName;
    QString tableId;
    QString dispStatus;
    QString paymentStatus;
    QString paymentType;
    QString payload;
    std::optional<DateTime> updDttm;

    static const TableSchema& schema() { return OrdersTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&Order::orderId,    &Order::orderCode,  &Order::accountId,     &Order::accountNo,
                          &Order::locationId, &Order::storeId,    &Order::customerId,    &Order::customerName,
                          &Order::tableId,    &Order::dispStatus, &Order::paymentStatus, &Order::paymentType,
                          &Order::payload,    &Order::updDttm};
    }
    bool operator==(const Order& other) const { return rowEquals(*this, other); }
};

/// What a write to orders sets.
struct OrdersCompanion {
    Value<QString> orderId = {};
    Value<std::optional<QString>> orderCode = {};
    Value<QString> accountId = {};
    Value<QString> accountNo = {};
    Value<QString> locationId = {};
    Value<QString> storeId = {};
    Value<QString> customerId = {};
    Value<std::optional<QString>> customerName = {};
    Value<QString> tableId = {};
    Value<QString> dispStatus = {};
    Value<QString> paymentStatus = {};
    Value<QString> paymentType = {};
    Value<QString> payload = {};
    Value<std::optional<DateTime>> updDttm = {};
    Value<std::int64_t> rowid = {};

    /// The five columns without a default are required; the others absent
    /// unless given.
    static OrdersCompanion insert(QString orderId, QString accountId, QString accountNo, QString locationId,
                                  QString payload) {
        OrdersCompanion change;
        change.orderId = std::move(orderId);
        change.accountId = std::move(accountId);
        change.accountNo = std::move(accountNo);
        change.locationId = std::move(locationId);
        change.payload = std::move(payload);
        return change;
    }

    static const TableSchema& schema() { return OrdersTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&OrdersCompanion::orderId,    &OrdersCompanion::orderCode,     &OrdersCompanion::accountId,
                          &OrdersCompanion::accountNo,  &OrdersCompanion::locationId,    &OrdersCompanion::storeId,
                          &OrdersCompanion::customerId, &OrdersCompanion::customerName,  &OrdersCompanion::tableId,
                          &OrdersCompanion::dispStatus, &OrdersCompanion::paymentStatus, &OrdersCompanion::paymentType,
                          &OrdersCompanion::payload,    &OrdersCompanion::updDttm};
    }
    bool operator==(const OrdersCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
