/*
 * Turns loosely typed values of a decoded reply record into ids, texts and decimals. The
 * conversions first let absent() catch a null pointer or a JSON null; the text and decimal ones
 * then share recordTextForm, so dec parses exactly the text that textOr would return.
 */
#include "data/remote/legacy/legacy_record.h"

#include <stdexcept>

#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/v3/safe_json_parser.h"
#include "domain/ids.h"
#include "domain/json.h"

namespace vyk::legacy {

namespace {

bool absent(const Json* value) {
    return value == nullptr || value->is_null();
}

QString recordTextForm(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_object() || value.is_array()) return json::dumpString(value);
    return json::textOr(value);
}

}  // namespace

QString idOf(const Json* value) {
    return absent(value) ? QString() : asId(*value);
}

QString textOr(const Json* value, const QString& fallback) {
    return absent(value) ? fallback : recordTextForm(*value);
}

std::optional<QString> textOrAbsent(const Json* value) {
    if (absent(value)) return std::nullopt;
    return recordTextForm(*value);
}

Decimal dec(const Json* value) {
    if (absent(value)) return Decimal();
    // A missing value, an unreadable text and a real 0 look the same to the caller; use
    // textOrAbsent where the difference matters.
    return Decimal::tryParse(recordTextForm(*value)).value_or(Decimal());
}

const Json* firstOf(const Json& record, std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        const Json* value = MasterDataGatewayLegacy::_ci(record, key);
        // A key holding null does not end the search: for {"PriceBigSale": null, "Price": 5} the
        // value of Price is returned.
        if (value && !value->is_null()) return value;
    }
    return nullptr;
}

Json decodeJson(const QString& text) {
    // Long integers under id-like keys stay exact texts.
    std::optional<Json> decoded = v3::parseKeepingBigIds(text.toUtf8());
    if (!decoded) throw std::runtime_error("legacy reply is not valid JSON");
    return std::move(*decoded);
}

}  // namespace vyk::legacy
