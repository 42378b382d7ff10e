#pragma once

#include <QString>

namespace vyk {

/// A restaurant area.
struct Area {
    QString areaId{};
    QString areaName{};
    QString dispStatus = QStringLiteral("1");  ///< "1" active, "0" deleted
};

}  // namespace vyk
