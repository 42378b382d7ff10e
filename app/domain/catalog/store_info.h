#pragma once

#include <QString>

namespace vyk {

/// A warehouse of a location.
struct StoreInfo {
    QString storeId{};
    bool isDefault = false;
};

}  // namespace vyk
