#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gmpxx.h>

class QString;

namespace vyk {

/// Raised by Decimal division when the divisor is zero.
class DecimalDivisionByZero : public std::domain_error {
public:
    DecimalDivisionByZero() : std::domain_error("decimal division by zero") {}
};

/// Raised by Decimal::parse for text that is not a decimal number.
class DecimalParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Exact decimal number of unbounded precision, for money, quantities and
/// percentages. Value = unscaled × 10^-scale; kept normalised (no trailing
/// zeros in the unscaled part, scale never negative) so equal values have one
/// representation.
class Decimal {
public:
    /// Places kept when a quotient does not terminate.
    static constexpr int kDivisionPlaces = 20;
    /// Largest exponent magnitude accepted by parse; beyond it the text is refused.
    static constexpr int kMaxExponent = 64;

    Decimal() = default;
    Decimal(int value) : _unscaled(value) {}                 // NOLINT: implicit on purpose
    Decimal(long value) : _unscaled(value) {}                // NOLINT
    Decimal(long long value) : Decimal(fromInt64(value)) {}  // NOLINT

    static Decimal fromInt64(std::int64_t value);
    /// Parses "12", "-0.5", ".5", "1e3", "1.2E-4". Surrounding white space is
    /// not accepted. Throws DecimalParseError.
    static Decimal parse(std::string_view text);
    static Decimal parse(const QString& text);
    static std::optional<Decimal> tryParse(std::string_view text);
    static std::optional<Decimal> tryParse(const QString& text);
    /// The shortest decimal that reads back as the same double; NaN and
    /// infinities give nullopt.
    static std::optional<Decimal> fromDouble(double value);

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    /// Exact when the quotient terminates, otherwise cut toward zero at 20 places.
    Decimal operator/(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    bool operator==(const Decimal& other) const;
    std::strong_ordering operator<=>(const Decimal& other) const;

    /// Rounded toward negative infinity at the given number of places.
    Decimal floor(int places = 0) const;
    /// Rounded toward positive infinity at the given number of places.
    Decimal ceil(int places = 0) const;
    /// Cut toward zero at the given number of places.
    Decimal truncate(int places = 0) const;
    /// Rounded to nearest at the given places, halves away from zero.
    Decimal round(int places = 0) const;

    Decimal abs() const;
    int sign() const { return sgn(_unscaled); }
    bool isZero() const { return sign() == 0; }
    bool isNegative() const { return sign() < 0; }
    bool isInteger() const { return _scale == 0; }
    /// Number of places after the point in the normalised form.
    int scale() const { return _scale; }

    /// Whole part cut toward zero; saturates at the 64-bit limits.
    std::int64_t toInt64() const;
    double toDouble() const;

    /// Shortest plain form: "12.5", "1200", "0", "-0.01". Never an exponent.
    std::string toStdString() const;
    QString toString() const;

private:
    Decimal(mpz_class unscaled, int scale);
    void normalise();
    /// Unscaled value rescaled to `scale` places (scale >= _scale).
    mpz_class unscaledAt(int scale) const;
    enum class Direction { Floor, Ceil, Truncate, HalfAwayFromZero };
    Decimal roundTo(int places, Direction direction) const;

    mpz_class _unscaled{0};
    int _scale{0};
};

}  // namespace vyk
