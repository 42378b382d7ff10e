#pragma once

#include <optional>

#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// A promotion the back office defines: a reduction on listed products
/// (discountType "1") or on the whole invoice once it reaches a minimum
/// (discountType "0"), limited to a date range, a daily time window and,
/// optionally, some customer categories.
struct PromotionProgram {
    QString promotionId{};
    std::optional<QString> promotionName{};
    QString discountType{};  ///< "1" listed products, "0" the invoice
    /// "0": every customer; any other value: only the categories in objectIds.
    QString objectType{};
    std::optional<QString> objectIds{};  ///< customer category ids separated by ","
    std::optional<QString> detailIds{};  ///< product ids separated by ","
    QString beginDate{};                 ///< first day as date-time text; "" for no lower bound
    QString endDate{};                   ///< last day as date-time text; "" for no upper bound
    QString beginTime{};                 ///< daily start: a date-time text of which only the time counts; "" for none
    QString endTime{};                   ///< daily end, likewise
    Decimal buyMinimumAmount{};          ///< invoice programs: minimum total
    Decimal discountAmount{};            ///< per unit (product programs) or per invoice
    Decimal discountPercent{};
};

}  // namespace vyk
