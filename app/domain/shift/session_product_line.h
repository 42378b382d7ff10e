#pragma once

#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// One row of a shift's per-product quantities.
struct SessionProductLine {
    QString productName{};
    Decimal quantity{};
};

}  // namespace vyk
