#include "domain/json_quick_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vyk::json {

namespace {

/// Deeper text goes to the library, whose reader keeps its own stack.
constexpr int kDeepest = 128;
/// Up to 18 digits always fit a 64-bit whole number.
constexpr std::ptrdiff_t kLongestWhole = 18;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The length of the well-formed UTF-8 sequence at `p` (RFC 3629: no
/// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
std::ptrdiff_t utf8Length(const char* p, const char* end) {
    const std::ptrdiff_t available = end - p;
    const auto byte = [p](std::ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
    const auto within = [&](std::ptrdiff_t i, unsigned lowest, unsigned highest) {
        return i < available && byte(i) >= lowest && byte(i) <= highest;
    };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0) return within(1, 0xA0, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xED) return within(1, 0x80, 0x9F) && within(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xF0) return within(1, 0x90, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    if (lead == 0xF4) return within(1, 0x80, 0x8F) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

void appendUtf8(std::string& out, unsigned point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

/// Every step answers false to give up: the library then reads the text.
class QuickReader {
public:
    explicit QuickReader(std::string_view text)
        : _p(text.data()), _end(text.data() + text.size()), _scratch(std::size_t(kDeepest) + 1) {}

    bool document(Json& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return _p == _end;
    }

private:
    using Member = std::pair<std::string, Json>;

    const char* _p;
    const char* _end;
    std::vector<std::vector<Member>> _scratch;

    static std::size_t keyHash(const std::string& key) {
        std::size_t hash = key.size();
        for (const char c : key) hash = hash * 31 + static_cast<unsigned char>(c);
        return hash ^ (hash >> 7);
    }

    void skipSpace() {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
    }

    bool word(std::string_view expected) {
        if (_end - _p < static_cast<std::ptrdiff_t>(expected.size()) ||
            std::memcmp(_p, expected.data(), expected.size()) != 0)
            return false;
        _p += expected.size();
        return true;
    }

    bool value(Json& out, int depth) {
        if (_p == _end) return false;
        switch (*_p) {
            case '{':
                return depth < kDeepest && object(out, depth + 1);
            case '[':
                return depth < kDeepest && array(out, depth + 1);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = Json(std::move(text));
                return true;
            }
            case 't':
                if (!word("true")) return false;
                out = true;
                return true;
            case 'f':
                if (!word("false")) return false;
                out = false;
                return true;
            case 'n':
                if (!word("null")) return false;
                out = nullptr;
                return true;
            default:
                return number(out);
        }
    }

    bool object(Json& out, int depth) {
        ++_p;
        out = Json::object();
        skipSpace();
        if (_p < _end && *_p == '}') {
            ++_p;
            return true;
        }
        // Members gather in a scratch list kept per depth, so the object's own
        // list is sized once.
        std::vector<Member>& members = _scratch[static_cast<std::size_t>(depth)];
        members.clear();
        std::uint64_t seen = 0;
        while (true) {
            skipSpace();
            if (_p == _end || *_p != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (_p == _end || *_p != ':') return false;
            ++_p;
            skipSpace();
            Json item;
            if (!value(item, depth)) return false;
            // A repeated key keeps its first place and takes the last value,
            // as the library's reader leaves it. A key whose mark is new
            // cannot be a repeat.
            const std::uint64_t mark = std::uint64_t(1) << (keyHash(key) & 63);
            const auto same = (seen & mark) == 0
                                  ? members.end()
                                  : std::find_if(members.begin(), members.end(),
                                                 [&key](const Member& member) { return member.first == key; });
            seen |= mark;
            if (same != members.end())
                same->second = std::move(item);
            else
                members.emplace_back(std::move(key), std::move(item));
            skipSpace();
            if (_p == _end) return false;
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (*_p != '}') return false;
            ++_p;
            auto& object = out.get_ref<Json::object_t&>();
            object.reserve(members.size());
            for (Member& member : members)
                object.Json::object_t::Container::emplace_back(std::move(member.first), std::move(member.second));
            members.clear();
            return true;
        }
    }

    bool array(Json& out, int depth) {
        ++_p;
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        skipSpace();
        if (_p < _end && *_p == ']') {
            ++_p;
            return true;
        }
        while (true) {
            skipSpace();
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            skipSpace();
            if (_p == _end) return false;
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (*_p != ']') return false;
            ++_p;
            return true;
        }
    }

    /// At the opening quote; plain runs are copied whole.
    bool string(std::string& out) {
        ++_p;
        const char* run = _p;
        while (_p < _end) {
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                out.append(run, _p);
                ++_p;
                return true;
            }
            if (c == '\\') {
                out.append(run, _p);
                if (!escape(out)) return false;
                run = _p;
                continue;
            }
            if (c < 0x20) return false;
            if (c < 0x80) {
                ++_p;
                continue;
            }
            const std::ptrdiff_t length = utf8Length(_p, _end);
            if (length == 0) return false;
            _p += length;
        }
        return false;
    }

    /// At a backslash. Surrogate pairs are left to the library.
    bool escape(std::string& out) {
        if (_end - _p < 2) return false;
        const char kind = _p[1];
        _p += 2;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                out.push_back(kind);
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u': {
                if (_end - _p < 4) return false;
                unsigned point = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(_p[i]);
                    if (digit < 0) return false;
                    point = point * 16 + static_cast<unsigned>(digit);
                }
                if (point >= 0xD800 && point <= 0xDFFF) return false;
                _p += 4;
                appendUtf8(out, point);
                return true;
            }
            default:
                return false;
        }
    }

    /// Whole numbers only: non-negative ones unsigned, negative ones signed,
    /// as the library types them.
    bool number(Json& out) {
        const bool negative = *_p == '-';
        if (negative) ++_p;
        const char* digits = _p;
        if (_p == _end || !isDigit(*_p)) return false;
        if (*_p == '0') {
            ++_p;
        } else {
            while (_p < _end && isDigit(*_p)) ++_p;
        }
        if (_p < _end && (*_p == '.' || *_p == 'e' || *_p == 'E')) return false;
        if (_p - digits > kLongestWhole) return false;
        std::int64_t whole = 0;
        for (const char* d = digits; d < _p; ++d) whole = whole * 10 + (*d - '0');
        if (negative)
            out = Json(static_cast<std::int64_t>(-whole));
        else
            out = Json(static_cast<std::uint64_t>(whole));
        return true;
    }
};

}  // namespace

std::optional<Json> quickRead(std::string_view text) {
    Json value;
    if (!QuickReader(text).document(value)) return std::nullopt;
    return value;
}

bool sameTreeInOrder(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        const Json::object_t::Container& left = a.get_ref<const Json::object_t&>();
        const Json::object_t::Container& right = b.get_ref<const Json::object_t&>();
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i].first != right[i].first || !sameTreeInOrder(left[i].second, right[i].second)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTreeInOrder(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace vyk::json
