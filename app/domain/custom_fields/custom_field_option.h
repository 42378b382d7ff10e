#pragma once

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// One choice of a "choice" custom field. An archived option is no longer
/// accepted as a value, but its label still shows for values stored earlier.
struct CustomFieldOption {
    QString key{};    ///< what is stored as the value
    QString label{};  ///< what is shown
    bool archived = false;

    /// Tolerant reader: "archived" is true only for JSON true or the text "1".
    static CustomFieldOption fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace vyk
