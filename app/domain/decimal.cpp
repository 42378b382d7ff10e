/*
 * Does exact decimal arithmetic on an unscaled integer and a scale, the value being integer /
 * 10^scale. Arithmetic results take the narrowest of three forms: one 64-bit word, a 128-bit
 * integer in two words, or a GMP integer on the heap. Operations first try 128-bit integers with
 * overflow checks and start again in GMP when an intermediate does not fit. Results are normalised
 * on the way out by fromWide or fromMpz: no trailing zeros after the point, no negative scale, and
 * zero as the default Decimal. Equality relies on that.
 */
#include "domain/decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

#include <gmpxx.h>

#include <QString>

#include "domain/decimal_forms.h"

namespace vyk {

namespace {

using I128 = __int128;
using U128 = unsigned __int128;

// This is 2^127 - 1. The lowest value, -2^127, has no positive counterpart and is spelled
// -kI128Max - 1 below.
constexpr I128 kI128Max = static_cast<I128>(~U128(0) >> 1);

// 10^0 … 10^38: every power of ten below 2^127.
constexpr std::array<U128, 39> kPow10Wide = [] {
    std::array<U128, 39> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

U128 magnitude(I128 value) {
    // The subtraction is unsigned and wraps modulo 2^128, so -2^127 gives 2^127, where negating
    // the signed value would overflow.
    return value < 0 ? U128(0) - static_cast<U128>(value) : static_cast<U128>(value);
}

// Signed value of a magnitude that is at most 2^127.
I128 withSign(U128 magnitude, bool negative) {
    // The magnitude 2^127 is representable only with `negative` set; a positive result needs at
    // most kI128Max.
    return static_cast<I128>(negative ? U128(0) - magnitude : magnitude);
}

bool fitsIn64(U128 value) {
    return (value >> 64) == 0;
}

// Remainders and exact quotients by 5 and 10 without a 128-bit division:
// 2^64 ≡ 1 (mod 5) and ≡ 6 (mod 10); 5 has an inverse modulo 2^128.
constexpr U128 kInverseOf5 = (U128(0xCCCCCCCCCCCCCCCCULL) << 64) | 0xCCCCCCCCCCCCCCCDULL;

unsigned mod5(U128 value) {
    // The high word counts 2^64 times, which is 1 modulo 5, so the remainders of both words simply
    // add up: for 2^64 + 4 that is 1 + 4 = 5, hence 0.
    return static_cast<unsigned>((static_cast<std::uint64_t>(value >> 64) % 5 + static_cast<std::uint64_t>(value) % 5) %
                                 5);
}

unsigned mod10(U128 value) {
    // Here the high word weighs 6: for 2^64 + 4 the sum is 1 × 6 + 4 = 10, hence 0.
    return static_cast<unsigned>(
        (static_cast<std::uint64_t>(value >> 64) % 10 * 6 + static_cast<std::uint64_t>(value) % 10) % 10);
}

U128 divideExactly5(U128 value) {
    // The product wraps modulo 2^128 and is the true quotient only for a multiple of 5, so test
    // with mod5 first.
    return value * kInverseOf5;
}

U128 divideExactly10(U128 value) {
    // The shift removes the factor 2 and the inverse the factor 5: 30 becomes 15, then 3. The
    // value must be a multiple of 10.
    return (value >> 1) * kInverseOf5;
}

// Quotient and remainder by a one-word divisor as long division on words:
// at most two hardware divisions instead of a general 128-bit one.
U128 divide(U128 n, U128 d, U128& remainder) {
    // The divisor must not be zero; operator/ refuses that before any division starts.
    if (fitsIn64(d)) {
        const auto divisor = static_cast<std::uint64_t>(d);
        const auto high = static_cast<std::uint64_t>(n >> 64);
        const auto low = static_cast<std::uint64_t>(n);
        if (high == 0) {
            remainder = low % divisor;
            return low / divisor;
        }
#if defined(__x86_64__)
        const std::uint64_t qHigh = high / divisor;
        std::uint64_t qLow = 0;
        std::uint64_t r = high % divisor;  // below the divisor, so the quotient word fits
        // divq takes its dividend in rdx:rax and leaves the quotient in rax and the remainder in
        // rdx, which is what the register constraints spell out.
        __asm__("divq %4" : "=a"(qLow), "=d"(r) : "a"(low), "d"(r), "rm"(divisor));
        remainder = r;
        return (U128(qHigh) << 64) | qLow;
#endif
    }
    // Reached for divisors wider than one word, and on other processors for any two-word dividend.
    // The remainder comes from a multiplication, which saves a second general division.
    const U128 q = n / d;
    remainder = n - q * d;
    return q;
}

// Division by 10^k (k ≤ 19) through a precomputed inverse of the shifted
// divisor, a few multiplications instead of a hardware division (Möller and
// Granlund, "Improved division by invariant integers").
struct PowerOfTenDivisor {
    std::uint64_t power;       // 10^k
    std::uint64_t normalised;  // 10^k shifted until its top bit is set
    std::uint64_t inverse;     // floor((2^128 - 1) / normalised) - 2^64
    // Left shift from power to normalised. The dividend is shifted alike, which leaves the
    // quotient unchanged, and the remainder is shifted back at the end.
    int shift;
};

constexpr std::array<PowerOfTenDivisor, 20> kPowerOfTenDivisors = [] {
    std::array<PowerOfTenDivisor, 20> divisors{};
    std::uint64_t power = 1;
    for (std::size_t k = 0; k < divisors.size(); ++k) {
        // For k = 1 the power 10 has 60 leading zero bits, so normalised is 10 × 2^60.
        const int shift = std::countl_zero(power);
        const std::uint64_t normalised = power << shift;
        // With its top bit set, normalised gives a quotient from 2^64 up to but not including
        // 2^65; taking 2^64 away makes the inverse fit one word.
        divisors[k] = {power, normalised, static_cast<std::uint64_t>(~U128(0) / normalised - (U128(1) << 64)), shift};
        // 10^19 is the last power of ten that fits in 64 bits, so the multiplication stops there.
        if (k + 1 < divisors.size()) power *= 10;
    }
    return divisors;
}();

// n / 10^k and its remainder; needs k ≤ 19 and n < 10^k × 2^64.
std::uint64_t divideByPowerOfTen(U128 n, int k, std::uint64_t& remainder) {
    const PowerOfTenDivisor& d = kPowerOfTenDivisors[static_cast<std::size_t>(k)];
    // The precondition keeps u1 below d.normalised, so the shift loses no bits and the quotient
    // fits one word.
    const U128 u = n << d.shift;
    const auto u1 = static_cast<std::uint64_t>(u >> 64);
    const auto u0 = static_cast<std::uint64_t>(u);
    // The upper word is the candidate quotient, already raised by one through u1 + 1. The lower
    // word serves as the threshold that tells whether this was one too many.
    const U128 estimate = U128(d.inverse) * u1 + ((U128(u1 + 1) << 64) | u0);
    auto q = static_cast<std::uint64_t>(estimate >> 64);
    // Computed modulo 2^64: a candidate that is too large makes r wrap round to a large value,
    // which the next test detects.
    std::uint64_t r = u0 - q * d.normalised;
    if (r > static_cast<std::uint64_t>(estimate)) {
        --q;
        r += d.normalised;
    }
    // The rare opposite case, a candidate that is one too small.
    if (r >= d.normalised) [[unlikely]] {
        ++q;
        r -= d.normalised;
    }
    remainder = r >> d.shift;
    return q;
}

// Whether n / 10^k fits divideByPowerOfTen.
bool dividesByPowerOfTen(U128 n, int k) {
    // Comparing the high word with 10^k is the same as testing n < 10^k × 2^64, without a product
    // that could overflow.
    return k <= 19 && static_cast<std::uint64_t>(n >> 64) < kPowerOfTenDivisors[static_cast<std::size_t>(k)].power;
}

int trailingZeroBits(U128 value) {
    // The value must not be zero, for which __builtin_ctzll is undefined. A zero low word adds its
    // 64 bits: 2^64 gives 64 + 0.
    const auto low = static_cast<std::uint64_t>(value);
    if (low != 0) return __builtin_ctzll(low);
    return 64 + __builtin_ctzll(static_cast<std::uint64_t>(value >> 64));
}

mpz_class pow10(unsigned long exponent) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

// Removes every factor `p` from `value` and returns how many there were.
unsigned long stripFactor(mpz_class& value, unsigned long p) {
    // The value must not be zero, since zero stays divisible and the loop would not end. Stripping
    // 2 from 40 leaves 5 and returns 3.
    unsigned long count = 0;
    while (mpz_divisible_ui_p(value.get_mpz_t(), p)) {
        mpz_divexact_ui(value.get_mpz_t(), value.get_mpz_t(), p);
        ++count;
    }
    return count;
}

mpz_class toMpz(I128 value) {
    const U128 m = magnitude(value);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(m >> 64)};
    mpz_class result;
    // Words go in least significant first (-1), with native byte order inside a word (0).
    // mpz_import knows no sign, so that is applied afterwards.
    mpz_import(result.get_mpz_t(), 2, -1, sizeof(std::uint64_t), 0, 0, words);
    if (value < 0) result = -result;
    return result;
}

// The value when it fits in 128 bits with a sign.
std::optional<I128> toI128(const mpz_class& value) {
    // In base 2 this is the exact bit length of the magnitude; the sign is ignored.
    const std::size_t bits = mpz_sizeinbase(value.get_mpz_t(), 2);
    if (bits > 128) return std::nullopt;
    if (bits == 128) {
        // Only -2^127 fits.
        if (sgn(value) > 0 || mpz_scan1(value.get_mpz_t(), 0) != 127) return std::nullopt;
        return -kI128Max - 1;
    }
    // mpz_export writes just the words in use and none for zero, so the array must start out as
    // zeros.
    std::uint64_t words[2] = {0, 0};
    std::size_t count = 0;
    mpz_export(words, &count, -1, sizeof(std::uint64_t), 0, 0, value.get_mpz_t());
    return withSign((U128(words[1]) << 64) | words[0], sgn(value) < 0);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Writes the digits of a magnitude below 2^127 + 1, most significant first,
// without a leading zero, into room for 39; returns the end.
char* writeDigits(U128 value, char* out) {
    if (fitsIn64(value)) return std::to_chars(out, out + 39, static_cast<std::uint64_t>(value)).ptr;
    // Two words of at most 19 digits each; value < 10^19 × 2^64.
    std::uint64_t low = 0;
    const std::uint64_t high = divideByPowerOfTen(value, 19, low);
    char* end = std::to_chars(out, out + 20, high).ptr;
    // The low part is written as exactly 19 digits from the back. For 2 × 10^19 + 5 the high part
    // is "2", and the low part must keep eighteen zeros before its 5.
    for (int i = 18; i >= 0; --i) {
        end[i] = static_cast<char>('0' + low % 10);
        low /= 10;
    }
    return end + 19;
}

// Places a decimal point `scale` digits from the right of `digits`.
std::string plainText(bool negative, std::string_view digits, int scale) {
    const auto places = static_cast<std::size_t>(scale);
    // Digits "1234" with scale 2 split into 12 and 34. Digits "5" with scale 3 have no whole part,
    // so two zeros go in after "0." to give 0.005.
    const std::size_t whole = digits.size() > places ? digits.size() - places : 0;
    std::string result;
    result.reserve((negative ? 1 : 0) + std::max<std::size_t>(whole, 1) + (places == 0 ? 0 : places + 1));
    if (negative) result.push_back('-');
    if (places == 0) {
        result.append(digits);
    } else if (whole == 0) {
        result += "0.";
        result.append(places - digits.size(), '0');
        result.append(digits);
    } else {
        result.append(digits.substr(0, whole));
        result.push_back('.');
        result.append(digits.substr(whole));
    }
    return result;
}

}  // namespace

// Heap holder of the GMP integer; cloneGmp makes a deep copy of it and destroyGmp frees it.
struct Decimal::Gmp {
    mpz_class value;
};

struct Decimal::Internals {
    static I128 wide(const Decimal& x) {
        // Not for the Gmp form, which has no such words; callers test the form first. In the Wide
        // form _hi carries the sign.
        if (x._form == Form::Small) return x.smallValue();
        return static_cast<I128>((U128(static_cast<std::uint64_t>(x._hi)) << 64) | x._lo);
    }

    static mpz_class mpz(const Decimal& x) {
        if (x._form == Form::Gmp) return x.gmp()->value;
        return toMpz(wide(x));
    }

    // The unscaled value raised to `scale` places as a GMP integer: the held
    // one itself when nothing changes, otherwise built in `scratch`.
    static const mpz_class& mpzAt(const Decimal& x, int scale, mpz_class& scratch) {
        // The scale must not be below the value's own, because the exponent is passed as unsigned.
        // The result may refer to `x` or to `scratch`, so both must outlive its use.
        const bool held = x._form == Form::Gmp;
        if (held && scale == x._scale) return x.gmp()->value;
        scratch = held ? x.gmp()->value : toMpz(wide(x));
        if (scale != x._scale) scratch *= pow10(static_cast<unsigned long>(scale - x._scale));
        return scratch;
    }

    // A normalised value in the narrowest form that holds it.
    static Decimal packed(I128 value, int scale) {
        // Does no normalising: the caller must have removed trailing zeros and brought the scale
        // to zero or above. The form follows from whether the value fits in 64 signed bits.
        Decimal result;
        result._scale = scale;
        result._lo = static_cast<std::uint64_t>(value);
        if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max()) {
            result._hi = static_cast<std::int64_t>(value >> 64);
            result._form = Form::Wide;
        }
        return result;
    }

    // Normalises before packing: 1200 at scale 3 becomes 12 at scale 1, and 12 at scale -2 becomes
    // 1200 at scale 0.
    static Decimal fromWide(I128 value, int scale) {
        if (value == 0) return Decimal();
        if (scale < 0) {
            const int shift = -scale;
            I128 raised = 0;
            // The product goes to a separate variable, so after an overflow the GMP path still
            // starts from the original value.
            if (shift > 38 || __builtin_mul_overflow(value, static_cast<I128>(kPow10Wide[shift]), &raised))
                return fromMpz(toMpz(value), scale);
            return packed(raised, 0);
        }
        const bool negative = value < 0;
        U128 m = magnitude(value);
        // Values of one word strip their zeros with plain 64-bit division; wider ones use the
        // remainder and inverse helpers.
        if (fitsIn64(m)) {
            auto small = static_cast<std::uint64_t>(m);
            while (scale > 0 && small % 10 == 0) {
                small /= 10;
                --scale;
            }
            m = small;
        } else {
            while (scale > 0 && mod10(m) == 0) {
                m = divideExactly10(m);
                --scale;
            }
        }
        return packed(withSign(m, negative), scale);
    }

    static Decimal fromMpz(mpz_class value, int scale) {
        if (value == 0) return Decimal();
        if (scale < 0) {
            value *= pow10(static_cast<unsigned long>(-scale));
            scale = 0;
        }
        // Zeros are removed before the size test, so a value too wide at first may still return to
        // a 128-bit or 64-bit form.
        while (scale > 0 && mpz_divisible_ui_p(value.get_mpz_t(), 10)) {
            mpz_divexact_ui(value.get_mpz_t(), value.get_mpz_t(), 10);
            --scale;
        }
        if (const auto fits = toI128(value)) return packed(*fits, scale);
        Decimal result;
        result._scale = scale;
        result.setGmp(new Gmp{std::move(value)});
        return result;
    }

    // Raises `value` by 10^shift unless that overflows.
    static bool raise(I128& value, int shift) {
        // After an overflow `value` holds the wrapped product. Callers therefore pass copies and
        // read the operands again for the GMP path.
        return shift <= 38 && !__builtin_mul_overflow(value, static_cast<I128>(kPow10Wide[shift]), &value);
    }

    // a / b on two words into `quotient`; false where an intermediate would not fit.
    static bool divideWide(const Decimal& a, const Decimal& b, Decimal& quotient) {
        // Neither operand may be in the Gmp form, and b must not be zero. On false `quotient` is
        // untouched, and operator/ goes on with divideGmp.
        const I128 x = wide(a);
        const I128 y = wide(b);
        const bool negative = (x < 0) != (y < 0);
        const U128 n = magnitude(x);
        const U128 d = magnitude(y);
        // a / b = (n / d) × 10^(b.scale - a.scale), with d = 2^twos × 5^fives × rest.
        const int twos = trailingZeroBits(d);
        U128 rest = d >> twos;
        // For d = 40 there are three factors 2 and one factor 5, leaving rest = 1 and places = 3,
        // as in 1/40 = 0.025.
        int fives = 0;
        while (mod5(rest) == 0) {
            rest = divideExactly5(rest);
            ++fives;
        }
        const int places = std::max(twos, fives);

        // Cut toward zero at the division places. When nothing is left over the
        // cut is exact; when something is, the quotient is exact only if it
        // terminates beyond those places, which needs at least that many
        // factors 2 or 5 in d.
        U128 q = 0;
        U128 r = 0;
        // q is to count units of 10^-kDivisionPlaces, so n is raised by those places plus the
        // difference of the scales.
        const int shift = kDivisionPlaces + b._scale - a._scale;
        bool cut = true;
        if (shift >= 0) {
            U128 raised = 0;
            cut = shift <= 38 && !__builtin_mul_overflow(n, kPow10Wide[shift], &raised);
            if (cut) q = divide(raised, d, r);
        } else {
            // A negative shift raises the divisor instead of lowering n, which would lose digits
            // and with them the knowledge of whether the cut is exact.
            U128 lowered = 0;
            // A divisor beyond 128 bits exceeds n: the quotient is zero.
            if (-shift <= 38 && !__builtin_mul_overflow(d, kPow10Wide[-shift], &lowered))
                q = divide(n, lowered, r);
            else
                r = n;
        }
        // If something is left over although places <= shift, the raised n already supplies every
        // factor 2 and 5 of d. The rest does not divide it, so further places would not end the
        // quotient.
        if (cut && (r == 0 || places <= shift)) {
            // The unsigned quotient can exceed the signed 128-bit range; GMP then has to take
            // over.
            if (q > static_cast<U128>(kI128Max)) return false;
            quotient = fromWide(withSign(q, negative), kDivisionPlaces);
            return true;
        }

        U128 left = 0;
        // `rest` has no factor in common with 10, so the quotient terminates exactly when `rest`
        // divides n.
        const U128 whole = divide(n, rest, left);
        if (left != 0) {
            // Not terminating: the cut quotient stands, provided it could be computed above.
            if (!cut || q > static_cast<U128>(kI128Max)) return false;
            quotient = fromWide(withSign(q, negative), kDivisionPlaces);
            return true;
        }
        // Terminates: n / d = (n / rest) × 2^(places - twos) × 5^(places - fives) / 10^places.
        U128 exact = whole;
        // For n = 1 and d = 40 there is nothing to double, and two multiplications by 5 give 25,
        // which at three places is 0.025.
        const int doublings = places - twos;
        if (doublings > 0) {
            // Tests the bits that would be pushed past bit 126. The first condition keeps the
            // right shift's count above zero.
            if (doublings >= 127 || (exact >> (127 - doublings)) != 0) return false;
            exact <<= doublings;
        }
        for (int i = fives; i < places; ++i)
            if (__builtin_mul_overflow(exact, U128(5), &exact)) return false;
        if (exact > static_cast<U128>(kI128Max)) return false;
        // The scale can be negative here when b has more places than a; fromWide then writes the
        // difference out as zeros.
        quotient = fromWide(withSign(exact, negative), places + a._scale - b._scale);
        return true;
    }

    static Decimal divideGmp(const Decimal& a, const Decimal& b) {
        // a/b = (ua × 10^sb) / (ub × 10^sa) as a reduced fraction num/den.
        mpz_class num = mpz(a) * pow10(static_cast<unsigned long>(b._scale));
        mpz_class den = mpz(b) * pow10(static_cast<unsigned long>(a._scale));
        // The sign moves to the numerator, so the denominator is positive and `rest == 1` below is
        // a sufficient test.
        if (den < 0) {
            num = -num;
            den = -den;
        }
        // Reducing must come before counting factors: in 3/6 the factor 3 of the denominator would
        // make 0.5 look endless.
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
            // For 3/8 places is 3, and 3000 / 8 = 375 gives 0.375. The division leaves no
            // remainder, as mpz_divexact requires.
            mpz_class q = num * pow10(places);
            mpz_divexact(q.get_mpz_t(), q.get_mpz_t(), den.get_mpz_t());
            return fromMpz(std::move(q), static_cast<int>(places));
        }
        mpz_class scaled = num * pow10(kDivisionPlaces);
        mpz_class q;
        // Cuts toward zero as divideWide does, so the result does not depend on which path was
        // taken.
        mpz_tdiv_q(q.get_mpz_t(), scaled.get_mpz_t(), den.get_mpz_t());
        return fromMpz(std::move(q), kDivisionPlaces);
    }

    // Whether a magnitude cut toward zero, leaving `remainder` of `divisor`,
    // moves one step away from zero to round as `direction` asks.
    template <typename Word>
    static bool awayFromZero(Word remainder, Word divisor, bool negative, Direction direction) {
        if (remainder == 0) return false;
        switch (direction) {
            case Direction::Floor:
                return negative;
            case Direction::Ceil:
                return !negative;
            case Direction::Truncate:
                return false;
            case Direction::HalfAwayFromZero:
                // Compares with the difference because twice the remainder could overflow the
                // word, as with the divisor 10^19 in 64 bits. With divisor 100, 50 moves away from
                // zero and 49 does not.
                return remainder >= divisor - remainder;
        }
        return false;
    }

    [[gnu::cold, gnu::noinline]] static Decimal roundGmp(const Decimal& x, int places, Direction direction) {
        const mpz_class value = mpz(x);
        // Requires places below the value's scale, which roundTo has checked, so the exponent is
        // positive.
        const mpz_class divisor = pow10(static_cast<unsigned long>(x._scale - places));
        mpz_class q;
        switch (direction) {
            case Direction::Floor:
                mpz_fdiv_q(q.get_mpz_t(), value.get_mpz_t(), divisor.get_mpz_t());
                break;
            case Direction::Ceil:
                mpz_cdiv_q(q.get_mpz_t(), value.get_mpz_t(), divisor.get_mpz_t());
                break;
            case Direction::Truncate:
                mpz_tdiv_q(q.get_mpz_t(), value.get_mpz_t(), divisor.get_mpz_t());
                break;
            case Direction::HalfAwayFromZero: {
                mpz_class r;
                mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), value.get_mpz_t(), divisor.get_mpz_t());
                // GMP integers can be doubled without overflow. For -2.5 to 0 places q is -2 and r
                // is -5; 10 >= 10 holds, and adding the sign gives -3.
                mpz_class twice = mpz_class(::abs(r)) * 2;
                if (twice >= divisor) q += sgn(value);
                break;
            }
        }
        return fromMpz(std::move(q), places);
    }
};

Decimal::Gmp* Decimal::cloneGmp(const Gmp* value) {
    return new Gmp(*value);
}

void Decimal::destroyGmp(Gmp* value) noexcept {
    delete value;
}

int Decimal::gmpSign(const Gmp* value) {
    return sgn(value->value);
}

Decimal Decimal::parse(std::string_view text) {
    if (auto value = tryParse(text)) return *value;
    // At most 64 characters of the text go into the message, however long the input was.
    throw DecimalParseError("not a decimal number: " + std::string(text.substr(0, 64)));
}

Decimal Decimal::parse(const QString& text) {
    return parse(text.toStdString());
}

std::optional<Decimal> Decimal::tryParse(const QString& text) {
    return tryParse(text.toStdString());
}

// Accepts an optional sign, digits with an optional point (".5" and "5." both pass) and an
// optional exponent; spaces are refused. For "12.50e1" the digits give 1250 and the scale is 2 - 1
// = 1, which normalises to 125.
std::optional<Decimal> Decimal::tryParse(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits gather in one word, then two; past 2^127 the text goes to GMP.
    const std::size_t digitsStart = i;
    std::uint64_t narrow = 0;
    U128 wide = 0;
    int digitCount = 0;
    bool tooWide = false;
    const auto take = [&](char c) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Any 19 digits fit in 64 bits, so ordinary input needs no 128-bit arithmetic and no
        // overflow test.
        if (digitCount < 19) {
            narrow = narrow * 10 + digit;
            wide = narrow;
        } else if (!tooWide) {
            // Tested before multiplying: wide × 10 + digit stays within kI128Max exactly when wide
            // is at most this rounded-down quotient.
            if (wide > (static_cast<U128>(kI128Max) - digit) / 10)
                tooWide = true;
            else
                wide = wide * 10 + digit;
        }
        if (narrow != 0 || digit != 0) ++digitCount;  // leading zeros take no room
    };
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    while (i < n && isDigit(text[i])) {
        take(text[i++]);
        ++intDigits;
    }
    // Kept so that the GMP path can cut the point out of the digits.
    const std::size_t pointAt = i;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            take(text[i++]);
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    const std::size_t digitsEnd = i;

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
        // An "e" must be followed by at least one digit, so "1e" and "1e+" are refused.
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    const int scale = static_cast<int>(fracDigits) - static_cast<int>(exponent);
    if (!tooWide) return Internals::fromWide(withSign(wide, negative), scale);
    // `wide` stopped growing at the overflow, so the digits are read again from the text. fromMpz
    // may still return a narrower form, for instance after stripping zeros.
    std::string digits(text.substr(digitsStart, pointAt - digitsStart));
    if (pointAt < digitsEnd) digits.append(text.substr(pointAt + 1, digitsEnd - pointAt - 1));
    mpz_class unscaled(digits, 10);
    if (negative) unscaled = -unscaled;
    return Internals::fromMpz(std::move(unscaled), scale);
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[64];
    // Without a precision to_chars gives the shortest text that reads back as the same double, so
    // 0.1 becomes 0.1 and not its long binary expansion.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return std::nullopt;
    // Shortest round-trip form may use an exponent far beyond parse's bound
    // (1e-300): build it directly instead.
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto ePos = text.find_first_of("eE");
    if (ePos == std::string_view::npos) return tryParse(text);
    auto mantissa = tryParse(text.substr(0, ePos));
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is skipped first.
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    if (!mantissa) return std::nullopt;
    // The exponent just moves the scale: for 1e-300 the mantissa is 1 at scale 0, and 0 + 300
    // gives scale 300.
    if (mantissa->_form == Form::Gmp) return Internals::fromMpz(Internals::mpz(*mantissa), mantissa->_scale - exponent);
    return Internals::fromWide(Internals::wide(*mantissa), mantissa->_scale - exponent);
}

Decimal Decimal::addWide(const Decimal& other, bool subtract) const {
    // Both sides are brought to the larger scale: 1.5 + 0.25 becomes 150 + 25 = 175 at scale 2.
    const int scale = std::max(_scale, other._scale);
    if (_form != Form::Gmp && other._form != Form::Gmp) {
        I128 a = Internals::wide(*this);
        I128 b = Internals::wide(other);
        I128 result = 0;
        if (Internals::raise(a, scale - _scale) && Internals::raise(b, scale - other._scale) &&
            !(subtract ? __builtin_sub_overflow(a, b, &result) : __builtin_add_overflow(a, b, &result)))
            return Internals::fromWide(result, scale);
    }
    mpz_class scratchA;
    mpz_class scratchB;
    // Starts again from the operands, because the 128-bit copies may hold wrapped values by now.
    const mpz_class& a = Internals::mpzAt(*this, scale, scratchA);
    const mpz_class& b = Internals::mpzAt(other, scale, scratchB);
    return Internals::fromMpz(subtract ? mpz_class(a - b) : mpz_class(a + b), scale);
}

Decimal Decimal::multiplyWide(const Decimal& other) const {
    // Scales add up and need no alignment: 1.5 × 0.2 is 15 × 2 = 30 at scale 2, normalised to 3 at
    // scale 1.
    const int scale = _scale + other._scale;
    if (_form != Form::Gmp && other._form != Form::Gmp) {
        I128 product = 0;
        if (!__builtin_mul_overflow(Internals::wide(*this), Internals::wide(other), &product))
            return Internals::fromWide(product, scale);
    }
    mpz_class scratchA;
    mpz_class scratchB;
    return Internals::fromMpz(
        Internals::mpzAt(*this, _scale, scratchA) * Internals::mpzAt(other, other._scale, scratchB), scale);
}

Decimal Decimal::operator/(const Decimal& other) const {
    if (other.isZero()) throw DecimalDivisionByZero();
    // From here on both operands are nonzero, as the factor counting in divideWide requires of the
    // divisor.
    if (isZero()) return Decimal();
    Decimal quotient;
    if (_form == Form::Gmp || other._form == Form::Gmp || !Internals::divideWide(*this, other, quotient))
        quotient = Internals::divideGmp(*this, other);
    return quotient;
}

Decimal Decimal::operator-() const {
    // Goes through fromMpz because the form can change: 2^127 needs GMP, but -2^127 fits in 128
    // bits.
    if (_form == Form::Gmp) return Internals::fromMpz(-Internals::mpz(*this), _scale);
    const I128 value = Internals::wide(*this);
    if (value == -kI128Max - 1) return Internals::fromMpz(-toMpz(value), _scale);
    // Negation leaves digits and scale normalised, so packing is enough. It chooses the form anew,
    // since negating -2^63 no longer fits in 64 signed bits.
    return Internals::packed(-value, _scale);
}

bool Decimal::equalsWide(const Decimal& other) const {
    // Both sides are normalised, so equal values have equal scales.
    if (_scale != other._scale) return false;
    // Mixed forms are not taken as unequal: inGmp can hold a small value in GMP, so those go on to
    // the integer comparison.
    if (_form != Form::Gmp && other._form != Form::Gmp) return Internals::wide(*this) == Internals::wide(other);
    mpz_class scratchA;
    mpz_class scratchB;
    return Internals::mpzAt(*this, _scale, scratchA) == Internals::mpzAt(other, _scale, scratchB);
}

std::strong_ordering Decimal::compareWide(const Decimal& other) const {
    // Signs decide most comparisons without touching the digits.
    const int signs = sign() - other.sign();
    if (signs != 0) return signs < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    const int scale = std::max(_scale, other._scale);
    if (_form != Form::Gmp && other._form != Form::Gmp) {
        I128 a = Internals::wide(*this);
        I128 b = Internals::wide(other);
        // Once the scales agree the integers compare directly: 1.5 against 1.25 is 150 against
        // 125.
        if (Internals::raise(a, scale - _scale) && Internals::raise(b, scale - other._scale)) return a <=> b;
    }
    mpz_class scratchA;
    mpz_class scratchB;
    const int c = cmp(Internals::mpzAt(*this, scale, scratchA), Internals::mpzAt(other, scale, scratchB));
    if (c < 0) return std::strong_ordering::less;
    if (c > 0) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

Decimal Decimal::roundTo(int places, Direction direction) const {
    // With no digits beyond the asked places there is nothing to round, and no zeros are added.
    if (places >= _scale) return *this;
    // Divide the unscaled value by 10^(scale - places), rounding as asked.
    const int shift = _scale - places;
    if (_form == Form::Gmp) return Internals::roundGmp(*this, places, direction);
    const I128 value = Internals::wide(*this);
    const bool negative = value < 0;
    const U128 m = magnitude(value);
    if (dividesByPowerOfTen(m, shift)) {
        // The everyday case: the quotient fits in one word.
        std::uint64_t r = 0;
        const U128 q = divideByPowerOfTen(m, shift, r);
        const std::uint64_t divisor = kPowerOfTenDivisors[static_cast<std::size_t>(shift)].power;
        const U128 rounded = q + (Internals::awayFromZero(r, divisor, negative, direction) ? 1 : 0);
        // The short way out needs a scale of zero or more and a magnitude that can be negated in
        // 64 bits; the remaining cases go through fromWide.
        if (places >= 0 && rounded <= static_cast<U128>(std::numeric_limits<std::int64_t>::max())) {
            const auto whole = static_cast<std::int64_t>(rounded);
            return compact(negative ? -whole : whole, places);
        }
        return Internals::fromWide(withSign(rounded, negative), places);
    }
    // The table of wide powers ends at 10^38.
    if (shift > 38) return Internals::roundGmp(*this, places, direction);
    const U128 divisor = kPow10Wide[static_cast<std::size_t>(shift)];
    const U128 q = m / divisor;
    const U128 r = m - q * divisor;
    const U128 rounded = q + (Internals::awayFromZero(r, divisor, negative, direction) ? 1 : 0);
    return Internals::fromWide(withSign(rounded, negative), places);
}

std::int64_t Decimal::toInt64() const {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // A 64-bit magnitude is below 10^19, so from 19 places on the whole part is zero. The fraction
    // is cut toward zero, and larger forms are clamped to the 64-bit limits.
    if (_form == Form::Small) return _scale < 19 ? smallValue() / kPow10[_scale] : 0;
    if (_form == Form::Wide) {
        // The magnitude is at most 2^127, which is below 10^39, so nothing is left before the
        // point.
        if (_scale > 38) return 0;
        const I128 whole = Internals::wide(*this) / static_cast<I128>(kPow10Wide[_scale]);
        return whole > kMax ? kMax : whole < kMin ? kMin : static_cast<std::int64_t>(whole);
    }
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), gmp()->value.get_mpz_t(), pow10(static_cast<unsigned long>(_scale)).get_mpz_t());
    if (const auto fits = toI128(whole))
        return *fits > kMax ? kMax : *fits < kMin ? kMin : static_cast<std::int64_t>(*fits);
    // Too large even for 128 bits, so the sign alone picks the limit.
    return sgn(whole) > 0 ? kMax : kMin;
}

double Decimal::toDouble() const {
    return std::stod(toStdString());
}

std::string Decimal::toStdString() const {
    if (_form == Form::Gmp) return plainText(isNegative(), mpz_class(::abs(gmp()->value)).get_str(), _scale);
    const I128 value = Internals::wide(*this);
    char digits[40];
    // writeDigits adds no terminator, so the length comes from the returned end. Digits are those
    // of the magnitude, and plainText puts the sign in front.
    const char* end = writeDigits(magnitude(value), digits);
    return plainText(value < 0, std::string_view(digits, static_cast<std::size_t>(end - digits)), _scale);
}

QString Decimal::toString() const {
    return QString::fromStdString(toStdString());
}

DecimalForms::Held DecimalForms::heldAs(const Decimal& value) {
    switch (value._form) {
        case Decimal::Form::Small:
            return Held::Small;
        case Decimal::Form::Wide:
            return Held::Wide;
        case Decimal::Form::Gmp:
            break;
    }
    return Held::Gmp;
}

Decimal DecimalForms::inGmp(const Decimal& value) {
    Decimal result;
    result._scale = value._scale;
    // Sets the GMP form directly, whatever the size; fromMpz would pack a small value back into
    // words. Value and scale stay the same.
    result.setGmp(new Decimal::Gmp{Decimal::Internals::mpz(value)});
    return result;
}

}  // namespace vyk
