/*
 * A plain record of a customer's prepaid card, its balance and its owner.
 */
#pragma once

#include <QString>

#include "domain/decimal.h"

namespace vyk {

struct CustomerPrepaidCard {
    QString prepaidCardId{};
    QString cardCode{};
    QString cardHolderName{};
    Decimal balance{};
    QString customerId{};  ///< the card's owner
};

}  // namespace vyk
