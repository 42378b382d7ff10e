/*
 * Converts a SaleDocument to and from its JSON form. Writing goes through
 * order_json_form::visitDocument, which is handed one of two interchangeable writers: TreeOut
 * builds a Json tree, TextOut appends straight to a string, so both must offer the same methods
 * and give the same content. Reading first tries the quick readEncoded on the text and falls back
 * to a parsed tree, which fromJson walks with a Reader. Missing or null members become defaults or
 * none; a wrong type throws OrderJsonTypeError with the member's path, except in amounts, codes
 * and the field-value, confirmation and claim lists, which take what they can.
 */
#include "data/remote/order_json_dto.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "data/remote/order_json_form.h"
#include "domain/ids.h"
#include "domain/json.h"
#include "domain/json_cursor.h"

namespace vyk {

namespace {

using Object = Json::object_t;
using order_json_form::Key;

// ---------------------------------------------------------------- writing

/// Appends a member without the ordered map's linear key search: every key
/// of the form is written once, in order.
void put(Object& object, Key key, Json value) {
    // The qualified call reaches the vector beneath the ordered map, whose own insertion would
    // look for the key first. Nothing here notices a repeat: a key put twice would stand in the
    // object twice.
    object.Object::Container::emplace_back(std::string(key.text, key.size), std::move(value));
}

/// The tree: each member appended as the form writes it.
class TreeOut {
public:
    // Only a reference is kept, so the object must outlive the writer and must not be moved while
    // members are still being added.
    explicit TreeOut(Object& object) : _o(object) {}

    void text(Key key, const QString& value) { put(_o, key, json::fromQString(value)); }
    void optionalText(Key key, const std::optional<QString>& value) {
        put(_o, key, value ? json::fromQString(*value) : Json(nullptr));
    }
    // Amounts go out as JSON texts, not numbers, so no reader has to pass them through a
    // floating-point value.
    void decimal(Key key, const Decimal& value) { put(_o, key, json::decimalText(value)); }
    void date(Key key, const std::optional<DateTime>& value) {
        put(_o, key, value ? json::fromQString(value->toIso8601()) : Json(nullptr));
    }
    void whole(Key key, std::int64_t value) { put(_o, key, Json(value)); }
    void optionalWhole(Key key, const std::optional<std::int64_t>& value) {
        put(_o, key, value ? Json(*value) : Json(nullptr));
    }
    void flag(Key key, bool value) { put(_o, key, Json(value)); }
    void instant(Key key, const DateTime& value) { put(_o, key, json::fromQString(value.toIso8601())); }
    // The key plays no part: the caller's own answer comes back unchanged. TextOut does the same,
    // so the tree and the text cannot differ on which members are present.
    static bool has(Key, bool holdsSomething) { return holdsSomething; }
    void fields(Key key, const OrderedTextMap& values) { put(_o, key, OrderJsonDto::fieldValuesToJson(values)); }
    // Builds one object per item, each filled by a writer of its own. `members` is only a size
    // hint for the room reserved in each object; a wrong count costs time, not content.
    template <typename Item, typename Write>
    void objects(Key key, const std::vector<Item>& items, std::size_t members, Write write) {
        Json array = Json::array();
        auto& list = array.get_ref<Json::array_t&>();
        list.reserve(items.size());
        for (const Item& item : items) {
            Json element = Json::object();
            Object& o = element.get_ref<Object&>();
            o.reserve(members);
            TreeOut out(o);
            write(out, item);
            // The element is moved only after `write` has returned, because `o` and `out` refer
            // into it until then.
            list.push_back(std::move(element));
        }
        put(_o, key, std::move(array));
    }

private:
    Object& _o;
};

/// The text, written straight from the document: byte for byte what the JSON
/// library writes for the tree (compact, UTF-8 as it is), without the tree.
class TextOut {
public:
    // Writes members only. The caller puts the braces around them, as encode and objects do, and
    // uses a new TextOut for each object so that its first member gets no comma.
    explicit TextOut(std::string& text) : _s(text) {}

    void text(Key key, const QString& value) {
        name(key);
        // Most texts are ASCII: written from the UTF-16 units, without a
        // UTF-8 copy of each; any other goes through its UTF-8 form.
        if (!quotedAscii(value)) quoted(value.toUtf8());
    }
    void optionalText(Key key, const std::optional<QString>& value) {
        // None is written as an explicit null, as in TreeOut; the key is not left out.
        if (!value) return null(key);
        text(key, *value);
    }
    void decimal(Key key, const Decimal& value) {
        name(key);
        // Digits, sign and point only: nothing to escape. Most amounts of
        // a line are zero, whose shortest form is "0".
        if (value.isZero()) {
            _s += "\"0\"";
            return;
        }
        _s += '"';
        _s += value.toStdString();
        _s += '"';
    }
    void date(Key key, const std::optional<DateTime>& value) {
        if (!value) return null(key);
        text(key, value->toIso8601());
    }
    void whole(Key key, std::int64_t value) {
        name(key);
        _s += std::to_string(value);
    }
    void optionalWhole(Key key, const std::optional<std::int64_t>& value) {
        if (!value) return null(key);
        whole(key, *value);
    }
    void flag(Key key, bool value) {
        name(key);
        _s += value ? "true" : "false";
    }
    void instant(Key key, const DateTime& value) { text(key, value.toIso8601()); }
    static bool has(Key, bool holdsSomething) { return holdsSomething; }
    // Must keep the shape of OrderJsonDto::fieldValuesToJson, which serves the tree. One pair a=1
    // gives [{"fieldId":"a","value":"1"}], and an empty map gives [].
    void fields(Key key, const OrderedTextMap& values) {
        name(key);
        _s += '[';
        bool first = true;
        for (const auto& [fieldId, value] : values) {
            // exchange returns the old value and clears the flag: the first round sees true and
            // writes no comma, each later round sees false and writes one before its element.
            if (!std::exchange(first, false)) _s += ',';
            _s += '{';
            TextOut out(_s);
            out.text("fieldId", fieldId);
            out.text("value", value);
            _s += '}';
        }
        _s += ']';
    }
    // The unnamed count is the room hint that TreeOut uses; it stays in the signature so that the
    // form can call either writer the same way.
    template <typename Item, typename Write>
    void objects(Key key, const std::vector<Item>& items, std::size_t, Write write) {
        name(key);
        _s += '[';
        bool first = true;
        for (const Item& item : items) {
            if (!std::exchange(first, false)) _s += ',';
            _s += '{';
            // A new writer for each item starts with _first true; sharing this object's own would
            // put a comma right after the opening brace.
            TextOut out(_s);
            write(out, item);
            _s += '}';
        }
        _s += ']';
    }

private:
    std::string& _s;
    // True until the first member of this object is written; name clears it, and the comma before
    // each later member depends on it.
    bool _first = true;

    /// Keys are plain ASCII names of this form.
    void name(Key key) {
        // One write of ,"key": into room made for it.
        const bool comma = !std::exchange(_first, false);
        // Room is the key plus two quotes and a colon, and one more for the comma: "code" takes 7
        // bytes as the first member and 8 after that. The pointer is taken after the resize, since
        // growing the string may move its buffer.
        const std::size_t start = _s.size();
        _s.resize(start + key.size + 3 + (comma ? 1 : 0));
        char* out = _s.data() + start;
        if (comma) *out++ = ',';
        *out++ = '"';
        std::memcpy(out, key.text, key.size);
        out += key.size;
        *out++ = '"';
        *out = ':';
    }
    void null(Key key) {
        name(key);
        _s += "null";
    }
    void quoted(const QByteArray& utf8) { quoted(std::string_view(utf8.constData(), std::size_t(utf8.size()))); }
    void quoted(std::string_view utf8) {
        // Text that is not well-formed UTF-8 is the library's to mend.
        if (!json::isWellFormedUtf8(utf8)) {
            // dump returns the text with its quotes already around it, so none are added here. The
            // replace handler puts the replacement character in place of bad bytes, where the
            // default handler would throw.
            _s += Json(std::string(utf8)).dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        }
        _s += '"';
        // Runs without escapes are copied in one piece. For ab"c the quote at index 2 copies "ab",
        // writes the escape and sets plain to 3; the append after the loop then copies "c".
        // Without that last append the tail of each text would be lost.
        std::size_t plain = 0;  // start of the run not yet copied
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            if (!needsEscape(utf8[i])) continue;
            _s.append(utf8.data() + plain, i - plain);
            escape(utf8[i]);
            plain = i + 1;
        }
        _s.append(utf8.data() + plain, utf8.size() - plain);
        _s += '"';
    }
    /// Writes an ASCII text quoted; false, writing nothing, for any other.
    bool quotedAscii(const QString& text) {
        // Works on UTF-16 units, where each ASCII character is exactly one unit and one output
        // byte, so the final length is known beforehand: the text plus two quotes.
        const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
        const auto size = static_cast<std::size_t>(text.size());
        // Most texts have nothing to escape: copied in one pass into room
        // made for them, which the rare other text gives back.
        const std::size_t start = _s.size();
        _s.resize(start + size + 2);
        char* out = _s.data() + start;
        *out++ = '"';
        for (std::size_t i = 0; i < size; ++i) {
            const char16_t unit = units[i];
            // The range test comes first because the cast keeps only the low byte: U+0122 would
            // otherwise look like a quote character.
            if (unit >= 0x80 || needsEscape(static_cast<char>(unit))) {
                // Takes back the opening quote and whatever was copied, so that the escaping pass
                // or the UTF-8 path of the caller starts from the same place as this one did.
                _s.resize(start);
                return unit < 0x80 ? quotedAsciiEscaping(units, size) : false;
            }
            *out++ = static_cast<char>(unit);
        }
        *out = '"';
        return true;
    }
    bool quotedAsciiEscaping(const char16_t* units, std::size_t size) {
        // The first pass may have stopped at an escape with non-ASCII units still ahead, as in a
        // text of a tab followed by é. The whole text is therefore checked before anything is
        // written, which keeps the promise that false means nothing was added.
        for (std::size_t i = 0; i < size; ++i)
            if (units[i] >= 0x80) return false;
        _s += '"';
        for (std::size_t i = 0; i < size; ++i) {
            const char c = static_cast<char>(units[i]);
            if (needsEscape(c))
                escape(c);
            else
                _s += c;
        }
        _s += '"';
        return true;
    }
    // The unsigned cast matters where char is signed: bytes of 0x80 and above would be negative
    // there, count as control characters, and break up multi-byte UTF-8 sequences.
    static bool needsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }
    /// One character that needsEscape, in the library's escaped form.
    void escape(char c) {
        static constexpr char kHex[] = "0123456789abcdef";
        switch (c) {
            case '"':
                _s += "\\\"";
                break;
            case '\\':
                _s += "\\\\";
                break;
            case '\b':
                _s += "\\b";
                break;
            case '\f':
                _s += "\\f";
                break;
            case '\n':
                _s += "\\n";
                break;
            case '\r':
                _s += "\\r";
                break;
            case '\t':
                _s += "\\t";
                break;
            default:
                _s += "\\u00";
                _s += kHex[(c >> 4) & 0xF];
                _s += kHex[c & 0xF];
        }
    }
};

// ---------------------------------------------------------------- reading

const char* typeName(const Json& value) {
    // Words for the "found" part of an error message. Both integer kinds share one name, while a
    // float is a plain "number": 3.0 in a whole-number member is reported as "expected whole
    // number or null, found number".
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "flag";
        case Json::value_t::string:
            return "text";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "whole number";
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::array:
            return "array";
        case Json::value_t::object:
            return "object";
        default:
            return "value";
    }
}

// The value must hold a string; get_ref throws the library's own type error for any other kind,
// not an OrderJsonTypeError. Callers test is_string first.
QString stringOf(const Json& value) {
    return QString::fromStdString(value.get_ref<const std::string&>());
}

/// The text form of any value: a text as it is, anything else as JSON.
QString anyValueText(const Json& value) {
    // A text comes back without quotes, the number 5 as "5" and true as "true". A null would come
    // back as the word "null", so callers deal with null before they get here.
    if (value.is_string()) return stringOf(value);
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

/// Reads the members of one JSON object, naming the offending key (with its
/// place in the document) when a value has the wrong type.
class Reader {
public:
    // The object is held by reference and must outlive the Reader. The path is put directly before
    // a key in messages, so it is empty for the document and ends with a dot for a line, as in
    // "details[2].".
    Reader(const Json& object, std::string path) : _object(object), _path(std::move(path)) {}

    /// Keys are read in the order this form writes them: the member after
    /// the last one found is tried first, before a search of the object.
    const Json& at(std::string_view key) const {
        if (!_object.is_object()) return json::member(_object, key);
        const Object::Container& members = _object.get_ref<const Object&>();
        // A missing key leaves _next where it was. With members a and c, reading a sets it to 1,
        // reading b searches in vain, and reading c still matches at the first try. Reading out of
        // order costs a search but still finds the member.
        if (_next < members.size() && members[_next].first == key) return members[_next++].second;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].first != key) continue;
            _next = i + 1;
            return members[i].second;
        }
        // A missing key looks the same as a null one. The value is static because the caller
        // receives a reference that must stay valid after the return.
        static const Json absent;
        return absent;
    }

    /// The value under `key`, or under `alias` when `key` is missing or null.
    const Json& atEither(std::string_view key, std::string_view alias) const {
        // Only missing or null falls through to the alias; an empty text under `key` counts as
        // present and wins.
        const Json& value = at(key);
        return value.is_null() ? at(alias) : value;
    }

    [[noreturn]] void fail(std::string_view key, const char* expected, const Json& value) const {
        // Gives messages such as "details[2].productName: expected text or null, found flag".
        throw OrderJsonTypeError(_path + std::string(key) + ": expected " + expected + ", found " + typeName(value));
    }

    QString id(std::string_view key) const { return asId(at(key)); }

    std::optional<QString> optionalText(std::string_view key) const { return optionalTextOf(key, at(key)); }

    std::optional<QString> optionalTextOf(std::string_view key, const Json& value) const {
        if (value.is_null()) return std::nullopt;
        if (value.is_string()) return stringOf(value);
        fail(key, "text or null", value);
    }

    QString textOr(std::string_view key, const QString& fallback = QString()) const {
        return optionalText(key).value_or(fallback);
    }

    /// Codes and similar texts: the text form of whatever stands there.
    QString codeText(std::string_view key, const QString& fallback) const {
        const Json& value = at(key);
        if (value.is_null()) return fallback;
        return anyValueText(value);
    }

    // Does not fail on a wrong type, unlike the text, whole and flag readers: null and anything
    // that does not parse give a default Decimal. Plain ASCII texts take the short route; other
    // texts and JSON numbers go through their text form, trimmed.
    Decimal decimal(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return Decimal();
        if (value.is_string()) {
            if (const std::optional<Decimal> plain =
                    order_json_form::decimalOfAsciiText(value.get_ref<const std::string&>()))
                return *plain;
        }
        return Decimal::tryParse(anyValueText(value).trimmed()).value_or(Decimal());
    }

    std::optional<std::int64_t> optionalWhole(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return std::nullopt;
        // Unsigned must be tested first, because the library's is_number_integer is true for
        // unsigned values as well. Then 9223372036854775808, one above the signed maximum, would
        // be converted without a check; here it fails instead.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fail(key, "64-bit whole number", value);
            return static_cast<std::int64_t>(v);
        }
        if (value.is_number_integer()) return value.get<std::int64_t>();
        fail(key, "whole number or null", value);
    }

    // Missing and null both read as 0; use optionalWhole where the difference matters.
    std::int64_t whole(std::string_view key) const { return optionalWhole(key).value_or(0); }

    /// Any number, its fraction dropped.
    std::int64_t truncatedNumber(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return 0;
        // Integers skip the double, which holds whole numbers exactly only up to 2^53.
        if (value.is_number_integer() || value.is_number_unsigned()) return optionalWhole(key).value_or(0);
        if (value.is_number_float()) {
            // Drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12. Values at or
            // beyond the 64-bit limits are clamped before the cast, since casting a double that
            // does not fit is undefined behaviour.
            const double d = std::trunc(value.get<double>());
            constexpr double limit = 9.2233720368547748e18;  // 2^63
            if (d >= limit) return std::numeric_limits<std::int64_t>::max();
            if (d <= -limit) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(d);
        }
        fail(key, "number or null", value);
    }

    bool flag(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return false;
        if (value.is_boolean()) return value.get<bool>();
        fail(key, "flag or null", value);
    }

    std::optional<DateTime> date(std::string_view key) const {
        const Json& value = at(key);
        if (value.is_null()) return std::nullopt;
        // Only the type is strict: a text that does not parse as a date gives none and raises no
        // error.
        if (value.is_string()) return DateTime::tryParse(std::string_view(value.get_ref<const std::string&>()));
        fail(key, "date text or null", value);
    }

    /// An array of objects (null gives none); anything else fails.
    const Json::array_t* objectArray(std::string_view key, const Json& value) const {
        if (value.is_null()) return nullptr;
        if (!value.is_array()) fail(key, "array of objects", value);
        const auto& array = value.get_ref<const Json::array_t&>();
        // Elements are checked before any is read, so lineFromJson is handed objects only. The
        // message carries the position, as in "details[1]: expected object, found text".
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (!array[i].is_object()) fail(std::string(key) + "[" + std::to_string(i) + "]", "object", array[i]);
        }
        // Points into the tree that was passed in, so it is valid only as long as that tree.
        return &array;
    }

    const std::string& path() const { return _path; }

private:
    const Json& _object;
    std::string _path;
    // A search hint that const reads move forward, so one Reader must not be used from two threads
    // at once.
    mutable std::size_t _next = 0;
};

// Reads one sale line; `path` prefixes the keys in error messages. Reads follow the order of the
// written form so that Reader::at finds each member at once, and a new member is best read at its
// place in that order.
SaleLine lineFromJson(const Json& object, std::string path) {
    const Reader r(object, std::move(path));
    SaleLine line;
    line.id = asId(r.atEither("orderDetailId", "invoiceDetailId"));
    line.productId = r.id("productId");
    line.productCode = r.textOr("productCode");
    line.productName = r.textOr("productName");
    // Codes accept a number as well as a text: 1 and "1" both read as "1". The fallback applies
    // only to a missing or null member, not to an empty text.
    line.productType = r.codeText("productType", QStringLiteral("1"));
    line.productCategoryId = r.id("productCategoryId");
    line.categoryName = r.optionalText("categoryName");
    line.manufactureId = r.id("manufactureId");
    line.manufactureName = r.optionalText("manufactureName");
    line.productMaterialOption = r.optionalText("productMaterialOption");
    line.productBalanceOption = r.optionalText("productBalanceOption");
    line.productUnitId = r.id("productUnitId");
    line.unitName = r.optionalText("unitName");
    line.baseUnitId = r.id("baseUnitId");
    line.baseUnitName = r.optionalText("baseUnitName");
    line.quantity = r.decimal("quantity");
    line.baseQuantity = r.decimal("baseQuantity");
    line.issueQuantity = r.decimal("issueQuantity");
    line.receiveQuantity = r.decimal("receiveQuantity");
    line.productPrice = r.decimal("productPrice");
    line.price = r.decimal("price");
    line.wholesalePrice = r.decimal("wholesalePrice");
    line.wholesaleAmount = r.decimal("wholesaleAmount");
    line.reductionPrice = r.decimal("reductionPrice");
    line.reductionPercent = r.decimal("reductionPercent");
    line.reductionAmount = r.decimal("reductionAmount");
    line.productAmount = r.decimal("productAmount");
    line.amount = r.decimal("amount");
    line.profitAmount = r.decimal("profitAmount");
    line.receiveAmount = r.decimal("receiveAmount");
    line.issueAmount = r.decimal("issueAmount");
    line.taxCategoryId = r.id("taxCategoryId");
    line.taxPercent = r.decimal("taxPercent");
    line.taxAmount = r.decimal("taxAmount");
    line.includeTaxAmount = r.decimal("includeTaxAmount");
    line.invoiceReductionPercent = r.decimal("invoiceReductionPercent");
    line.invoiceSurchargePercent = r.decimal("invoiceSurchargePercent");
    line.receiveIssue = r.codeText("receiveIssue", QStringLiteral("2"));
    line.dispStatus = r.codeText("dispStatus", QStringLiteral("1"));
    line.printedQuantity = r.decimal("printedQuantity");
    // The field lists are read leniently: a value that is not an array gives an empty map and
    // leaves the rest of the line readable.
    line.kitchenPrinted = OrderJsonDto::fieldValuesFromJson(r.at("kitchenPrinted"));
    line.description = r.optionalText("description");
    line.updUser = r.optionalText("updUser");
    line.updDttm = r.date("updDttm");
    line.cfrDttm = r.date("cfrDttm");
    line.customFields = OrderJsonDto::fieldValuesFromJson(r.at("customFields"));
    return line;
}

// Strict, unlike the confirmation and claim lists: a value that is neither null nor an array, or
// an element that is no object, fails the whole document. A dropped line would leave the totals
// without the goods they stand for.
std::vector<SaleLine> linesFromJson(const Reader& r, std::string_view key, const Json& value) {
    std::vector<SaleLine> lines;
    const Json::array_t* array = r.objectArray(key, value);
    if (!array) return lines;
    lines.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i)
        lines.push_back(lineFromJson((*array)[i], r.path() + std::string(key) + "[" + std::to_string(i) + "]."));
    return lines;
}

/// Text of a confirmation member: missing or null gives "", another value its text form.
QString memberText(const Json& object, std::string_view key) {
    const Json& value = json::member(object, key);
    return value.is_null() ? QString() : anyValueText(value);
}

// Lenient: a value that is not an array gives none and elements that are no objects are skipped. A
// confirmation with missing members is still kept, with empty texts in their place.
std::vector<RuleConfirmation> confirmationsFromJson(const Json& value) {
    std::vector<RuleConfirmation> result;
    if (!value.is_array()) return result;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        // An unreadable or missing time does not drop the confirmation; it falls back to the epoch
        // below, marked as local time.
        const auto at = DateTime::tryParse(memberText(element, "confirmedAt"));
        result.push_back(RuleConfirmation{
            .ruleId = memberText(element, "ruleId"),
            .questionText = memberText(element, "questionText"),
            .confirmedBy = memberText(element, "confirmedBy"),
            .confirmedByName = memberText(element, "confirmedByName"),
            .confirmedAt = at.value_or(DateTime::fromMicrosecondsSinceEpoch(0, /*utc=*/false)),
        });
    }
    return result;
}

/// The kitchen claims as fromJson reads them: anything but an array is none,
/// and an element that is no object, or names no claim, is skipped.
std::vector<KitchenClaim> kitchenClaimsFromJson(const Json& value) {
    std::vector<KitchenClaim> result;
    if (!value.is_array()) return result;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        KitchenClaim claim{
            .id = memberText(element, "claimId"),
            .terminal = memberText(element, "terminal"),
            .claimedAt = DateTime::tryParse(memberText(element, "claimedAt"))
                             .value_or(DateTime::fromMicrosecondsSinceEpoch(0, /*utc=*/false)),
            .lines = OrderJsonDto::fieldValuesFromJson(json::member(element, "lines")),
        };
        // Checked after the claim is built, since the id may also come from a number, whose text
        // form counts as a name.
        if (claim.id.isEmpty()) continue;
        result.push_back(std::move(claim));
    }
    return result;
}

}  // namespace

// The tree counterpart of encode: both run the same visitDocument, so a member added to the form
// reaches both outputs. The reserve is only room for the members, to avoid moving them as the list
// grows.
Json OrderJsonDto::toJson(const SaleDocument& d) {
    Json result = Json::object();
    Object& o = result.get_ref<Object&>();
    o.reserve(70);
    TreeOut out(o);
    order_json_form::visitDocument(out, d);
    return result;
}

// Builds the document from a parsed tree. A wrong type in a strict member throws, so the caller
// gets a whole document or none. Reading in the form's order keeps Reader::at on its quick path.
SaleDocument OrderJsonDto::fromJson(const Json& object) {
    if (!object.is_object())
        throw OrderJsonTypeError(std::string("document: expected object, found ") + typeName(object));
    const Reader r(object, std::string());
    SaleDocument d;
    // Documents that use the invoice names are read too: the code and the list of details have the
    // same kind of alias.
    d.id = asId(r.atEither("orderId", "invoiceId"));
    d.code = r.optionalTextOf("orderCode", r.atEither("orderCode", "invoiceCode"));
    d.remoteId = r.optionalText("remoteId");
    d.version = r.whole("version");
    d.accountId = r.id("accountId");
    d.accountNo = r.textOr("accountNo");
    d.locationId = r.id("locationId");
    d.storeId = r.id("storeId");
    d.posToken = r.whole("posToken");
    d.customerId = r.id("customerId");
    d.customerCategoryId = r.id("customerCategoryId");
    d.customerName = r.optionalText("customerName");
    d.customerCode = r.optionalText("customerCode");
    d.customerPhone = r.optionalText("customerPhone");
    d.customerAddress = r.optionalText("customerAddress");
    d.isDefaultCustomer = r.flag("isDefaultCustomer");
    d.quantity = r.decimal("quantity");
    d.productAmount = r.decimal("productAmount");
    d.wholesaleAmount = r.decimal("wholesaleAmount");
    d.profitAmount = r.decimal("profitAmount");
    d.productReductionAmount = r.decimal("productReductionAmount");
    d.reductionAmount = r.decimal("reductionAmount");
    d.reductionPercent = r.decimal("reductionPercent");
    d.surchargeAmount = r.decimal("surchargeAmount");
    d.surchargePercent = r.decimal("surchargePercent");
    d.totalAmount = r.decimal("totalAmount");
    d.preTaxAmount = r.decimal("preTaxAmount");
    d.taxAmount = r.decimal("taxAmount");
    d.amount = r.decimal("amount");
    d.receiveAmount = r.decimal("receiveAmount");
    d.payAmount = r.decimal("payAmount");
    d.cashAmount = r.decimal("cashAmount");
    d.loanAmount = r.decimal("loanAmount");
    d.changeAmount = r.decimal("changeAmount");
    d.paymentByCash = r.decimal("paymentByCash");
    d.paymentByBank = r.decimal("paymentByBank");
    d.paymentByPrepaid = r.decimal("paymentByPrepaid");
    d.paymentByPoint = r.decimal("paymentByPoint");
    d.paymentByVoucher = r.decimal("paymentByVoucher");
    d.paymentByZaloPay = r.decimal("paymentByZaloPay");
    d.cardId = r.optionalText("cardId");
    d.cardCode = r.optionalText("cardCode");
    d.cardHolderName = r.optionalText("cardHolderName");
    d.paymentStatus = r.codeText("paymentStatus", QStringLiteral("0"));
    // A document read without "paymentType" gets "0", not the "1" of a new sale.
    d.paymentType = r.codeText("paymentType", QStringLiteral("0"));
    d.dispStatus = r.codeText("dispStatus", QStringLiteral("0"));
    // Accepts a fraction and drops it, so 12.5 points read as 12. memberCurrentPoints below is
    // stricter: a fraction there fails, and a missing value stays none instead of becoming 0.
    d.loyaltyPoints = r.truncatedNumber("loyaltyPoints");
    d.invoiceNote = r.textOr("invoiceNote");
    d.checkinDate = r.date("checkinDate");
    d.provisionalPrintedAt = r.date("provisionalPrintedAt");
    d.areaId = r.id("areaId");
    d.areaName = r.optionalText("areaName");
    d.tableId = r.id("tableId");
    d.tableName = r.optionalText("tableName");
    d.numOfGuest = r.whole("numOfGuest");
    d.updUser = r.optionalText("updUser");
    d.updDttm = r.date("updDttm");
    d.invoiceDate = r.date("invoiceDate");
    d.sessionId = r.codeText("sessionId", QString());
    d.depositApplied = r.decimal("depositApplied");
    d.invoiceFullName = r.optionalText("invoiceFullName");
    d.refTransactionCode = r.optionalText("refTransactionCode");
    d.originOrderCode = r.optionalText("originOrderCode");
    d.customerFields = fieldValuesFromJson(r.at("customerFields"));
    d.ruleConfirmations = confirmationsFromJson(r.at("ruleConfirmations"));
    d.ruleBundleVersion = r.optionalText("ruleBundleVersion");
    // The intent id decides whether there is a kept transfer: an amount without an id is ignored,
    // and an id without an amount gives a default Decimal.
    if (const std::optional<QString> intent = r.optionalText("keptTransferIntentId"))
        d.keptTransfer = SaleDocument::KeptTransfer{*intent, r.decimal("keptTransferAmount")};
    d.kitchenClaims = kitchenClaimsFromJson(r.at("kitchenClaims"));
    d.memberCurrentPoints = r.optionalWhole("memberCurrentPoints");
    d.details = linesFromJson(r, "details", r.atEither("details", "invoiceDetails"));
    d.kitchenCancelled = linesFromJson(r, "kitchenCancelled", r.at("kitchenCancelled"));
    return d;
}

// An array of pairs rather than one object, so the order of the map is part of the JSON itself and
// does not depend on how a reader treats object members.
Json OrderJsonDto::fieldValuesToJson(const OrderedTextMap& values) {
    Json result = Json::array();
    for (const auto& [fieldId, value] : values) {
        Json pair = Json::object();
        Object& o = pair.get_ref<Object&>();
        put(o, "fieldId", json::fromQString(fieldId));
        put(o, "value", json::fromQString(value));
        result.push_back(std::move(pair));
    }
    return result;
}

// Reads the pairs back in array order. Anything but an array gives an empty map, and elements that
// are no objects are skipped.
OrderedTextMap OrderJsonDto::fieldValuesFromJson(const Json& value) {
    OrderedTextMap result;
    if (!value.is_array()) return result;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        const Json& rawId = json::member(element, "fieldId");
        // The older-style key "field_id" is tried only when "fieldId" is missing or null. With
        // neither, the id is passed on as an empty text.
        const Json& id = rawId.is_null() ? json::member(element, "field_id") : rawId;
        const Json& rawValue = json::member(element, "value");
        order_json_form::keepFieldValue(result, id.is_null() ? QString() : anyValueText(id),
                                        rawValue.is_null() ? QString() : anyValueText(rawValue));
    }
    return result;
}

// Writes the document without building a tree. The braces are added here because TextOut writes
// members only.
QByteArray OrderJsonDto::encode(const SaleDocument& document) {
    std::string text;
    // An estimate that saves regrowing the string: three lines reserve 1024 + 3 * 1200 = 4624
    // bytes. Longer texts still fit, at the cost of a reallocation.
    text.reserve(1024 + document.details.size() * 1200);
    text += '{';
    TextOut out(text);
    order_json_form::visitDocument(out, document);
    text += '}';
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString OrderJsonDto::encodeToString(const SaleDocument& document) {
    return QString::fromUtf8(encode(document));
}

SaleDocument OrderJsonDto::decode(const QByteArray& text) {
    json::JsonCursor cursor(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // The quick result counts only if the cursor also reached the end of the text; otherwise it is
    // dropped and the whole text is parsed again. The tree path then decides whether the text is
    // accepted and which error is thrown.
    if (std::optional<SaleDocument> quick = readEncoded(cursor); quick && cursor.atEnd()) return std::move(*quick);
    const std::optional<Json> value = json::parse(text);
    // Text that is not JSON at all raises the same exception type as a member of the wrong type,
    // so callers have one failure to handle for both.
    if (!value) throw OrderJsonTypeError("document: not JSON text");
    return fromJson(*value);
}

SaleDocument OrderJsonDto::decode(const QString& text) {
    return decode(text.toUtf8());
}

}  // namespace vyk
