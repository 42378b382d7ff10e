#pragma once

#include <vector>

#include <QString>

#include "domain/rules/customer_field_value_change.h"

namespace vyk {

/// One page of the customer field-value change feed.
struct CustomerFieldValuesPage {
    std::vector<CustomerFieldValueChange> items{};
    QString nextCursor{};  ///< trimmed; "" when there is no further page
    QString serverTime{};  ///< trimmed; the sync's next starting point
};

}  // namespace vyk
