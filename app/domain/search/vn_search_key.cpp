/*
 * Folds text into forms that a search can compare. The search key and the ASCII form share one
 * flat table, built from the letter groups on first use and only read afterwards. The phone key
 * needs no table: it strips separators, rejects what is not a number, then cuts the prefix and
 * leading zeros.
 */
#include "domain/search/vn_search_key.h"

#include <array>

namespace vyk {

namespace {

/// Vietnamese letters and their base letter. Every lower-case letter here and
/// its upper-case form map to the base.
constexpr struct {
    const char16_t* letters;
    char16_t base;
} kFoldGroups[] = {
    {u"àáảãạăằắẳẵặâầấẩẫậ", u'a'}, {u"èéẻẽẹêềếểễệ", u'e'}, {u"ìíỉĩị", u'i'}, {u"òóỏõọôồốổỗộơờớởỡợ", u'o'},
    {u"ùúủũụưừứửữự", u'u'},       {u"ỳýỷỹỵ", u'y'},       {u"đ", u'd'},
};

/// Every Vietnamese letter lies below U+1F00, so a flat table covers them.
constexpr char16_t kTableSize = 0x1F00;

class FoldTable {
public:
    FoldTable() {
        _base.fill(0);
        for (const auto& group : kFoldGroups) {
            for (const char16_t* letter = group.letters; *letter; ++letter) {
                // This write has no bounds check, so a letter added to kFoldGroups must lie below
                // kTableSize.
                _base[*letter] = group.base;
                const char16_t upper = QChar(*letter).toUpper().unicode();
                if (upper < kTableSize) _base[upper] = group.base;
            }
        }
    }

    /// The base letter of `c`, or 0 when `c` is not a Vietnamese letter.
    char16_t baseOf(char16_t c) const { return c < kTableSize ? _base[c] : 0; }

private:
    std::array<char16_t, kTableSize> _base;
};

const FoldTable& foldTable() {
    static const FoldTable table;
    return table;
}

bool isCombiningMark(char16_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

/// Plain ASCII letters fold to lower case without any table.
bool isAsciiOnly(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

QString vnSearchKey(const QString& text) {
    if (isAsciiOnly(text)) return text.toLower();
    const FoldTable& table = foldTable();
    QString lower = text.toLower();
    char16_t* out = reinterpret_cast<char16_t*>(lower.data());
    const char16_t* end = out + lower.size();
    // Compacts in place: each unit read writes at most one, so write never passes read. For "a",
    // U+0301, "b" the mark is skipped, "b" moves to index 1 and the text is cut to 2.
    char16_t* write = out;
    for (const char16_t* read = out; read != end; ++read) {
        const char16_t c = *read;
        if (isCombiningMark(c)) continue;
        const char16_t base = table.baseOf(c);
        *write++ = base ? base : c;
    }
    lower.truncate(write - out);
    return lower;
}

QString vnAscii(const QString& text) {
    const FoldTable& table = foldTable();
    QString result = text;
    // The non-const data() detaches result, so the caller's text, which shares its buffer until
    // then, stays unchanged.
    char16_t* data = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c(data[i]);
        const char16_t base = table.baseOf(c.toLower().unicode());
        if (!base) continue;
        // The table holds lower-case bases only, so the case is put back here: "Đ" equals its own
        // upper case and gives "D", "đ" gives "d".
        data[i] = c == c.toUpper() ? QChar(base).toUpper().unicode() : base;
    }
    return result;
}

QString vnPhoneKey(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace() && c != u'.' && c != u'-' && c != u'(' && c != u')') cleaned.append(c);
    if (cleaned.isEmpty()) return {};
    for (qsizetype i = 0; i < cleaned.size(); ++i) {
        const QChar c = cleaned.at(i);
        if (!((c >= u'0' && c <= u'9') || (i == 0 && c == u'+'))) return {};
    }
    if (cleaned == u"+") return {};
    QStringView digits(cleaned);
    // The order matters: testing "+" before "+84" would leave the 84 in place. Without a plus,
    // "84987654321" (11 characters) loses its 84, while "8412345678" (10) keeps it.
    if (digits.startsWith(u"+84"))
        digits = digits.mid(3);
    else if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    else if (digits.startsWith(u"84") && cleaned.size() == 11)
        digits = digits.mid(2);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0') ++zeros;
    // The view points into the local cleaned, so the result has to be a copy. A number made only
    // of zeros gives "".
    return digits.mid(zeros).toString();
}

}  // namespace vyk
