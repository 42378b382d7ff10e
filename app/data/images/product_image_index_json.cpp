/*
 * Turns the picture index into JSON text and back. Reading feeds the parser's events to
 * IndexHandler, which tracks its place with a stack of frames and gathers items and known ids
 * without building a tree. readImageIndexJson() then merges repeated ids. Members of the wrong
 * type are flagged and kept, since the caller decides what to do with them. Writing walks the
 * entries once and appends straight to one string.
 */
#include "data/images/product_image_index_json.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QHash>

#include <nlohmann/json.hpp>

#include "data/images/product_image_entries.h"

namespace vyk {
namespace {

using IndexJson = nlohmann::json;

QString textOf(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The fields stay at their defaults, so an item without "v" or "f" has vIsText or fIsText false.
ImageIndexItem itemNamed(const std::string& key, bool isObject) {
    ImageIndexItem item;
    item.productId = textOf(key);
    item.isObject = isObject;
    return item;
}

/// Collects the index's members straight from the parser's events. Only
/// three places matter: the top object's "items" and "known", and the fields
/// of each item; everything else is passed over.
class IndexHandler : public nlohmann::json_sax<IndexJson> {
public:
    ImageIndexContent content;

    // The text of a value that is not a string matters for "known", where scalar() inserts it:
    // null becomes the id "null" and the number 42 becomes "42".
    bool null() override { return scalar(Scalar{.text = QStringLiteral("null")}); }
    bool boolean(bool value) override {
        return scalar(Scalar{.text = value ? QStringLiteral("true") : QStringLiteral("false")});
    }
    bool number_integer(number_integer_t value) override {
        return scalar(Scalar{.text = QString::number(value), .isNumber = true, .number = value});
    }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar(Scalar{.text = QString::number(value), .isNumber = true, .number = static_cast<qint64>(value)});
    }
    // The fraction is cut towards zero: 12.9 gives 12 and -12.9 gives -12. The text comes from the
    // library's own number format.
    bool number_float(number_float_t value, const string_t&) override {
        return scalar(Scalar{.text = textOf(IndexJson(value).dump()),
                             .isNumber = true,
                             .number = static_cast<qint64>(std::trunc(value))});
    }
    bool string(string_t& value) override { return scalar(Scalar{.text = textOf(value), .isString = true}); }
    // JSON text has no binary values; the override is here because the base class declares the
    // function pure virtual.
    bool binary(binary_t&) override { return scalar(Scalar{}); }

    // An object's meaning depends on the frame it opens in. The top object pushes `top`, its
    // "items" pushes `items`, and an object inside that starts an item named by the current key.
    // Objects elsewhere push `other`, so a key "items" deeper down has no effect.
    bool start_object(std::size_t) override {
        if (_frames.empty()) {
            content.isObject = true;
            _frames.push_back(Frame::top);
        } else if (_frames.back() == Frame::top && _key == "items") {
            _frames.push_back(Frame::items);
        } else if (_frames.back() == Frame::items) {
            // The id goes into the item now because the item's own fields overwrite `_key`.
            _item = itemNamed(_key, true);
            _frames.push_back(Frame::item);
        } else {
            containerValue();
            _frames.push_back(Frame::other);
        }
        return true;
    }
    bool key(string_t& value) override {
        // Each value in an object directly follows its key, so `_key` is current whenever a value
        // arrives in a `top`, `items` or `item` frame. Inside arrays it is stale, and the frame
        // has to be checked first.
        _key = value;
        // A repeated top-level key replaces what came before it.
        if (_frames.back() == Frame::top && _key == "items") content.items.clear();
        if (_frames.back() == Frame::top && _key == "known") content.known.reset();
        return true;
    }
    bool end_object() override {
        if (_frames.back() == Frame::item) content.items.push_back(std::move(_item));
        _frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        // "known" counts only as an array in the top object. With another type, content.known
        // stays empty, since key() has just reset it.
        if (!_frames.empty() && _frames.back() == Frame::top && _key == "known") {
            content.known.emplace();
            _frames.push_back(Frame::known);
            return true;
        }
        // An array as the whole document has no frame around it and leaves content.isObject false.
        if (!_frames.empty()) containerValue();
        _frames.push_back(Frame::other);
        return true;
    }
    bool end_array() override {
        _frames.pop_back();
        return true;
    }
    // Returning false makes sax_parse() return false, which readImageIndexJson() turns into its
    // exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Frame { top, items, item, known, other };
    struct Scalar {
        QString text;
        bool isString = false;
        bool isNumber = false;
        qint64 number = 0;
    };

    bool scalar(const Scalar& value) {
        // A lone scalar as the whole document is valid JSON and is ignored.
        if (_frames.empty()) return true;
        switch (_frames.back()) {
            case Frame::items:
                // Kept as a non-object item, not dropped, so that it can replace an earlier member
                // of the same id when repeats are merged.
                content.items.push_back(itemNamed(_key, false));
                break;
            case Frame::item:
                field(value.isString, value.text, value.isNumber, value.number);
                break;
            case Frame::known:
                content.known->insert(value.text);
                break;
            default:
                break;
        }
        return true;
    }

    /// An object or array where a scalar would be expected.
    void containerValue() {
        if (_frames.back() == Frame::items) content.items.push_back(itemNamed(_key, false));
        // The field counts as present but unusable, so a "b" holding an array sets hasB with
        // bIsNumber false, and a "v" holding an object undoes an earlier text.
        if (_frames.back() == Frame::item) field(false, QString(), false, 0);
    }

    /// The value of the current item's field `_key`; the last of a repeated
    /// field counts.
    void field(bool isText, const QString& text, bool isNumber, qint64 number) {
        if (_key == "v") {
            _item.vIsText = isText;
            _item.v = text;
        } else if (_key == "f") {
            _item.fIsText = isText;
            _item.f = text;
        } else if (_key == "b") {
            _item.hasB = true;
            _item.bIsNumber = isNumber;
            _item.b = number;
        }
    }

    std::vector<Frame> _frames;
    std::string _key;
    ImageIndexItem _item;
};

/// Appends text as a JSON string: quotes, backslashes and control characters
/// escaped, everything else (non-ASCII too) as it is.
void appendIndexJsonString(QString& out, const QString& text) {
    out += u'"';
    // Text that needs no escaping is appended in one piece.
    const bool plain =
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; });
    if (plain) {
        out += text;
    } else {
        for (const QChar c : text) {
            if (c == u'"' || c == u'\\') {
                out += u'\\';
                out += c;
            } else if (c == u'\n') {
                out += QStringLiteral("\\n");
            } else if (c == u'\r') {
                out += QStringLiteral("\\r");
            } else if (c == u'\t') {
                out += QStringLiteral("\\t");
            } else if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QChar(u'0'));
            } else {
                out += c;
            }
        }
    }
    out += u'"';
}

}  // namespace

ImageIndexContent readImageIndexJson(const QByteArray& bytes) {
    IndexHandler handler;
    if (!IndexJson::sax_parse(bytes.constBegin(), bytes.constEnd(), &handler)) throw std::runtime_error("invalid JSON");
    std::vector<ImageIndexItem>& items = handler.content.items;
    // One member per id, as a decoded object holds them: a repeated id keeps
    // the place of its first member and takes the value of its last.
    QHash<QString, std::size_t> placePlusOne;
    placePlusOne.reserve(qsizetype(items.size()));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The hash gives 0 for a new id, so places are stored plus one to tell index 0 from "not
        // seen".
        std::size_t& place = placePlusOne[items[i].productId];
        if (place != 0) {
            // For ids A, B, A, C the second A overwrites index 0, C then moves from index 3 to 2,
            // and the last slot is erased.
            items[place - 1] = std::move(items[i]);
            continue;
        }
        place = kept + 1;
        // The test avoids moving an item onto itself while no repeat has been met.
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    items.erase(items.begin() + std::ptrdiff_t(kept), items.end());
    // A member is not moved out by a plain return, so the move is spelled out to save copying the
    // list.
    return std::move(handler.content);
}

QByteArray writeImageIndexJson(const ProductImageEntries& entries, const std::optional<QSet<QString>>& known) {
    QString text;
    // A rough size guess in characters to limit reallocation; longer text still grows the string.
    text.reserve(entries.size() * 64 + (known ? known->size() * 24 : 0) + 32);
    text += QStringLiteral("{\"items\":{");
    bool first = true;
    entries.forEach([&](const QString& productId, const ProductImageEntry& entry) {
        if (!first) text += u',';
        first = false;
        appendIndexJsonString(text, productId);
        text += QStringLiteral(":{\"v\":");
        appendIndexJsonString(text, entry.v);
        text += QStringLiteral(",\"f\":");
        appendIndexJsonString(text, entry.f);
        text += QStringLiteral(",\"b\":");
        text += QString::number(entry.b);
        text += u'}';
    });
    text += u'}';
    if (known) {
        text += QStringLiteral(",\"known\":[");
        first = true;
        // A set has no fixed order, so the ids of "known" may be written in a different order from
        // run to run.
        for (const QString& productId : *known) {
            if (!first) text += u',';
            first = false;
            appendIndexJsonString(text, productId);
        }
        text += u']';
    }
    text += u'}';
    return text.toUtf8();
}

}  // namespace vyk
