#pragma once

#include <cstdint>

#include <QString>

namespace vyk {

struct DiningTable {
    QString tableId{};
    QString areaId{};
    QString tableName{};                       ///< the label shown on the table
    std::int64_t capacity = 0;                 ///< seats
    QString dispStatus = QStringLiteral("1");  ///< "1" active, "0" deleted
};

}  // namespace vyk
