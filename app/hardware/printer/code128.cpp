/*
 * Turns text into rows of bar and space modules for a Code 128 barcode. modules() first rejects
 * text it cannot encode, then builds a list of symbol values, switching between code sets B and C
 * as it meets digit runs, adds the check and stop symbols, and expands each value through the
 * width table. fallbackPatternUnits() does not use that path and derives its pattern directly from
 * the bits of the characters. Neither keeps state between calls.
 */
#include "hardware/printer/code128.h"

#include <array>

namespace vyk {

namespace {

// Bar and space widths of the 107 symbols, six digits each (seven for stop).
constexpr std::array<const char*, 107> kPatterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeB = 100;
constexpr int kCodeC = 99;
constexpr int kStop = 106;

// Counts ASCII digits only, because isDigit() also accepts digits of other scripts, which code set
// C cannot hold.
int digitsFrom(const QString& text, qsizetype from) {
    int count = 0;
    while (from + count < text.size() && text[from + count].isDigit() && text[from + count].unicode() < 128) ++count;
    return count;
}

}  // namespace

std::optional<std::vector<bool>> Code128::modules(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (QChar ch : text) {
        if (ch.unicode() < 32 || ch.unicode() > 126) return std::nullopt;
    }

    // Code set C pays off for four or more digits (at the start or end) or
    // six or more in the middle; the run is taken in pairs.
    std::vector<int> symbols;
    bool inC = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const int run = digitsFrom(text, i);
        // Four digits inside "AB1234C" stay in set B, while the same run at the end of "AB1234"
        // switches to set C.
        const bool atEdge = i == 0 || i + run == text.size();
        const bool useC = run >= (atEdge ? 4 : 6);
        if (useC) {
            const int pairs = run / 2;
            // An odd run starts with one digit in code set B.
            if (run % 2 == 1) {
                if (symbols.empty()) symbols.push_back(kStartB);
                if (inC) {
                    symbols.push_back(kCodeB);
                    inC = false;
                }
                // For "12345" the 1 becomes 17 here, and the whole list is 104, 17, 99, 23, 45
                // before the check symbol.
                symbols.push_back(text[i].unicode() - 32);
                ++i;
            }
            if (symbols.empty()) {
                symbols.push_back(kStartC);
            } else if (!inC) {
                symbols.push_back(kCodeC);
            }
            inC = true;
            for (int p = 0; p < pairs; ++p, i += 2) {
                symbols.push_back((text[i].unicode() - u'0') * 10 + (text[i + 1].unicode() - u'0'));
            }
            continue;
        }
        if (symbols.empty()) symbols.push_back(kStartB);
        if (inC) {
            symbols.push_back(kCodeB);
            inC = false;
        }
        symbols.push_back(text[i].unicode() - 32);
        ++i;
    }

    // The start symbol counts once and each later one is multiplied by its position: "12345" gives
    // 104 + 17 + 2×99 + 3×23 + 4×45 = 568, and 568 % 103 = 53.
    long checksum = symbols.front();
    for (std::size_t s = 1; s < symbols.size(); ++s) checksum += static_cast<long>(s) * symbols[s];
    symbols.push_back(static_cast<int>(checksum % 103));
    // Added after the checksum is taken, because the stop symbol is not part of it.
    symbols.push_back(kStop);

    std::vector<bool> result;
    for (int symbol : symbols) {
        // Each symbol opens with a bar and, having six widths, closes with a space; the seventh
        // width of the stop symbol is the final bar.
        bool bar = true;
        for (const char* width = kPatterns[symbol]; *width; ++width, bar = !bar) {
            result.insert(result.end(), *width - '0', bar);
        }
    }
    return result;
}

std::vector<bool> Code128::fallbackPatternUnits(const QString& text) {
    std::vector<bool> units{true, false, true, false, true, true, false, false};
    for (QChar ch : text) {
        const unsigned code = ch.unicode() & 0xFF;
        for (int bit = 7; bit >= 0; --bit) {
            const bool on = (code >> bit) & 1u;
            // A set bit gives bar, bar, space and a clear bit space, space, bar, so with the
            // closing space each code unit takes 25 units.
            units.insert(units.end(), {on, on, !on});
        }
        units.push_back(false);
    }
    units.insert(units.end(), {true, true, false, true, false, true});
    return units;
}

}  // namespace vyk
