#pragma once

#include <QString>

namespace vyk {

/// The person at the counter in counter mode.
struct CounterOperator {
    QString userId;
    QString userName;
    QString fullName;

    QString displayName() const { return fullName.isEmpty() ? userName : fullName; }
    bool operator==(const CounterOperator&) const = default;
};

}  // namespace vyk
