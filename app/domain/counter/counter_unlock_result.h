#pragma once

#include <QString>
#include <stdexcept>
#include <variant>

#include "domain/counter/counter_operator.h"
#include "domain/date_time.h"

namespace vyk {

/// The person may work at the counter.
struct CounterUnlocked {
    CounterOperator counterOperator;
    bool operator==(const CounterUnlocked&) const = default;
};
/// The PIN is temporary and must be replaced first.
struct CounterTempPin {
    bool operator==(const CounterTempPin&) const = default;
};
struct CounterPinInvalid {
    int failCount = 0;
    int remaining = 0;
    bool operator==(const CounterPinInvalid&) const = default;
};
struct CounterPinLocked {
    DateTime lockedUntil;
    bool operator==(const CounterPinLocked&) const = default;
};
/// The card belongs to nobody.
struct CounterCardUnassigned {
    bool operator==(const CounterCardUnassigned&) const = default;
};
/// The new PIN and its confirmation differ.
struct CounterPinConfirmMismatch {
    bool operator==(const CounterPinConfirmMismatch&) const = default;
};
/// No PIN can be used for this person.
struct CounterPinUnavailable {
    bool operator==(const CounterPinUnavailable&) const = default;
};
/// Any other refusal, by its code.
struct CounterRejected {
    QString code;
    bool operator==(const CounterRejected&) const = default;
};

using CounterUnlockResult =
    std::variant<CounterUnlocked, CounterTempPin, CounterPinInvalid, CounterPinLocked, CounterCardUnassigned,
                 CounterPinConfirmMismatch, CounterPinUnavailable, CounterRejected>;

/// One entry of the forgot-PIN staff list.
struct CounterStaff {
    QString userId;
    QString fullName;
    bool operator==(const CounterStaff&) const = default;
};

/// The request got no response at all; callers work offline.
class CounterOffline : public std::runtime_error {
public:
    CounterOffline() : std::runtime_error("CounterOffline") {}
};

/// The server answered but refused, or the answer could not be read.
class CounterRequestFailed : public std::runtime_error {
public:
    explicit CounterRequestFailed(const QString& code)
        : std::runtime_error(("CounterRequestFailed(" + code + ")").toStdString()), _code(code) {}
    const QString& code() const { return _code; }

private:
    QString _code;
};

}  // namespace vyk
