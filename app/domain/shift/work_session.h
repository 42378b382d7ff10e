#pragma once

#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"

namespace vyk {

/// One shift of one terminal, from the opening cash count.
struct WorkSession {
    QString id{};          ///< genNextId
    QString locationId{};  ///< "" when unknown
    QString userName{};    ///< who opened the shift; "" when unknown
    DateTime openedAt{};   ///< local time
    Decimal openingCash{};
};

}  // namespace vyk
