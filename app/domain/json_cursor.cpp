/*
 * Steps through JSON text in place, taking one token per call and checking UTF-8 as it goes. Each
 * step skips white space, tests what stands at the cursor and moves past it on success. After a
 * false answer the cursor may already have moved, so a caller must give up or restore a saved
 * position. Strings are handed out as views where possible, and only escaped text is copied.
 */
#include "domain/json_cursor.h"

#include <cstring>

namespace vyk::json {

namespace {

/// Up to 18 digits always fit a 64-bit whole number.
constexpr std::ptrdiff_t kLongestWhole = 18;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes both letter cases; -1 marks a character that is no hex digit.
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
    // The length test comes first, so a sequence cut off by the end of the text fails without a
    // read past it.
    const auto within = [&](std::ptrdiff_t i, unsigned lowest, unsigned highest) {
        return i < available && byte(i) >= lowest && byte(i) <= highest;
    };
    const unsigned lead = byte(0);
    // Leads C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so
    // they all fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 0;
    // The second byte starts at A0 because E0 9F BF would spell U+07FF, which fits in two bytes.
    if (lead == 0xE0) return within(1, 0xA0, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
    // The second byte stops at 9F because ED A0 80 would be U+D800, the first surrogate.
    if (lead == 0xED) return within(1, 0x80, 0x9F) && within(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xF0) return within(1, 0x90, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (lead == 0xF4) return within(1, 0x80, 0x8F) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// Handles points up to U+FFFF, which is all that four hex digits can give, so there is no
// four-byte form. U+20AC becomes E2 82 AC. Surrogates must be refused beforehand, as escape does.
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

}  // namespace

bool isWellFormedUtf8(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        const std::ptrdiff_t length = utf8Length(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

// What follows the word is not looked at: "truex" leaves the cursor at x, for the caller's next
// step to refuse.
bool JsonCursor::word(std::string_view word) {
    skipSpace();
    if (_end - _p < static_cast<std::ptrdiff_t>(word.size()) || std::memcmp(_p, word.data(), word.size()) != 0)
        return false;
    _p += word.size();
    return true;
}

bool JsonCursor::key(std::string_view name) {
    skipSpace();
    const auto length = static_cast<std::ptrdiff_t>(name.size());
    // The length test covers the name and both quotes, so the comparisons after it stay inside the
    // text.
    if (_end - _p < length + 2 || _p[0] != '"' || std::memcmp(_p + 1, name.data(), name.size()) != 0 ||
        _p[length + 1] != '"')
        return false;
    _p += length + 2;
    return take(':');
}

// For a\nb written with an escape, "a" goes to scratch, escape adds the line feed, and the closing
// quote adds the run "b". Without escapes scratch is left untouched.
bool JsonCursor::string(std::string_view& out, std::string& scratch) {
    skipSpace();
    if (_p == _end || *_p != '"') return false;
    ++_p;
    // Plain runs are taken whole; the first escape moves the text to scratch.
    const char* run = _p;
    bool escaped = false;
    while (_p < _end) {
        const auto c = static_cast<unsigned char>(*_p);
        if (c == '"') {
            if (escaped) {
                scratch.append(run, _p);
                out = scratch;
            } else {
                out = std::string_view(run, static_cast<std::size_t>(_p - run));
            }
            ++_p;
            return true;
        }
        if (c == '\\') {
            // Cleared at the first escape only; later escapes in the same string must keep what is
            // already gathered.
            if (!escaped) scratch.clear();
            escaped = true;
            scratch.append(run, _p);
            if (!escape(scratch)) return false;
            // The next run starts after the escape, so its raw characters are not copied too.
            run = _p;
            continue;
        }
        // JSON does not allow raw control characters inside strings.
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
bool JsonCursor::escape(std::string& out) {
    // A backslash as the last character has no kind to read.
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
            // A surrogate is half of a pair and has no UTF-8 form of its own.
            if (point >= 0xD800 && point <= 0xDFFF) return false;
            _p += 4;
            appendUtf8(out, point);
            return true;
        }
        default:
            return false;
    }
}

bool JsonCursor::whole(std::int64_t& out, bool& negative) {
    skipSpace();
    if (_p == _end) return false;
    negative = *_p == '-';
    if (negative) ++_p;
    const char* digits = _p;
    if (_p == _end || !isDigit(*_p)) return false;
    // A leading zero ends the number, so "012" yields 0 and leaves "12" for the caller's next step
    // to refuse.
    if (*_p == '0') {
        ++_p;
    } else {
        while (_p < _end && isDigit(*_p)) ++_p;
    }
    // Without this test "1.5" would be taken as 1.
    if (_p < _end && (*_p == '.' || *_p == 'e' || *_p == 'E')) return false;
    // Checked before the sum, so the loop below cannot overflow: 18 nines are below 2^63.
    if (_p - digits > kLongestWhole) return false;
    std::int64_t value = 0;
    for (const char* d = digits; d < _p; ++d) value = value * 10 + (*d - '0');
    out = negative ? -value : value;
    return true;
}

}  // namespace vyk::json
