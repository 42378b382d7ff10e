#pragma once

#include <optional>

#include <QString>

namespace vyk {

struct Customer {
    QString customerId{};
    std::optional<QString> customerCode{};
    QString customerName{};
    std::optional<QString> customerPhone{};  ///< the mobile phone
    std::optional<QString> customerCategoryId{};
    std::optional<QString> customerCategoryName{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> note{};
    std::optional<QString> landline{};  ///< a second, contact phone
    std::optional<QString> birthday{};
    std::optional<QString> provinceName{};
    bool isWholesale = false;  ///< buys at wholesale prices
    std::optional<QString> memberCard{};
    std::optional<QString> imageData{};
    QString dispStatus = QStringLiteral("1");  ///< "1" active
    bool isDefault = false;                    ///< the location's walk-in customer
};

}  // namespace vyk
