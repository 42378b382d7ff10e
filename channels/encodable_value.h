#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vyk::channels {

class EncodableValue;

using ByteList = std::vector<std::uint8_t>;
using EncodableList = std::vector<EncodableValue>;
/// Entries in the order they were written.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

/// A value of the standard message codec: absent, truth value, 32- or 64-bit
/// whole number, floating point, UTF-8 text, byte list, list or map.
class EncodableValue {
public:
    enum class Type { Null, Bool, Int32, Int64, Double, String, Bytes, List, Map };

    EncodableValue() = default;
    EncodableValue(std::nullptr_t) {}
    EncodableValue(bool value) : _value(value) {}
    /// A whole number: 32-bit when it fits, otherwise 64-bit.
    template <std::integral T>
    requires(!std::same_as<T, bool>) EncodableValue(T value) {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= sizeof(std::int32_t)) {
            _value = static_cast<std::int32_t>(value);
        } else if (fitsInt32(value)) {
            _value = static_cast<std::int32_t>(value);
        } else {
            _value = static_cast<std::int64_t>(value);
        }
    }
    EncodableValue(double value) : _value(value) {}
    EncodableValue(const char* value) : _value(std::string(value)) {}
    EncodableValue(std::string value) : _value(std::move(value)) {}
    EncodableValue(std::string_view value) : _value(std::string(value)) {}
    EncodableValue(ByteList value) : _value(std::move(value)) {}
    EncodableValue(EncodableList value) : _value(std::move(value)) {}
    EncodableValue(EncodableMap value) : _value(std::move(value)) {}

    /// A 64-bit whole number even when it would fit in 32 bits.
    static EncodableValue int64(std::int64_t value) {
        EncodableValue result;
        result._value = value;
        return result;
    }

    Type type() const { return static_cast<Type>(_value.index()); }
    bool isNull() const { return type() == Type::Null; }

    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&_value);
    }
    template <typename T>
    T* getIf() {
        return std::get_if<T>(&_value);
    }

    std::optional<bool> asBool() const;
    /// A 32- or 64-bit whole number.
    std::optional<std::int64_t> asInteger() const;
    const std::string* asString() const { return getIf<std::string>(); }
    /// The value of a map's text key; null when this is not a map or the key is missing.
    const EncodableValue* find(std::string_view key) const;

    bool operator==(const EncodableValue& other) const { return _value == other._value; }

private:
    template <typename T>
    static bool fitsInt32(T value) {
        if constexpr (std::is_signed_v<T>) {
            return value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max();
        } else {
            return value <= static_cast<std::make_unsigned_t<std::int32_t>>(std::numeric_limits<std::int32_t>::max());
        }
    }

    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, ByteList, EncodableList,
                 EncodableMap>
        _value;
};

}  // namespace vyk::channels
