/*
 * Formats amounts, counts and quantities with Vietnamese or English separators and reads typed
 * amounts back. One process-wide flag, set by applyNumberFormat, picks the separators and is read
 * during each call, so a change affects later output but not text already made. plainAmount and
 * parseRawAmount ignore the flag.
 */
#include "core/money_format.h"

#include <atomic>
#include <string>

namespace vyk {
namespace {

// The money locale. Set on the UI thread when the store parameters load; read
// from any thread that draws a receipt.
std::atomic<bool> gVietnamese{true};

bool vietnamese() {
    // Relaxed order is enough because the flag stands alone and publishes no other data.
    return gVietnamese.load(std::memory_order_relaxed);
}
char groupChar() {
    return vietnamese() ? '.' : ',';
}
char decimalChar() {
    return vietnamese() ? ',' : '.';
}

/// Appends the digits of `integer` ("-1234567" or "1234567") with a group
/// separator every three digits.
void appendGrouped(std::string& out, std::string_view integer, char group) {
    if (!integer.empty() && integer.front() == '-') {
        out += '-';
        integer.remove_prefix(1);
    }
    // Counted after the sign is removed, or "-123456" would get a separator right behind the
    // minus. For "1234567" n is 7, so separators go in before i = 1 and i = 4: "1.234.567".
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += group;
        out += integer[i];
    }
}

}  // namespace

void applyNumberFormat(const QString& code) {
    const QString normalised = code.trimmed().toLower();
    // An empty code counts as Vietnamese, as does "vi" in either case; other codes select the
    // English separators.
    gVietnamese.store(normalised.isEmpty() || normalised == QLatin1String("vi"), std::memory_order_relaxed);
}

QString moneyLocale() {
    return vietnamese() ? QStringLiteral("vi_VN") : QStringLiteral("en_US");
}

QChar decimalSeparator() {
    return QLatin1Char(decimalChar());
}

QChar groupSeparator() {
    return QLatin1Char(groupChar());
}

QString fmtMoney(const Decimal& amount) {
    const char group = groupChar();
    std::string out;
    out.reserve(24);
    // Whole amounts print without decimals, others with two: in Vietnamese 1500 gives "1.500" and
    // 1500.5 gives "1.500,50".
    if (amount.isInteger()) {
        appendGrouped(out, amount.toStdString(), group);
        return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
    }
    const std::string plain = amount.round(2).toStdString();
    const std::size_t point = plain.find('.');
    std::string_view whole(plain);
    std::string_view fraction;
    if (point != std::string::npos) {
        whole = std::string_view(plain).substr(0, point);
        fraction = std::string_view(plain).substr(point + 1);
    }
    // A negative amount that rounds to zero prints as "0,00", like any zero.
    if (whole == "-0" && fraction.find_first_not_of('0') == std::string_view::npos) whole = "0";
    appendGrouped(out, whole, group);
    // Derived from the group character read at the start, not from the flag again, so a change on
    // another thread cannot make both separators the same.
    out += group == '.' ? ',' : '.';
    out += fraction;
    // Relies on round(2) leaving at most two decimals; a longer fraction would make the unsigned
    // subtraction wrap.
    out.append(2 - fraction.size(), '0');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString fmtInt(std::int64_t value) {
    std::string out;
    appendGrouped(out, std::to_string(value), groupChar());
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// Swaps only the decimal mark and adds no grouping: 1234.5 gives "1234,5" in Vietnamese.
QString fmtQty(const Decimal& quantity) {
    QString text = quantity.toString();
    if (vietnamese()) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0) text[point] = QLatin1Char(',');
    }
    return text;
}

QString plainAmount(const Decimal& amount) {
    return amount.toString();
}

std::optional<Decimal> tryParseMoney(const QString& text) {
    // Only digits, "-" and the decimal separator survive: the group separator
    // is the other of "," and ".", and everything else is noise.
    const char point = decimalChar();
    std::string kept;
    kept.reserve(static_cast<std::size_t>(text.size()));
    int points = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= u'0' && c <= u'9') {
            kept += static_cast<char>(c);
        } else if (c == u'-') {
            kept += '-';
        } else if (c == char16_t(point)) {
            kept += point;
            ++points;
        }
    }
    // A single separator is the decimal mark, but several can only be grouping, so they are
    // dropped. In Vietnamese "1.234,5" reads as 1234.5 and "1,234,567" as 1234567.
    if (points <= 1) {
        for (char& c : kept)
            if (c == point) c = '.';
    } else {
        std::erase(kept, point);
    }
    return Decimal::tryParse(std::string_view(kept));
}

// Unreadable text becomes zero here; callers that must tell it from a typed zero need
// tryParseMoney.
Decimal parseMoney(const QString& text) {
    return tryParseMoney(text).value_or(Decimal());
}

Decimal parseRawAmount(const QString& text) {
    QString raw = text;
    // Lets a half-typed "12." read as 12. The decimal mark is "." in both locales here.
    if (raw.endsWith(QLatin1Char('.'))) raw.chop(1);
    if (raw.isEmpty()) return Decimal();
    return Decimal::tryParse(raw).value_or(Decimal());
}

}  // namespace vyk
