/*
 * A plain customer category record that counts as active by default.
 */
#pragma once

#include <QString>

namespace vyk {

struct CustomerCategory {
    QString categoryId{};
    QString categoryName{};
    QString dispStatus = QStringLiteral("1");  ///< "1" active
};

}  // namespace vyk
