#include "domain/decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <QString>

namespace vyk {

namespace {

mpz_class pow10(unsigned long exponent) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

// Removes every factor `p` from `value` and returns how many there were.
unsigned long stripFactor(mpz_class& value, unsigned long p) {
    unsigned long count = 0;
    while (mpz_divisible_ui_p(value.get_mpz_t(), p)) {
        mpz_divexact_ui(value.get_mpz_t(), value.get_mpz_t(), p);
        ++count;
    }
    return count;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Decimal::Decimal(mpz_class unscaled, int scale) : _unscaled(std::move(unscaled)), _scale(scale) {
    normalise();
}

void Decimal::normalise() {
    if (_unscaled == 0) {
        _scale = 0;
        return;
    }
    if (_scale < 0) {
        _unscaled *= pow10(static_cast<unsigned long>(-_scale));
        _scale = 0;
    }
    while (_scale > 0 && mpz_divisible_ui_p(_unscaled.get_mpz_t(), 10)) {
        mpz_divexact_ui(_unscaled.get_mpz_t(), _unscaled.get_mpz_t(), 10);
        --_scale;
    }
}

mpz_class Decimal::unscaledAt(int scale) const {
    if (scale == _scale) return _unscaled;
    return _unscaled * pow10(static_cast<unsigned long>(scale - _scale));
}

Decimal Decimal::fromInt64(std::int64_t value) {
    if constexpr (sizeof(long) == sizeof(std::int64_t)) {
        return Decimal(mpz_class(static_cast<long>(value)), 0);
    } else {
        // long is 32 bits (Windows): go through text.
        return Decimal(mpz_class(std::to_string(value)), 0);
    }
}

Decimal Decimal::parse(std::string_view text) {
    if (auto value = tryParse(text)) return *value;
    throw DecimalParseError("not a decimal number: " + std::string(text.substr(0, 64)));
}

Decimal Decimal::parse(const QString& text) {
    return parse(text.toStdString());
}

std::optional<Decimal> Decimal::tryParse(const QString& text) {
    return tryParse(text.toStdString());
}

std::optional<Decimal> Decimal::tryParse(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    digits.reserve(n);
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    while (i < n && isDigit(text[i])) {
        digits.push_back(text[i++]);
        ++intDigits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            digits.push_back(text[i++]);
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) return std::nullopt;

    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        while (i < n && isDigit(text[i])) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > kMaxExponent) return std::nullopt;  // refuse, never allocate 10^huge
            ++i;
        }
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    mpz_class unscaled;
    if (unscaled.set_str(digits, 10) != 0) return std::nullopt;
    if (negative) unscaled = -unscaled;
    return Decimal(std::move(unscaled), static_cast<int>(fracDigits) - static_cast<int>(exponent));
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return std::nullopt;
    // Shortest round-trip form may use an exponent far beyond parse's bound
    // (1e-300): build it directly instead.
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto ePos = text.find_first_of("eE");
    if (ePos == std::string_view::npos) return tryParse(text);
    auto mantissa = tryParse(text.substr(0, ePos));
    int exponent = 0;
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    if (!mantissa) return std::nullopt;
    return Decimal(mantissa->_unscaled, mantissa->_scale - exponent);
}

Decimal Decimal::operator+(const Decimal& other) const {
    if (_scale == other._scale) return Decimal(_unscaled + other._unscaled, _scale);
    if (_scale < other._scale) return Decimal(unscaledAt(other._scale) + other._unscaled, other._scale);
    return Decimal(_unscaled + other.unscaledAt(_scale), _scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
    if (_scale == other._scale) return Decimal(_unscaled - other._unscaled, _scale);
    if (_scale < other._scale) return Decimal(unscaledAt(other._scale) - other._unscaled, other._scale);
    return Decimal(_unscaled - other.unscaledAt(_scale), _scale);
}

Decimal Decimal::operator*(const Decimal& other) const {
    return Decimal(_unscaled * other._unscaled, _scale + other._scale);
}

Decimal Decimal::operator/(const Decimal& other) const {
    if (other.isZero()) throw DecimalDivisionByZero();
    if (isZero()) return Decimal();
    // a/b = (ua × 10^sb) / (ub × 10^sa) as a reduced fraction num/den.
    mpz_class num = _unscaled * pow10(static_cast<unsigned long>(other._scale));
    mpz_class den = other._unscaled * pow10(static_cast<unsigned long>(_scale));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    num /= g;
    den /= g;

    // The quotient terminates exactly when the denominator has no prime
    // factors other than 2 and 5; then max(twos, fives) places suffice.
    mpz_class rest = den;
    const unsigned long twos = stripFactor(rest, 2);
    const unsigned long fives = stripFactor(rest, 5);
    if (rest == 1) {
        const unsigned long places = std::max(twos, fives);
        mpz_class q = num * pow10(places);
        mpz_divexact(q.get_mpz_t(), q.get_mpz_t(), den.get_mpz_t());
        return Decimal(std::move(q), static_cast<int>(places));
    }
    mpz_class scaled = num * pow10(kDivisionPlaces);
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), scaled.get_mpz_t(), den.get_mpz_t());
    return Decimal(std::move(q), kDivisionPlaces);
}

Decimal Decimal::operator-() const {
    return Decimal(-_unscaled, _scale);
}

bool Decimal::operator==(const Decimal& other) const {
    return _scale == other._scale && _unscaled == other._unscaled;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    // Signs decide most comparisons without touching the digits.
    const int signs = sign() - other.sign();
    if (signs != 0) return signs < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    int c = 0;
    if (_scale == other._scale)
        c = cmp(_unscaled, other._unscaled);
    else if (_scale < other._scale)
        c = cmp(unscaledAt(other._scale), other._unscaled);
    else
        c = cmp(_unscaled, other.unscaledAt(_scale));
    if (c < 0) return std::strong_ordering::less;
    if (c > 0) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

Decimal Decimal::roundTo(int places, Direction direction) const {
    if (places >= _scale) return *this;
    // Divide the unscaled value by 10^(scale - places), rounding as asked.
    const mpz_class divisor = pow10(static_cast<unsigned long>(_scale - places));
    mpz_class q;
    switch (direction) {
        case Direction::Floor:
            mpz_fdiv_q(q.get_mpz_t(), _unscaled.get_mpz_t(), divisor.get_mpz_t());
            break;
        case Direction::Ceil:
            mpz_cdiv_q(q.get_mpz_t(), _unscaled.get_mpz_t(), divisor.get_mpz_t());
            break;
        case Direction::Truncate:
            mpz_tdiv_q(q.get_mpz_t(), _unscaled.get_mpz_t(), divisor.get_mpz_t());
            break;
        case Direction::HalfAwayFromZero: {
            mpz_class r;
            mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), _unscaled.get_mpz_t(), divisor.get_mpz_t());
            mpz_class twice = mpz_class(::abs(r)) * 2;
            if (twice >= divisor) q += sgn(_unscaled);
            break;
        }
    }
    return Decimal(std::move(q), places);
}

Decimal Decimal::floor(int places) const {
    return roundTo(places, Direction::Floor);
}
Decimal Decimal::ceil(int places) const {
    return roundTo(places, Direction::Ceil);
}
Decimal Decimal::truncate(int places) const {
    return roundTo(places, Direction::Truncate);
}
Decimal Decimal::round(int places) const {
    return roundTo(places, Direction::HalfAwayFromZero);
}

Decimal Decimal::abs() const {
    return Decimal(mpz_class(::abs(_unscaled)), _scale);
}

std::int64_t Decimal::toInt64() const {
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), _unscaled.get_mpz_t(), pow10(static_cast<unsigned long>(_scale)).get_mpz_t());
    static const mpz_class maxValue(std::to_string(std::numeric_limits<std::int64_t>::max()));
    static const mpz_class minValue(std::to_string(std::numeric_limits<std::int64_t>::min()));
    if (whole > maxValue) return std::numeric_limits<std::int64_t>::max();
    if (whole < minValue) return std::numeric_limits<std::int64_t>::min();
    return std::stoll(whole.get_str());
}

double Decimal::toDouble() const {
    return std::stod(toStdString());
}

std::string Decimal::toStdString() const {
    std::string digits = mpz_class(::abs(_unscaled)).get_str();
    std::string result;
    if (_unscaled < 0) result.push_back('-');
    if (_scale == 0) return result + digits;
    const auto scale = static_cast<std::size_t>(_scale);
    if (digits.size() <= scale) {
        result += "0.";
        result.append(scale - digits.size(), '0');
        result += digits;
    } else {
        result.append(digits, 0, digits.size() - scale);
        result.push_back('.');
        result.append(digits, digits.size() - scale, std::string::npos);
    }
    return result;
}

QString Decimal::toString() const {
    return QString::fromStdString(toStdString());
}

}  // namespace vyk
