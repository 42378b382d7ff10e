#pragma once

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// One entry of the server's change feed of customers' custom-field values.
struct CustomerFieldValueChange {
    QString customerId{};  ///< trimmed
    QString fieldId{};     ///< trimmed
    QString value{};       ///< not trimmed
    bool deleted = false;
    QString updDttm{};  ///< the server's change time

    static CustomerFieldValueChange fromJson(const Json& json);
};

}  // namespace vyk
