// libFuzzer target of the sale document's quick reader (stored orders, LAN
// save bodies): whatever text it takes, the JSON library and the tree reading
// take too and read to the same document; a save body it takes reads as the
// tree reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/json_cursor.h"
#include "lan/lan_save_body.h"

using namespace vyk;

namespace {

/// The tree reading of a document, or nothing where it refuses the text.
std::optional<SaleDocument> throughTree(const Json& tree) {
    try {
        return OrderJsonDto::fromJson(tree);
    } catch (const OrderJsonTypeError&) {
        return std::nullopt;
    }
}

Json libraryTree(std::string_view text) {
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

void checkDocument(std::string_view text) {
    json::JsonCursor cursor(text);
    const std::optional<SaleDocument> quick = OrderJsonDto::readEncoded(cursor);
    if (!quick) return;
    // What it took is the text up to where it stopped.
    const Json tree = libraryTree(text.substr(0, std::size_t(cursor.position() - text.data())));
    if (tree.is_discarded()) std::abort();
    const std::optional<SaleDocument> slow = throughTree(tree);
    if (!slow || OrderJsonDto::encode(*quick) != OrderJsonDto::encode(*slow)) std::abort();
    if (quick->customerFields != slow->customerFields) std::abort();
}

void checkSaveBody(const QByteArray& body) {
    const std::optional<LanSaveBody> quick = readEncodedLanSaveBody(body);
    if (!quick) return;
    if (!body.isValidUtf8()) std::abort();
    const Json tree = libraryTree(std::string_view(body.constData(), std::size_t(body.size())));
    if (!tree.is_object()) std::abort();
    const Json& finalized = json::member(tree, "finalized");
    const std::optional<SaleDocument> order = throughTree(json::member(tree, "order"));
    if (!order || !finalized.is_boolean() || finalized.get<bool>() != quick->finalized) std::abort();
    if (OrderJsonDto::encode(*order) != OrderJsonDto::encode(quick->order)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkDocument(text);
    // The same bytes as the order of a save body.
    checkSaveBody("{\"order\":" + QByteArray(text.data(), qsizetype(size)) + ",\"finalized\":true}");
    return 0;
}
