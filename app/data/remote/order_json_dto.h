#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QString>

#include "domain/json_fwd.h"
#include "domain/sale/ordered_text_map.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace json {
class JsonCursor;
}

/// Raised when a sale document's JSON holds a value of the wrong JSON type
/// (for example a number where a text or null is expected), or when a text to
/// decode is not a JSON object at all. No document is built.
class OrderJsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The one JSON form of a sale document, shared by the local order store, the
/// upload-queue payloads, the LAN table-order protocol, the intermediate JSON
/// back end and return documents. Keys are written in a fixed order; every
/// decimal is a JSON text in its shortest plain form; dates are ISO-8601 text
/// with milliseconds. Stateless.
class OrderJsonDto {
public:
    /// The document as an ordered JSON object. Never fails.
    static Json toJson(const SaleDocument& document);
    /// A new document from a JSON object. Reads "invoiceId", "invoiceCode",
    /// "invoiceDetails" and "invoiceDetailId" where the order keys are missing
    /// or null. Throws OrderJsonTypeError on a value of the wrong JSON type.
    static SaleDocument fromJson(const Json& object);

    /// Custom-field values as [{"fieldId": …, "value": …}, …] in map order.
    static Json fieldValuesToJson(const OrderedTextMap& values);
    /// Custom-field values from any JSON value; never fails. Entries whose
    /// trimmed field id or value is empty are dropped; a later entry of the
    /// same field replaces the earlier value in its position.
    static OrderedTextMap fieldValuesFromJson(const Json& value);

    /// Compact JSON text (UTF-8, no white space between tokens) of toJson.
    static QByteArray encode(const SaleDocument& document);
    static QString encodeToString(const SaleDocument& document);
    /// The document at `cursor` when the text there is in the very form
    /// encode writes (white space between tokens aside), read straight from
    /// the text without a JSON tree; the cursor then stands after it. Nothing
    /// for text in any other form (other keys or key order, other kinds of
    /// value, escapes or numbers the cursor leaves to the JSON library),
    /// which fromJson reads instead. What it gives is what fromJson gives.
    static std::optional<SaleDocument> readEncoded(json::JsonCursor& cursor);
    /// fromJson of a JSON text (through readEncoded when the text is in the
    /// encoded form); text that is not a JSON object throws
    /// OrderJsonTypeError too.
    static SaleDocument decode(const QByteArray& text);
    static SaleDocument decode(const QString& text);
};

}  // namespace vyk
