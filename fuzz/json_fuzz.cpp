// libFuzzer target of the current API's JSON reading: any bytes (repaired to
// UTF-8 first, as replies are) give a document or nothing through the
// one-pass reader with its large-id rule, never a crash, a hang or a runaway
// allocation; a document writes back to text that reads again to the same
// document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>

#include "data/remote/v3/safe_json_parser.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Json> parsed = v3::safeJsonDecode(text);
    if (!parsed) return 0;
    const QByteArray written = json::dump(*parsed);
    const std::optional<Json> again = v3::parseKeepingBigIds(written);
    // Compared as text: a NaN-free float reads back to the same digits.
    if (!again || json::dump(*again) != written) std::abort();
    return 0;
}
