// libFuzzer target of the quick JSON reader that goes before the library's on
// every text this system reads (stored orders, LAN bodies): whatever it takes
// must be valid JSON with the library's very tree (same keys in the same
// order, same number kinds); anything else it must leave to the library.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "domain/json.h"
#include "domain/json_quick_reader.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Json> quick = json::quickRead(text);
    if (!quick) return 0;
    const Json library = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (library.is_discarded() || !json::sameTreeInOrder(*quick, library)) std::abort();
    return 0;
}
