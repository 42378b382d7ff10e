#pragma once

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// One product category of a location.
struct ProductCategory {
    QString id{};
    QString parent = QStringLiteral("0");  ///< "0" or "" for a top-level category
    QString name{};
    QString status = QStringLiteral("1");  ///< "1" active

    /// Reads each value's text form: missing "id" or "name" give "", a missing
    /// "parent" gives "0", a missing "status" gives "1".
    static ProductCategory fromJson(const Json& json);
    /// {"id","parent","name","status"}, all strings, in that order.
    Json toJson() const;
};

}  // namespace vyk
