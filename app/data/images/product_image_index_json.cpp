#include "data/images/product_image_index_json.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace vyk {
namespace {

using IndexJson = nlohmann::json;

QString textOf(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
    bool number_float(number_float_t value, const string_t&) override {
        return scalar(Scalar{.text = textOf(IndexJson(value).dump()),
                             .isNumber = true,
                             .number = static_cast<qint64>(std::trunc(value))});
    }
    bool string(string_t& value) override { return scalar(Scalar{.text = textOf(value), .isString = true}); }
    bool binary(binary_t&) override { return scalar(Scalar{}); }

    bool start_object(std::size_t) override {
        if (_frames.empty()) {
            content.isObject = true;
            _frames.push_back(Frame::top);
        } else if (_frames.back() == Frame::top && _key == "items") {
            _frames.push_back(Frame::items);
        } else if (_frames.back() == Frame::items) {
            _item = itemNamed(_key, true);
            _frames.push_back(Frame::item);
        } else {
            containerValue();
            _frames.push_back(Frame::other);
        }
        return true;
    }
    bool key(string_t& value) override {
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
        if (!_frames.empty() && _frames.back() == Frame::top && _key == "known") {
            content.known.emplace();
            _frames.push_back(Frame::known);
            return true;
        }
        if (!_frames.empty()) containerValue();
        _frames.push_back(Frame::other);
        return true;
    }
    bool end_array() override {
        _frames.pop_back();
        return true;
    }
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
        if (_frames.empty()) return true;
        switch (_frames.back()) {
            case Frame::items:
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

}  // namespace

ImageIndexContent readImageIndexJson(const QByteArray& bytes) {
    IndexHandler handler;
    if (!IndexJson::sax_parse(bytes.constBegin(), bytes.constEnd(), &handler)) throw std::runtime_error("invalid JSON");
    std::vector<ImageIndexItem>& items = handler.content.items;
    // Product id order, and one member per id: the last one written.
    const auto byId = [](const ImageIndexItem& a, const ImageIndexItem& b) { return a.productId < b.productId; };
    // Indexes written here are in id order already.
    if (!std::is_sorted(items.begin(), items.end(), byId)) std::stable_sort(items.begin(), items.end(), byId);
    std::vector<ImageIndexItem> unique;
    unique.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i + 1 < items.size() && items[i + 1].productId == items[i].productId) continue;
        unique.push_back(std::move(items[i]));
    }
    items = std::move(unique);
    return std::move(handler.content);
}

}  // namespace vyk
