#pragma once

// A quick reader for the JSON text this system writes itself (stored orders,
// LAN bodies): plain keys and values, UTF-8 text, whole numbers. It builds the
// same tree as the JSON library's parser, several times faster; on anything it
// does not take on (escapes past the short ones, fractions, exponents, very
// long numbers, deep nesting, malformed text) it gives up and the library
// reads the text instead, so every answer stays the library's.
#include <optional>
#include <string_view>

#include "domain/json_fwd.h"

namespace vyk::json {

/// The value of `text`, or nothing when the quick reader gives up (which says
/// nothing about whether the text is valid JSON).
std::optional<Json> quickRead(std::string_view text);

/// Whether two trees hold the same values, of the same number kinds, with
/// their object keys in the same order (the tree's own == takes 1 and 1u as
/// equal and ignores key order; a quick read must keep both).
bool sameTreeInOrder(const Json& a, const Json& b);

}  // namespace vyk::json
