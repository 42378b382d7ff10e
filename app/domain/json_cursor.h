#pragma once

// A cursor over JSON text, for the quick readers of the text this system
// writes itself. It takes the plain forms only: strings of well-formed UTF-8
// with the short escapes and \u escapes outside the surrogates, whole numbers
// of up to 18 digits, true, false, null. A step answers false when the text
// is not what it expects or not in one of those forms; the reader then gives
// up and leaves the text to the JSON library, so every answer stays the
// library's.
#include <cstdint>
#include <string>
#include <string_view>

namespace vyk::json {

/// Whether `text` is well-formed UTF-8 (RFC 3629: no overlong forms, no
/// surrogates, nothing past U+10FFFF), as the JSON library requires it.
bool isWellFormedUtf8(std::string_view text);

class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) {}

    /// Skips white space; whether the text is used up.
    bool atEnd() {
        skipSpace();
        return _p == _end;
    }
    /// Skips white space; the next character, or 0 at the end.
    char peek() {
        skipSpace();
        return _p == _end ? '\0' : *_p;
    }
    /// Skips white space and takes `c`.
    bool take(char c) {
        skipSpace();
        if (_p == _end || *_p != c) return false;
        ++_p;
        return true;
    }
    /// Skips white space and takes `word` (true, false, null).
    bool word(std::string_view word);
    /// Skips white space and takes a key written as plain `"name"` followed
    /// by its colon. A key spelt with escapes does not match.
    bool key(std::string_view name);
    /// Skips white space and takes a string. Its text is in `out`: a view of
    /// the cursor's own text when nothing in it is escaped, else of `scratch`
    /// (so only as long as both live unchanged).
    bool string(std::string_view& out, std::string& scratch);
    /// Skips white space and takes a whole number (no fraction, no exponent,
    /// up to 18 digits, which always fit). `negative` tells "-0" from "0".
    bool whole(std::int64_t& out, bool& negative);

    /// Where the cursor stands, to come back to after a look ahead.
    const char* position() const { return _p; }
    void restore(const char* position) { _p = position; }

private:
    const char* _p;
    const char* _end;

    void skipSpace() {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
    }
    bool escape(std::string& out);
};

}  // namespace vyk::json
