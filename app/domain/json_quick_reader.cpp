/*
 * Builds a Json tree by recursive descent over a JsonCursor. document reads one value and requires
 * the text to end there; value picks the reader by the next character, and object and array call
 * it again for their contents. A false answer from any step passes straight up, and quickRead then
 * drops the half-built tree. The member lists and the escape buffer are shared by the whole read,
 * so the code relies on each depth having its own list and on strings being copied out at once.
 */
#include "domain/json_quick_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/json_cursor.h"

namespace vyk::json {

namespace {

/// Deeper text goes to the library, whose reader keeps its own stack.
constexpr int kDeepest = 128;

/// Every step answers false to give up: the library then reads the text.
class QuickReader {
public:
    // The outermost container has depth 1 and the deepest kDeepest, hence one slot more. The list
    // is never resized, so references to its slots hold during recursion.
    explicit QuickReader(std::string_view text) : _cursor(text), _scratch(std::size_t(kDeepest) + 1) {}

    bool document(Json& out) { return value(out, 0) && _cursor.atEnd(); }

private:
    using Member = std::pair<std::string, Json>;

    JsonCursor _cursor;
    std::vector<std::vector<Member>> _scratch;
    std::string _escaped;

    // Only picks a mark among 64 bits, so clashes are harmless. For "a" it is 1 * 31 + 97 = 128,
    // then 128 ^ 1 = 129, which gives bit 1; "b" gives bit 0.
    static std::size_t keyHash(const std::string& key) {
        std::size_t hash = key.size();
        for (const char c : key) hash = hash * 31 + static_cast<unsigned char>(c);
        return hash ^ (hash >> 7);
    }

    bool string(std::string& out) {
        std::string_view text;
        if (!_cursor.string(text, _escaped)) return false;
        // Copied because the view may point into _escaped, which the next escaped string
        // overwrites.
        out.assign(text);
        return true;
    }

    bool value(Json& out, int depth) {
        // At the end of the text peek gives 0, which falls to number and fails there, so empty
        // text gives up.
        switch (_cursor.peek()) {
            case '{':
                // Arrays and objects count toward the same depth limit.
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
                if (!_cursor.word("true")) return false;
                out = true;
                return true;
            case 'f':
                if (!_cursor.word("false")) return false;
                out = false;
                return true;
            case 'n':
                if (!_cursor.word("null")) return false;
                out = nullptr;
                return true;
            default:
                return number(out);
        }
    }

    bool object(Json& out, int depth) {
        _cursor.take('{');
        out = Json::object();
        if (_cursor.take('}')) return true;
        // Members gather in a scratch list kept per depth, so the object's own
        // list is sized once.
        std::vector<Member>& members = _scratch[static_cast<std::size_t>(depth)];
        // Siblings at the same depth reuse this list one after another, never at the same time,
        // because nested objects use deeper slots.
        members.clear();
        std::uint64_t seen = 0;
        while (true) {
            std::string key;
            // After a comma this needs another key, so a trailing comma as in {"a":1,} gives up.
            if (!string(key) || !_cursor.take(':')) return false;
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
            // With {"a":1,"b":2,"a":3} the second "a" finds its bit set, the search finds the
            // first, and the result is a = 3, b = 2.
            if (same != members.end())
                same->second = std::move(item);
            else
                members.emplace_back(std::move(key), std::move(item));
            if (_cursor.take(',')) continue;
            if (!_cursor.take('}')) return false;
            // Appends through the underlying vector, without a key search; repeats have already
            // been merged above.
            auto& object = out.get_ref<Json::object_t&>();
            object.reserve(members.size());
            for (Member& member : members)
                object.Json::object_t::Container::emplace_back(std::move(member.first), std::move(member.second));
            members.clear();
            return true;
        }
    }

    bool array(Json& out, int depth) {
        _cursor.take('[');
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        if (_cursor.take(']')) return true;
        while (true) {
            // The element is read in place. The reference stays good because items does not grow
            // until that value is finished.
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            if (_cursor.take(',')) continue;
            return _cursor.take(']');
        }
    }

    /// Whole numbers only: non-negative ones unsigned, negative ones signed,
    /// as the library types them.
    bool number(Json& out) {
        std::int64_t whole = 0;
        bool negative = false;
        if (!_cursor.whole(whole, negative)) return false;
        // "-0" becomes a signed 0 and "0" an unsigned one, which is why the cursor reports the
        // sign separately.
        if (negative)
            out = Json(whole);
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
    // Signed, unsigned and floating numbers are separate types, so this is what tells 1 from 1u.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // Seen as plain vectors, the members can be compared by position, so {"a":1,"b":2} and
        // {"b":2,"a":1} differ.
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
    // Only scalars of one type arrive here, so == does no conversion between number kinds.
    return a == b;
}

}  // namespace vyk::json
