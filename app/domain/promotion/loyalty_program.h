#pragma once

#include <QString>
#include <QStringList>

#include "domain/decimal.h"

namespace vyk {

/// The account's rule for earning points: every `convertCash` of an invoice
/// earns `exchangeCash` points. The server also sends the rule for spending
/// points (convertPoint, exchangePoint); nothing uses it, so it is not kept.
struct LoyaltyProgram {
    Decimal convertCash{};              ///< money an invoice must reach for one step
    Decimal exchangeCash{};             ///< points earned per step
    QStringList customerCategoryIds{};  ///< categories the program is limited to; empty: all
    QString dispStatus = QStringLiteral("1");

    /// `dispStatus` is "1".
    bool isActive() const;
    /// True for every category when the list is empty; otherwise whether the
    /// list holds the trimmed id (an empty id never matches a limited program).
    bool appliesToCategory(const QString& categoryId) const;
};

}  // namespace vyk
