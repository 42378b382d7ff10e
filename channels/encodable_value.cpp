/*
 * Typed reads that report a mismatch as an empty result instead of throwing or converting between
 * kinds.
 */
#include "encodable_value.h"

namespace vyk::channels {

std::optional<bool> EncodableValue::asBool() const {
    if (const bool* value = getIf<bool>()) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> EncodableValue::asInteger() const {
    if (const std::int32_t* value = getIf<std::int32_t>()) return *value;
    if (const std::int64_t* value = getIf<std::int64_t>()) return *value;
    return std::nullopt;
}

// Scans linearly in written order, so the first of several equal keys wins; keys that are not text
// are skipped.
const EncodableValue* EncodableValue::find(std::string_view key) const {
    const EncodableMap* map = getIf<EncodableMap>();
    if (!map) return nullptr;
    for (const auto& [entryKey, entryValue] : *map) {
        const std::string* text = entryKey.asString();
        if (text && *text == key) return &entryValue;
    }
    return nullptr;
}

}  // namespace vyk::channels
