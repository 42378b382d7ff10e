#pragma once

#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// A decimal column read leniently: text that is not a decimal gives `fallback`.
inline Decimal decimalColumnOr(const QString& text, const Decimal& fallback) {
    return Decimal::tryParse(text).value_or(fallback);
}

}  // namespace vyk
