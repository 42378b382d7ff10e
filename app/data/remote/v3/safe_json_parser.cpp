/*
 * Decodes a JSON text by recursive descent over a pair of pointers, building the Json tree in the
 * caller's variable as it goes. One value parser looks at the first character and hands over to
 * the object, array, string, literal or number routine, and objects and arrays call it again for
 * their contents. While reading a key, the string routine also judges its spelling, and that
 * verdict travels through the value parser to the number routine, which may then keep the digits
 * as text. A false from any routine is passed straight up and ends the whole parse.
 */
#include "data/remote/v3/safe_json_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/json.h"

namespace vyk::v3 {

namespace {

// Good for one document. A routine that returns true leaves _p just past what it read; one that
// returns false may leave _p, _depth and the output half changed, so nothing may go on using them
// after a failure. The text is borrowed, so it must outlive the parser.
class Parser {
public:
    Parser(const char* begin, const char* end) : _p(begin), _end(end) {}

    bool parseDocument(Json& out) {
        // The casts matter where char is signed: there the byte 0xEF would compare as a negative
        // number and the mark would not be recognised.
        if (_end - _p >= 3 && static_cast<unsigned char>(_p[0]) == 0xEF && static_cast<unsigned char>(_p[1]) == 0xBB &&
            static_cast<unsigned char>(_p[2]) == 0xBF)
            _p += 3;
        if (!parseValue(out, false)) return false;
        skipSpace();
        // Only whitespace may follow the value, so "{} x" is refused.
        return _p == _end;
    }

private:
    void skipSpace() {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
    }

    // The length is tested before the compare so that it cannot read past _end. What follows the
    // word is not looked at: "truex" passes here and is refused by the caller, which expects a
    // separator, a closing bracket or the end.
    bool literal(const char* word, std::size_t length) {
        if (static_cast<std::size_t>(_end - _p) < length || std::char_traits<char>::compare(_p, word, length) != 0)
            return false;
        _p += length;
        return true;
    }

    // idKey concerns only a number standing directly under the key. Array elements are parsed with
    // false, so a list of large integers under an id key stays numeric.
    bool parseValue(Json& out, bool idKey) {
        skipSpace();
        if (_p >= _end) return false;
        switch (*_p) {
            case '{':
                return parseObject(out);
            case '[':
                return parseArray(out);
            case '"': {
                std::string text;
                bool plain = false;
                if (!parseString(text, plain)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                if (!literal("true", 4)) return false;
                out = true;
                return true;
            case 'f':
                if (!literal("false", 5)) return false;
                out = false;
                return true;
            case 'n':
                if (!literal("null", 4)) return false;
                out = nullptr;
                return true;
            // Any other character lands here, including a stray "]" or "}", and is refused there
            // unless it starts a number.
            default:
                return parseNumber(out, idKey);
        }
    }

    bool parseObject(Json& out) {
        // Counts open containers to bound the recursion: the 1000th nested level is accepted, the
        // 1001st refused. Each successful exit must decrease the count again, or sibling
        // containers would add up as if they were nested.
        if (++_depth > kMaxJsonDepth) return false;
        ++_p;  // {
        out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        skipSpace();
        if (_p < _end && *_p == '}') {
            ++_p;
            --_depth;
            return true;
        }
        for (;;) {
            skipSpace();
            // Reached again after each comma, so a trailing comma as in {"a":1,} is refused
            // because "}" is not a quote.
            if (_p >= _end || *_p != '"') return false;
            std::string key;
            bool idKey = false;
            if (!parseString(key, idKey)) return false;
            skipSpace();
            if (_p >= _end || *_p != ':') return false;
            ++_p;
            Json value;
            if (!parseValue(value, idKey)) return false;
            // As the JSON library does: a repeated key keeps its first place
            // and takes the last value.
            object[std::move(key)] = std::move(value);
            skipSpace();
            if (_p >= _end) return false;
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (*_p != '}') return false;
            ++_p;
            --_depth;
            return true;
        }
    }

    bool parseArray(Json& out) {
        if (++_depth > kMaxJsonDepth) return false;
        ++_p;  // [
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        skipSpace();
        if (_p < _end && *_p == ']') {
            ++_p;
            --_depth;
            return true;
        }
        for (;;) {
            // The element is created first and parsed in place, which avoids a move. The reference
            // from back() stays valid because nested parsing writes into that element and does not
            // grow this array. In "[1,]" the extra element meets "]" and the parse fails.
            array.emplace_back();
            if (!parseValue(array.back(), false)) return false;
            skipSpace();
            if (_p >= _end) return false;
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (*_p != ']') return false;
            ++_p;
            --_depth;
            return true;
        }
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads four hex digits, most significant first: "00e9" gives 0xE9. The cursor moves only once
    // all four have proved valid.
    bool readHex4(std::uint32_t& code) {
        if (_end - _p < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(_p[i]);
            if (digit < 0) return false;
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        _p += 4;
        return true;
    }

    // Picks the shortest UTF-8 form for the code point. For 0xE9 the two-byte branch writes 0xC0 |
    // 3 = 0xC3, then 0x80 | 0x29 = 0xA9. Surrogate halves must be combined or refused before the
    // call, as parseString does.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    /// A string token; `idKey` tells whether its raw text is letters and "_"
    /// ending in "id" or "Id" (the keys whose large integers become text).
    bool parseString(std::string& out, bool& idKey) {
        ++_p;  // opening quote
        const char* start = _p;
        bool plain = true;
        // Fast path: runs to the closing quote or the first backslash, so a string without escapes
        // is copied in one assign.
        while (_p < _end) {
            const char c = *_p;
            if (c == '"') break;
            if (c == '\\') break;
            // Raw control characters must be escaped in JSON. Without the cast, bytes of 0x80 and
            // above could look negative and be refused too.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) plain = false;
            ++_p;
        }
        if (_p >= _end) return false;
        if (*_p == '"') {
            const std::size_t length = static_cast<std::size_t>(_p - start);
            out.assign(start, length);
            // _p stands on the closing quote, so the two bytes before it are the ending; the
            // length test keeps them inside the token. "product_id" and "orderId" qualify, "id2"
            // fails through its digit and "ID" through its capital D.
            idKey = plain && length >= 2 && _p[-1] == 'd' && (_p[-2] == 'i' || _p[-2] == 'I');
            ++_p;
            return true;
        }
        // Escapes: build the text piece by piece. Such a key is never an id key.
        idKey = false;
        // Keeps what came before the first backslash. _p still points at that backslash, so the
        // loop below starts with the escape itself.
        out.assign(start, static_cast<std::size_t>(_p - start));
        while (_p < _end) {
            const char c = *_p;
            if (c == '"') {
                ++_p;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                ++_p;
                continue;
            }
            if (++_p >= _end) return false;
            // Steps past the escape letter while choosing the case, so for "u" the cursor is
            // already on the first hex digit.
            switch (*_p++) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!readHex4(code)) return false;
                    // A high surrogate must be followed at once by an escaped low one. For D83D
                    // and DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return false;
                        _p += 2;
                        if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        // A low surrogate with no high one before it is not a character and has no
                        // valid UTF-8 form.
                        return false;
                    }
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool parseNumber(Json& out, bool idKey) {
        const char* start = _p;
        if (idKey) {
            // The large-id rule works on the text: a run of 16 or more digits
            // (leading zeros too) ended by "," "}" or "]" becomes its text.
            const char* q = _p;
            // The minus sign does not count towards the 16 digits but is kept in the resulting
            // text.
            if (q < _end && *q == '-') ++q;
            const char* digits = q;
            while (q < _end && *q >= '0' && *q <= '9') ++q;
            const char* after = q;
            while (after < _end && (*after == ' ' || *after == '\n' || *after == '\r' || *after == '\t')) ++after;
            // A 16-digit number can exceed 2^53, past which a double no longer holds every
            // integer. Requiring a separator or closing bracket sends 1234567890123456.5 to the
            // ordinary path below. With 15 digits the value stays a number.
            if (q - digits >= 16 && after < _end && (*after == ',' || *after == '}' || *after == ']')) {
                out = std::string(start, static_cast<std::size_t>(q - start));
                // Stops at q, not after: the container skips the whitespace itself.
                _p = q;
                return true;
            }
        }
        const char* q = _p;
        const bool negative = q < _end && *q == '-';
        if (negative) ++q;
        if (q >= _end || *q < '0' || *q > '9') return false;
        // A leading zero stands alone: for 012 the token ends after "0", and the caller then
        // refuses the "1" it finds instead of a separator.
        if (*q == '0') {
            ++q;
        } else {
            while (q < _end && *q >= '0' && *q <= '9') ++q;
        }
        bool integral = true;
        if (q < _end && *q == '.') {
            integral = false;
            ++q;
            const char* fraction = q;
            while (q < _end && *q >= '0' && *q <= '9') ++q;
            if (q == fraction) return false;
        }
        if (q < _end && (*q == 'e' || *q == 'E')) {
            integral = false;
            ++q;
            if (q < _end && (*q == '+' || *q == '-')) ++q;
            const char* exponent = q;
            while (q < _end && *q >= '0' && *q <= '9') ++q;
            if (q == exponent) return false;
        }
        _p = q;

        if (integral) {
            // Negative numbers are read as signed and the others as unsigned, so
            // 18446744073709551615 still fits exactly and one more falls through to double. "-0"
            // becomes the integer 0, while "-0.0" keeps its sign as a double.
            if (negative) {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(start, q, value);
                if (error == std::errc() && end == q) {
                    out = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto [end, error] = std::from_chars(start, q, value);
                if (error == std::errc() && end == q) {
                    out = value;
                    return true;
                }
            }
            // Too large for 64 bits: a floating-point number, as the library reads it.
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, q, value);
        // from_chars reports the same error for too large and too small and leaves value
        // untouched, so magnitude tells them apart: 1e400 gives 400 and is refused, 1e-400 gives
        // -400 and becomes zero.
        if (error == std::errc::result_out_of_range) {
            // Underflow reads as zero, as the library reads it; overflow is refused.
            if (magnitude(std::string_view(start, static_cast<std::size_t>(q - start))) > 0) return false;
            out = negative ? -0.0 : 0.0;
            return true;
        }
        if (error != std::errc() || end != q || !std::isfinite(value)) return false;
        out = value;
        return true;
    }

    /// The power of ten of a number token's first significant digit (rough,
    /// saturating): above 0 for a number too large for a double.
    static long long magnitude(std::string_view token) {
        std::size_t i = token.empty() || token[0] != '-' ? 0 : 1;
        long long position = 0;  // power of ten of the digit at i
        long long first = 0;
        bool found = false;
        std::size_t intStart = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        const long long intDigits = static_cast<long long>(i - intStart);
        for (std::size_t k = intStart; k < i; ++k) {
            if (token[k] != '0') {
                // For "250" the first digit is at k = intStart, so the result is 3 - 1 - 0 = 2,
                // the hundreds.
                first = intDigits - 1 - static_cast<long long>(k - intStart);
                found = true;
                break;
            }
        }
        if (i < token.size() && token[i] == '.') {
            ++i;
            // Digits after the point count down from -1, so "0.004" gives -3.
            position = -1;
            for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i, --position) {
                if (!found && token[i] != '0') {
                    first = position;
                    found = true;
                }
            }
        }
        long long exponent = 0;
        if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
            ++i;
            const bool minus = i < token.size() && token[i] == '-';
            if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
            // The cap keeps a very long exponent from overflowing. parseNumber has already checked
            // the token, so only digits remain here.
            for (; i < token.size(); ++i) exponent = std::min(exponent * 10 + (token[i] - '0'), 1000000000LL);
            if (minus) exponent = -exponent;
        }
        // Nothing but zeros is reported as negative, so the caller reads it as zero whatever the
        // exponent.
        if (!found) return -1;
        return first + exponent;
    }

    const char* _p;
    // One past the last byte. No terminating null is relied on, so every read must first be
    // checked against it.
    const char* _end;
    int _depth = 0;
};

}  // namespace

std::optional<Json> parseKeepingBigIds(QByteArrayView utf8) {
    Json value;
    Parser parser(utf8.data(), utf8.data() + utf8.size());
    // A partly filled tree is dropped on failure; the caller gets a whole document or nothing.
    if (!parser.parseDocument(value)) return std::nullopt;
    return value;
}

}  // namespace vyk::v3
