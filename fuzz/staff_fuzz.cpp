// libFuzzer target of the counter's staff bundle reader: any JSON gives a
// bundle or nothing, never a crash; a bundle keeps its iteration bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <string_view>

#include "domain/counter/counter_staff_bundle.h"
#include "domain/json.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> document =
        json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document) return 0;
    const std::optional<CounterStaffBundle> bundle = CounterStaffBundle::fromJson(*document);
    if (!bundle) return 0;
    if (bundle->pinIterations <= 0 || bundle->pinIterations > 10'000'000) std::abort();
    // The stored copy reads back to the same staff.
    const std::optional<Json> stored = json::parse(bundle->raw);
    if (!stored) std::abort();
    const std::optional<CounterStaffBundle> again = CounterStaffBundle::fromJson(*stored);
    if (!again || again->staff != bundle->staff || again->expiresAt != bundle->expiresAt) std::abort();
    for (const CounterBundleStaff& member : bundle->staff) (void)member.toOperator();
    return 0;
}
