#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// What the product edit form sends to the server.
struct ProductDraft {
    QString productCode{};
    QString productName{};
    QString productType = QStringLiteral("1");  ///< "1" or "3"
    Decimal price{};
    Decimal priceBigSale{};
    Decimal wholesalePrice{};
    Decimal averagePrice{};
    QString defaultProductUnitId{};      ///< "" none
    QString defaultProductCategoryId{};  ///< "" none
    QString manufactureId{};             ///< "" none
    std::optional<QString> description{};
    std::optional<QString> dispStatus{};     ///< status when changed
    std::optional<QByteArray> imageBytes{};  ///< new image, when one was chosen
};

}  // namespace vyk
