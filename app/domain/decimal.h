#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

struct DecimalForms;

/// Exact decimal number of unbounded precision, for money, quantities and
/// percentages. Value = unscaled × 10^-scale; kept normalised (no trailing
/// zeros in the unscaled part, scale never negative) so equal values have one
/// representation.
///
/// The unscaled part is held in a 64-bit integer while it fits, in a 128-bit
/// one (two words) while that fits, and in a GMP integer on the heap beyond.
/// Arithmetic on the machine words checks every step for overflow and moves
/// to the next wider form instead of losing a digit, so the results do not
/// depend on the form; everyday shop values never leave the 64-bit form.
class Decimal {
public:
    /// Places kept when a quotient does not terminate.
    static constexpr int kDivisionPlaces = 20;
    /// Largest exponent magnitude accepted by parse; beyond it the text is refused.
    static constexpr int kMaxExponent = 64;

    Decimal() = default;
    Decimal(int value) : _lo(static_cast<std::uint64_t>(value)) {}        // NOLINT: implicit on purpose
    Decimal(long value) : _lo(static_cast<std::uint64_t>(value)) {}       // NOLINT
    Decimal(long long value) : _lo(static_cast<std::uint64_t>(value)) {}  // NOLINT

    Decimal(const Decimal& other) : _lo(other._lo), _hi(other._hi), _scale(other._scale), _form(other._form) {
        if (_form == Form::Gmp) [[unlikely]]
            setGmp(cloneGmp(other.gmp()));
    }
    Decimal(Decimal&& other) noexcept : _lo(other._lo), _hi(other._hi), _scale(other._scale), _form(other._form) {
        if (_form == Form::Gmp) [[unlikely]] {
            other._form = Form::Small;
            other._lo = 0;
            other._scale = 0;
        }
    }
    Decimal& operator=(const Decimal& other) {
        if (_form != Form::Gmp && other._form != Form::Gmp) [[likely]] {
            copyWords(other);
        } else if (this != &other) {
            Decimal copy(other);
            swap(copy);
        }
        return *this;
    }
    Decimal& operator=(Decimal&& other) noexcept {
        if (_form != Form::Gmp && other._form != Form::Gmp) [[likely]] {
            copyWords(other);
        } else if (this != &other) {
            Decimal taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~Decimal() {
        if (_form == Form::Gmp) [[unlikely]]
            destroyGmp(gmp());
    }

    static Decimal fromInt64(std::int64_t value) { return Decimal(static_cast<long long>(value)); }
    /// Parses "12", "-0.5", ".5", "1e3", "1.2E-4". Surrounding white space is
    /// not accepted. Throws DecimalParseError.
    static Decimal parse(std::string_view text);
    static Decimal parse(const QString& text);
    static std::optional<Decimal> tryParse(std::string_view text);
    static std::optional<Decimal> tryParse(const QString& text);
    /// The shortest decimal that reads back as the same double; NaN and
    /// infinities give nullopt.
    static std::optional<Decimal> fromDouble(double value);

    Decimal operator+(const Decimal& other) const {
        std::int64_t a = 0, b = 0, sum = 0;
        int scale = 0;
        if (alignedSmall(other, a, b, scale) && !__builtin_add_overflow(a, b, &sum))
            return sumOfSmall(sum, scale, other);
        return addWide(other, false);
    }
    Decimal operator-(const Decimal& other) const {
        std::int64_t a = 0, b = 0, difference = 0;
        int scale = 0;
        if (alignedSmall(other, a, b, scale) && !__builtin_sub_overflow(a, b, &difference))
            return sumOfSmall(difference, scale, other);
        return addWide(other, true);
    }
    Decimal operator*(const Decimal& other) const {
        std::int64_t product = 0;
        int scale = 0;
        if (_form == Form::Small && other._form == Form::Small &&
            !__builtin_mul_overflow(smallValue(), other.smallValue(), &product) &&
            !__builtin_add_overflow(_scale, other._scale, &scale))
            return compact(product, scale);
        return multiplyWide(other);
    }
    /// Exact when the quotient terminates, otherwise cut toward zero at 20 places.
    Decimal operator/(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    bool operator==(const Decimal& other) const {
        if (_form == Form::Small && other._form == Form::Small) return _lo == other._lo && _scale == other._scale;
        return equalsWide(other);
    }
    std::strong_ordering operator<=>(const Decimal& other) const {
        if (_form == Form::Small && other._form == Form::Small && _scale == other._scale)
            return smallValue() <=> other.smallValue();
        return compareWide(other);
    }

    /// Rounded toward negative infinity at the given number of places.
    Decimal floor(int places = 0) const { return roundTo(places, Direction::Floor); }
    /// Rounded toward positive infinity at the given number of places.
    Decimal ceil(int places = 0) const { return roundTo(places, Direction::Ceil); }
    /// Cut toward zero at the given number of places.
    Decimal truncate(int places = 0) const { return roundTo(places, Direction::Truncate); }
    /// Rounded to nearest at the given places, halves away from zero.
    Decimal round(int places = 0) const { return roundTo(places, Direction::HalfAwayFromZero); }

    Decimal abs() const { return isNegative() ? -*this : *this; }
    int sign() const {
        if (_form == Form::Small) return (smallValue() > 0) - (smallValue() < 0);
        if (_form == Form::Wide) return _hi < 0 ? -1 : 1;  // a wide value is never zero
        return gmpSign(gmp());
    }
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
    friend struct DecimalForms;
    struct Gmp;        // the GMP integer of a value too wide for two words
    struct Internals;  // the arithmetic on the wide forms, in the source file

    /// Small: the unscaled value is _lo. Wide: it is _hi:_lo in two's
    /// complement and does not fit in 64 bits. Gmp: it is *gmp().
    enum class Form : std::uint8_t { Small, Wide, Gmp };

    static constexpr std::array<std::int64_t, 19> kPow10 = [] {
        std::array<std::int64_t, 19> powers{};
        powers[0] = 1;
        for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
        return powers;
    }();

    std::int64_t smallValue() const { return static_cast<std::int64_t>(_lo); }

    /// Normalised small value: trailing zeros dropped, zero at scale 0.
    static Decimal compact(std::int64_t value, int scale) {
        if (value == 0) return Decimal();
        while (scale > 0 && value % 10 == 0) {
            value /= 10;
            --scale;
        }
        Decimal result;
        result._lo = static_cast<std::uint64_t>(value);
        result._scale = scale;
        return result;
    }

    /// A sum or difference of this and `other` at the larger scale. Only equal
    /// scales can leave trailing zeros: otherwise the last digit is that of
    /// the operand with more places, which is not zero.
    Decimal sumOfSmall(std::int64_t value, int scale, const Decimal& other) const {
        if (_scale == other._scale) return compact(value, scale);
        Decimal result;
        result._lo = static_cast<std::uint64_t>(value);
        result._scale = scale;
        return result;
    }

    /// Both operands small and brought to the larger scale without overflow.
    bool alignedSmall(const Decimal& other, std::int64_t& a, std::int64_t& b, int& scale) const {
        if (_form != Form::Small || other._form != Form::Small) return false;
        a = smallValue();
        b = other.smallValue();
        if (_scale == other._scale) {
            scale = _scale;
            return true;
        }
        if (_scale < other._scale) {
            scale = other._scale;
            const int shift = other._scale - _scale;
            return shift < 19 && !__builtin_mul_overflow(a, kPow10[shift], &a);
        }
        scale = _scale;
        const int shift = _scale - other._scale;
        return shift < 19 && !__builtin_mul_overflow(b, kPow10[shift], &b);
    }

    void copyWords(const Decimal& other) {
        _lo = other._lo;
        _hi = other._hi;
        _scale = other._scale;
        _form = other._form;
    }

    void swap(Decimal& other) noexcept {
        std::swap(_lo, other._lo);
        std::swap(_hi, other._hi);
        std::swap(_scale, other._scale);
        std::swap(_form, other._form);
    }

    Decimal addWide(const Decimal& other, bool subtract) const;
    Decimal multiplyWide(const Decimal& other) const;
    bool equalsWide(const Decimal& other) const;
    std::strong_ordering compareWide(const Decimal& other) const;
    static Gmp* cloneGmp(const Gmp* value);
    static void destroyGmp(Gmp* value) noexcept;
    static int gmpSign(const Gmp* value);

    enum class Direction { Floor, Ceil, Truncate, HalfAwayFromZero };
    Decimal roundTo(int places, Direction direction) const;

    Gmp* gmp() const { return reinterpret_cast<Gmp*>(static_cast<std::uintptr_t>(_lo)); }
    void setGmp(Gmp* value) {
        _lo = reinterpret_cast<std::uintptr_t>(value);
        _form = Form::Gmp;
    }

    /// Low word of the unscaled value, or the address of the GMP value.
    std::uint64_t _lo{0};
    std::int64_t _hi{0};
    std::int32_t _scale{0};
    Form _form{Form::Small};
};

}  // namespace vyk
