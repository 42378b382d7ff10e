// OrderJsonDto::readEncoded: a sale document read straight from text in the
// form the dto writes, member by member in the writer's order, without a JSON
// tree. Each member is read as fromJson reads that member's value; whatever
// fromJson would read differently from the plain form (null where a text is
// written, a number in a decimal's place, a missing or extra key) makes the
// reader give up, and the text goes to fromJson.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/remote/order_json_dto.h"
#include "data/remote/order_json_form.h"
#include "domain/json_cursor.h"

namespace vyk {

namespace {

using order_json_form::Key;

/// The reader side of the form: each call takes the next member, which must
/// be the one named, and sets the document's value. The first mismatch stops
/// the reading; every later call is then a no-op.
class TextIn {
public:
    TextIn(json::JsonCursor& cursor, std::string& scratch) : _c(cursor), _scratch(scratch) {}

    bool ok() const { return _ok; }

    void text(Key key, QString& value) {
        if (name(key)) readText(value);
    }
    void optionalText(Key key, std::optional<QString>& value) {
        if (!name(key)) return;
        if (_c.word("null")) {
            value.reset();
            return;
        }
        readText(value.emplace());
    }
    void decimal(Key key, Decimal& value) {
        std::string_view text;
        if (!name(key) || !readString(text)) return;
        // Text with other characters than ASCII is fromJson's to read.
        const std::optional<Decimal> read = order_json_form::decimalOfAsciiText(text);
        if (!read) return stop();
        value = *read;
    }
    void date(Key key, std::optional<DateTime>& value) {
        if (!name(key)) return;
        if (_c.word("null")) {
            value.reset();
            return;
        }
        std::string_view text;
        if (readString(text)) value = DateTime::tryParse(text);
    }
    /// A moment that is always there: text that is no date reads as the
    /// epoch, as fromJson reads it.
    void instant(Key key, DateTime& value) {
        std::string_view text;
        if (!name(key) || !readString(text)) return;
        value = DateTime::tryParse(text).value_or(DateTime::fromMicrosecondsSinceEpoch(0, /*utc=*/false));
    }
    void whole(Key key, std::int64_t& value) {
        bool negative = false;
        if (name(key) && !_c.whole(value, negative)) stop();
    }
    void optionalWhole(Key key, std::optional<std::int64_t>& value) {
        if (!name(key)) return;
        if (_c.word("null")) {
            value.reset();
            return;
        }
        bool negative = false;
        if (!_c.whole(value.emplace(), negative)) stop();
    }
    void flag(Key key, bool& value) {
        if (!name(key)) return;
        if (_c.word("true"))
            value = true;
        else if (_c.word("false"))
            value = false;
        else
            stop();
    }
    bool has(Key key, bool) {
        if (!_ok) return false;
        const char* start = _c.position();
        const bool there = (_first || _c.take(',')) && _c.key(std::string_view(key.text, key.size));
        _c.restore(start);
        return there;
    }
    void fields(Key key, OrderedTextMap& values) {
        values = OrderedTextMap();
        if (!name(key)) return;
        readArray([this, &values] {
            TextIn member(_c, _scratch);
            QString fieldId;
            QString value;
            member.text("fieldId", fieldId);
            member.text("value", value);
            if (!member.ok()) return false;
            order_json_form::keepFieldValue(values, fieldId, value);
            return true;
        });
    }
    template <typename Item, typename Visit>
    void objects(Key key, std::vector<Item>& items, std::size_t, Visit visit) {
        items.clear();
        if (!name(key)) return;
        readArray([this, &items, &visit] {
            TextIn member(_c, _scratch);
            visit(member, items.emplace_back());
            return member.ok();
        });
    }

private:
    json::JsonCursor& _c;
    std::string& _scratch;
    bool _first = true;
    bool _ok = true;

    void stop() { _ok = false; }

    /// Takes the separator and the key of the next member.
    bool name(Key key) {
        if (!_ok) return false;
        if ((!std::exchange(_first, false) && !_c.take(',')) || !_c.key(std::string_view(key.text, key.size))) stop();
        return _ok;
    }
    bool readString(std::string_view& text) {
        if (!_c.string(text, _scratch)) stop();
        return _ok;
    }
    void readText(QString& value) {
        std::string_view text;
        if (readString(text)) value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    /// An array of objects, each read by `member` between its braces.
    template <typename Member>
    void readArray(Member member) {
        if (!_c.take('[')) return stop();
        if (_c.take(']')) return;
        do {
            if (!_c.take('{') || !member() || !_c.take('}')) return stop();
        } while (_c.take(','));
        if (!_c.take(']')) stop();
    }
};

}  // namespace

std::optional<SaleDocument> OrderJsonDto::readEncoded(json::JsonCursor& cursor) {
    const char* start = cursor.position();
    std::string scratch;
    SaleDocument document;
    if (cursor.take('{')) {
        TextIn form(cursor, scratch);
        order_json_form::visitDocument(form, document);
        if (form.ok() && cursor.take('}')) return document;
    }
    cursor.restore(start);
    return std::nullopt;
}

}  // namespace vyk
