#pragma once

// Light forward declaration of the project's JSON type, for headers. Include
// "domain/json.h" (the full library and helpers) only in .cpp files.
#include <nlohmann/json_fwd.hpp>

namespace vyk {
/// Ordered JSON: keeps key order, tells 1 from 1.0, exact 64-bit integers.
using Json = nlohmann::ordered_json;
}  // namespace vyk
