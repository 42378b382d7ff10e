#pragma once

// The counter's day sells from the demo store's seed and one weighed product
// more, whose five-digit code a weighing scale's label can carry.
#include <QString>
#include <QStringList>

#include "domain/json.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

inline const QString kShopDayScaleItemCode = QStringLiteral("10001");
/// A customer who owes close to the store's debt limit (2,000,000) when the
/// day opens, so a sale or two more on debt reach it.
inline const QString kShopDayDebtorId = QStringLiteral("2024120500070000006");
inline const char* const kShopDayDebtorOwes = "1850000";

/// The demo seed with the minimart's first weighed product copied under the
/// scale item code (new ids, the same price per kilogram), and the debtor
/// owing close to the limit.
inline Json shopDaySeed() {
    Json seed = DemoStore::builtInSeed();
    for (Json& balance : seed["balances"]) {
        if (QString::fromStdString(balance["customer_id"].dump()) == kShopDayDebtorId)
            balance["loan_amount"] = kShopDayDebtorOwes;
    }
    Json& products = seed["products"];
    for (const Json& product : products) {
        if (product.value("short_description", std::string()) != "Hàng cân ký") continue;
        if (product.value("location_id", std::string()) != DemoStore::kMinimartId.toStdString()) continue;
        Json weighed = product;
        const std::int64_t id = weighed["product_id"].get<std::int64_t>() + 900000;
        const std::int64_t unitId = weighed["default_product_unit_id"].get<std::int64_t>() + 900000;
        weighed["product_id"] = id;
        weighed["product_code"] = kShopDayScaleItemCode.toStdString();
        weighed["product_name"] = "Thịt ba rọi (cân)";
        weighed["default_product_unit_id"] = unitId;
        for (Json& unit : weighed["product_unit_products"]) {
            unit["product_unit_id"] = unitId;
            unit["product_id"] = id;
        }
        products.push_back(std::move(weighed));
        break;
    }
    return seed;
}

/// A weight label ("23", the item code, grams in five digits, the check
/// digit) for `grams` of `itemCode`.
inline QString scaleWeightLabel(const QString& itemCode, int grams) {
    QString digits = QStringLiteral("23") + itemCode + QStringLiteral("%1").arg(grams, 5, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

}  // namespace vyk::test
