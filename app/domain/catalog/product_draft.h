#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// What the product edit form sends to the server. Every field may be absent;
/// for an update, absent means unchanged. The unit, group and manufacturer
/// are the names typed in the form: the server's entries of those names are
/// found, or created.
struct ProductDraft {
    std::optional<QString> productCode{};
    std::optional<QString> productName{};
    std::optional<QString> productType{};  ///< "1" goods, "3" service; "1" when absent on creation
    std::optional<Decimal> price{};
    std::optional<Decimal> priceBigSale{};
    std::optional<Decimal> wholesalePrice{};
    std::optional<Decimal> averagePrice{};
    std::optional<QString> unitName{};
    std::optional<QString> categoryName{};
    std::optional<QString> manufactureName{};
    std::optional<QString> description{};
    std::optional<QString> dispStatus{};
    std::optional<QByteArray> image{};  ///< a new picture, when one was chosen
};

}  // namespace vyk
