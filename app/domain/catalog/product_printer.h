#pragma once

#include <optional>

#include <QString>

namespace vyk {

/// Which kitchen printer prints a product.
struct ProductPrinter {
    QString printerId{};
    QString printerName{};
    std::optional<QString> ipAddress{};
    std::optional<QString> paperSize{};
    QString productId{};
    QString dispStatus = QStringLiteral("1");
};

}  // namespace vyk
