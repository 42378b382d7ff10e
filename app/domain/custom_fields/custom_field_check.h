#pragma once

#include <optional>

#include <QString>

namespace vyk {

/// Outcome of checking a typed custom-field value: the normalised value when
/// it passed, the error code when it did not. Exactly one is present.
struct CustomFieldCheck {
    std::optional<QString> value{};
    std::optional<QString> error{};

    static CustomFieldCheck valid(const QString& value) { return {value, std::nullopt}; }
    static CustomFieldCheck invalid(const QString& error) { return {std::nullopt, error}; }

    /// The error results, one shared instance per code.
    static const CustomFieldCheck& empty();          ///< "empty"
    static const CustomFieldCheck& notNumber();      ///< "not_number"
    static const CustomFieldCheck& scale();          ///< "scale"
    static const CustomFieldCheck& outOfRange();     ///< "out_of_range"
    static const CustomFieldCheck& optionUnknown();  ///< "option_unknown"
    static const CustomFieldCheck& dateInvalid();    ///< "date_invalid"
    static const CustomFieldCheck& tooLong();        ///< "too_long"

    bool isValid() const { return value.has_value(); }
    /// "valid(12.5)" or "invalid(scale)".
    QString toString() const;

    bool operator==(const CustomFieldCheck&) const = default;
};

}  // namespace vyk
