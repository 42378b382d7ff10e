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

namespace {

bool sameTree(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        const Json::object_t::Container& left = a.get_ref<const Json::object_t&>();
        const Json::object_t::Container& right = b.get_ref<const Json::object_t&>();
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i].first != right[i].first || !sameTree(left[i].second, right[i].second)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Json> quick = json::quickRead(text);
    if (!quick) return 0;
    const Json library = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (library.is_discarded() || !sameTree(*quick, library)) std::abort();
    return 0;
}
