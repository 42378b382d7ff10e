// The word forms of Decimal against its GMP form: every operation on values
// held in one or two machine words must give what the GMP arithmetic gives.
#include "domain/decimal_forms.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

using vyk::Decimal;
using vyk::DecimalForms;
using Held = vyk::DecimalForms::Held;

namespace {

// A value held in words is copied as plain words, and is no bigger than the
// GMP integer it replaces.
static_assert(sizeof(Decimal) <= 24);
// std::vector moves its elements when it grows only if the move cannot throw; otherwise it copies
// a copyable type, which for GMP-held values costs far more.
static_assert(std::is_nothrow_move_constructible_v<Decimal>);

// Goes through the throwing parse, so a malformed literal ends the test instead of passing as some
// other value.
Decimal d(const std::string& text) {
    return Decimal::parse(std::string_view(text));
}

// Gives the same value held by GMP even where it would fit in words, which makes it the reference
// operand for the checks below.
Decimal gmp(const Decimal& x) {
    return DecimalForms::inGmp(x);
}

const char* heldName(Held held) {
    switch (held) {
        case Held::Small:
            return "small";
        case Held::Wide:
            return "wide";
        case Held::Gmp:
            break;
    }
    return "gmp";
}

// The result of an operation on the word forms against the same operation on
// GMP-held operands: same text, equal both ways, and held in the narrowest form.
::testing::AssertionResult sameAsGmp(const Decimal& words, const Decimal& reference) {
    if (words.toStdString() != reference.toStdString())
        return ::testing::AssertionFailure() << words.toStdString() << " != " << reference.toStdString();
    // Equality and ordering are asked with either value on the left, since a comparison between
    // different forms must not depend on the side each one stands on.
    if (!(words == reference) || !(reference == words) || (words <=> reference) != 0 || (reference <=> words) != 0)
        return ::testing::AssertionFailure() << words.toStdString() << " does not equal its GMP form";
    if (words.scale() != reference.scale() || words.sign() != reference.sign())
        return ::testing::AssertionFailure() << words.toStdString() << " differs in scale or sign";
    // The narrowest form is found by writing the value out and parsing it again, so this check
    // relies on parse choosing that form. It catches a result that stays wide after shrinking,
    // such as 9223372036854775808 - 1 left in two words. The table of FormCase rows pins the forms
    // without this detour.
    const Held narrowest = DecimalForms::heldAs(d(words.toStdString()));
    if (DecimalForms::heldAs(words) != narrowest)
        return ::testing::AssertionFailure() << words.toStdString() << " held " << heldName(DecimalForms::heldAs(words))
                                             << ", narrowest is " << heldName(narrowest);
    return ::testing::AssertionSuccess();
}

enum class Op { Add, Subtract, Multiply, Divide, Floor, Ceil, Truncate, Round, Negate, Abs };
constexpr Op kBinaryOps[] = {Op::Add, Op::Subtract, Op::Multiply, Op::Divide};
// The random test below picks from both arrays by number, 0 to 3 for kBinaryOps and 4 to 7 for
// kRoundingOps, so a change in their length needs a change of those ranges.
constexpr Op kRoundingOps[] = {Op::Floor, Op::Ceil, Op::Truncate, Op::Round};

// Only the four binary operations read b and only the four roundings read places; callers pass a
// placeholder for whatever the operation ignores.
Decimal apply(Op op, const Decimal& a, const Decimal& b, int places) {
    switch (op) {
        case Op::Add:
            return a + b;
        case Op::Subtract:
            return a - b;
        case Op::Multiply:
            return a * b;
        case Op::Divide:
            return a / b;
        case Op::Floor:
            return a.floor(places);
        case Op::Ceil:
            return a.ceil(places);
        case Op::Truncate:
            return a.truncate(places);
        case Op::Round:
            return a.round(places);
        case Op::Negate:
            return -a;
        case Op::Abs:
            return a.abs();
    }
    return a;
}

// Applies `op` on the word forms and on GMP-held operands and compares.
::testing::AssertionResult checkOp(Op op, const Decimal& a, const Decimal& b, int places = 0) {
    // Handled apart because apply would throw here. Each division has its own try block, so that a
    // throw on the word path does not skip the GMP path, and both have to refuse with
    // DecimalDivisionByZero.
    if (op == Op::Divide && b.isZero()) {
        bool wordsThrew = false;
        bool gmpThrew = false;
        try {
            (void)(a / b);
        } catch (const vyk::DecimalDivisionByZero&) {
            wordsThrew = true;
        }
        try {
            (void)(gmp(a) / gmp(b));
        } catch (const vyk::DecimalDivisionByZero&) {
            gmpThrew = true;
        }
        if (wordsThrew && gmpThrew) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "division by zero not refused on both paths";
    }
    auto outcome = sameAsGmp(apply(op, a, b, places), apply(op, gmp(a), gmp(b), places));
    // The operation is printed as its number in Op, counted from 0, so a 3 in the message means
    // Divide.
    if (!outcome)
        outcome << " (op " << static_cast<int>(op) << " on " << a.toStdString() << ", " << b.toStdString() << " @"
                << places << ")";
    return outcome;
}

::testing::AssertionResult checkComparison(const Decimal& a, const Decimal& b) {
    const auto words = a <=> b;
    // All four pairings of the two forms must order alike: words with words, GMP with GMP, and
    // both mixtures.
    if (words != (gmp(a) <=> gmp(b)) || words != (a <=> gmp(b)) || words != (gmp(a) <=> b))
        return ::testing::AssertionFailure() << "ordering of " << a.toStdString() << " and " << b.toStdString();
    // Equality is checked against the ordering, so the two operators cannot drift apart on values
    // with different written scales.
    if ((a == b) != (words == 0) || (a == gmp(b)) != (words == 0))
        return ::testing::AssertionFailure() << "equality of " << a.toStdString() << " and " << b.toStdString();
    // Only a is converted here; in the boundary test each value takes the place of a in turn.
    if (a.toInt64() != gmp(a).toInt64()) return ::testing::AssertionFailure() << "whole part of " << a.toStdString();
    return ::testing::AssertionSuccess();
}

// Values around the limits of one word (2^63) and two words (2^127), at
// several scales, with the squares' roots that cross them.
const char* const kBoundaryValues[] = {
    "0",
    "1",
    "-1",
    "0.01",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "922337203685477580.7",
    "-922337203685477580.8",
    "0.9223372036854775807",
    "0.00000000000000000001",
    "3037000499",
    "3037000500",
    "30370004.99",
    "-3037000500",
    "13043817825332782212",
    "13043817825332782213",
    "170141183460469231731687303715884105727",
    "170141183460469231731687303715884105728",
    "-170141183460469231731687303715884105728",
    "-170141183460469231731687303715884105729",
    "1.70141183460469231731687303715884105727",
    "0.00000000000000000000170141183460469231731687303715884105727",
    "3",
    "7",
    "1024",
    "0.8",
    "99999999999999999999999999999999999999999",
};

TEST(DecimalForms, BoundaryValuesGiveWhatGmpGives) {
    for (const char* textA : kBoundaryValues) {
        const Decimal a = d(textA);
        EXPECT_EQ(a.toStdString(), gmp(a).toStdString()) << textA;
        // 10^18 is the largest power of ten below 2^63 and 10^38 the largest below 2^127, so
        // places 18 and 19, and 38 and 39, lie on both sides of what one and two words can hold.
        // Negative places round to the left of the decimal point.
        for (const Op op : kRoundingOps)
            for (const int places : {-20, -1, 0, 2, 18, 19, 20, 38, 39}) EXPECT_TRUE(checkOp(op, a, a, places));
        EXPECT_TRUE(checkOp(Op::Negate, a, a));
        EXPECT_TRUE(checkOp(Op::Abs, a, a));
        // Pairs are run in both orders, because subtraction and division depend on it, and each
        // value also meets itself. The "0" in the list sends checkOp through its division by zero
        // branch.
        for (const char* textB : kBoundaryValues) {
            const Decimal b = d(textB);
            for (const Op op : kBinaryOps) EXPECT_TRUE(checkOp(op, a, b));
            EXPECT_TRUE(checkComparison(a, b));
        }
    }
}

// The expected text together with the form that must hold it, which equality alone would not show.
struct FormCase {
    std::string result;
    Held held;
};

TEST(DecimalForms, ResultsMoveToAWiderFormOnlyWhenTheyMust) {
    const Decimal max64 = d("9223372036854775807");
    // Signed words reach one further below zero than above it, so this value fits in one word
    // while its negation needs two.
    const Decimal min64 = d("-9223372036854775808");
    const Decimal max128 = d("170141183460469231731687303715884105727");
    // The form follows the digits without the decimal point, not the size of the value:
    // 0.33333333333333333333 needs two words because twenty threes exceed 2^63. Likewise
    // 3037000499 squared stays just under that limit and 3037000500 squared passes it. A quotient
    // that terminates is kept in full, such as 1 / 2^40 with 40 places, while 1e-20 / 3 is cut at
    // twenty places and becomes 0.
    const std::pair<Decimal, FormCase> cases[] = {
        {max64, {"9223372036854775807", Held::Small}},
        {max64 + Decimal(1), {"9223372036854775808", Held::Wide}},
        {min64, {"-9223372036854775808", Held::Small}},
        {min64 - Decimal(1), {"-9223372036854775809", Held::Wide}},
        {-min64, {"9223372036854775808", Held::Wide}},
        {(max64 + Decimal(1)) - Decimal(1), {"9223372036854775807", Held::Small}},
        {d("3037000499") * d("3037000499"), {"9223372030926249001", Held::Small}},
        {d("3037000500") * d("3037000500"), {"9223372037000250000", Held::Wide}},
        {d("0.3037000500") * d("30.37000500"), {"9.22337203700025", Held::Small}},  // trailing zeros fall away
        {max128, {"170141183460469231731687303715884105727", Held::Wide}},
        {max128 + Decimal(1), {"170141183460469231731687303715884105728", Held::Gmp}},
        {(max128 + Decimal(1)) - Decimal(1), {"170141183460469231731687303715884105727", Held::Wide}},
        {max64 * max64, {"85070591730234615847396907784232501249", Held::Wide}},
        {max128 * Decimal(10), {"1701411834604692317316873037158841057270", Held::Gmp}},
        {Decimal(1) / Decimal(3), {"0.33333333333333333333", Held::Wide}},
        {Decimal(125000) / Decimal(7), {"17857.14285714285714285714", Held::Wide}},
        {(Decimal(125000) / Decimal(7)).ceil(2), {"17857.15", Held::Small}},
        {max64 / Decimal(3), {"3074457345618258602.33333333333333333333", Held::Gmp}},
        {d("0.5") + d("0.5"), {"1", Held::Small}},
        {d("1e-20") / Decimal(3), {"0", Held::Small}},
        {Decimal(1) / d("9223372036854775808"),
         {"0.000000000000000000108420217248550443400745280086994171142578125", Held::Gmp}},
        {Decimal(1) / d("1099511627776"), {"0.0000000000009094947017729282379150390625", Held::Wide}},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(value.toStdString(), expected.result);
        // Compares names instead of enumerators, so a failure prints "small" or "wide".
        EXPECT_EQ(heldName(DecimalForms::heldAs(value)), heldName(expected.held)) << expected.result;
    }
}

TEST(DecimalForms, EqualityAndOrderingHoldAcrossForms) {
    EXPECT_EQ(d("1.50"), gmp(d("1.5")));
    EXPECT_EQ(gmp(d("1.5")), d("1.50"));
    EXPECT_LT(d("1.49"), gmp(d("1.5")));
    EXPECT_GT(gmp(d("-1.49")), d("-1.5"));
    EXPECT_EQ(d("9223372036854775808") - d("1"), gmp(d("9223372036854775807")));
    EXPECT_LT(d("9223372036854775807"), d("9223372036854775808"));
    EXPECT_LT(d("-9223372036854775809"), d("-9223372036854775808"));
    // Bringing these two to a common scale would push the large one far beyond two words, so the
    // ordering must cope with an alignment that does not fit.
    EXPECT_GT(d("0.00000000000000000000000000001"), d("-170141183460469231731687303715884105728"));
    EXPECT_EQ(gmp(d("0")), Decimal());
    EXPECT_TRUE(gmp(d("-0.00")).isZero());
    EXPECT_EQ(gmp(d("12.5")).scale(), 1);
}

TEST(DecimalForms, CopiesAndMovesKeepTheValueInEveryForm) {
    // The three texts are held in one word, in two words and in GMP, in that order.
    for (const char* text : {"12.5", "9223372036854775808", "99999999999999999999999999999999999999999.5"}) {
        const Decimal original = d(text);
        Decimal copy = original;
        Decimal moved = std::move(copy);
        // Starts in one word, so the third text makes the copy assignment go from words to GMP.
        Decimal assigned(3);
        assigned = moved;
        // Starts in GMP, so the first two texts make the move assignment replace a GMP integer
        // with plain words. The copy into assigned has to come first, as moved is not read again
        // after this move.
        Decimal reassigned = gmp(d("1"));
        reassigned = std::move(moved);
        reassigned = reassigned;  // self-assignment keeps the value
        EXPECT_EQ(assigned.toStdString(), text);
        EXPECT_EQ(reassigned.toStdString(), text);
        EXPECT_EQ(assigned, reassigned);
    }
}

// A random value of one of the shapes that meet in practice and at the limits.
class ValueSource {
public:
    // The generator is the only state, so the values depend on the seed and on the order of the
    // calls.
    explicit ValueSource(std::uint64_t seed) : _random(seed) {}

    // Gives 0 to bound - 1, so bound must be at least 1. The slight bias of the modulo does not
    // matter for choosing test values.
    std::uint64_t next(std::uint64_t bound) { return _random() % bound; }

    Decimal value() {
        // Four of the ten outcomes are everyday amounts and the other six get one share each, so
        // ordinary values keep meeting extreme ones.
        switch (next(10)) {
            case 0:
            case 1:
            case 2:
            case 3:  // a price, quantity or percentage
                return withScale(std::to_string(next(2000000000)), static_cast<int>(next(5)));
            case 4:  // next to the limit of one word
                // Runs from 9223372036854774808 to 9223372036854775808. The top value is one too
                // many for a positive word but still fits with a minus sign.
                return withScale(std::to_string(9223372036854775807ULL - next(1000) + next(2)),
                                 static_cast<int>(next(21)));
            case 5:  // next to the limit of two words
                // The prefix is 2^127 - 1 without its last two digits, 27. Endings 10 to 27
                // therefore fit in two words and 28 to 39 do not, except for 28 with a minus sign.
                return withScale("1701411834604692317316873037158841057" + std::to_string(10 + next(30)),
                                 static_cast<int>(next(40)));
            case 6:  // any width up to two words
                return withScale(digits(1 + next(38)), static_cast<int>(next(26)));
            case 7:  // beyond two words
                // Leading zeros can come out of digits, so a few of these values are shorter than
                // 39 digits and may fit in words after all.
                return withScale(digits(39 + next(25)), static_cast<int>(next(30)));
            case 8:  // tiny
                return withScale(std::to_string(1 + next(999)), 15 + static_cast<int>(next(20)));
            default:  // a power of 2 or 5: quotients by these terminate after many places
                return power(next(2) == 0 ? 2 : 5, static_cast<int>(next(100)), static_cast<int>(next(10)));
        }
    }

private:
    std::string digits(std::uint64_t count) {
        std::string text;
        for (std::uint64_t i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + next(10)));
        return text;
    }

    Decimal withScale(const std::string& unscaled, int scale) {
        const std::string sign = next(2) == 0 ? "-" : "";
        // The scale is written as an exponent, so "1999" at scale 2 is parsed from "1999e-2" as
        // 19.99. Scales here stay below 40, within the exponents that parse accepts.
        return d(sign + unscaled + "e-" + std::to_string(scale));
    }

    Decimal power(int base, int exponent, int scale) {
        Decimal result = gmp(Decimal(next(2) == 0 ? 1 : -1));
        // Each product is put back into GMP, so the power is built by GMP arithmetic and does not
        // lean on the word forms under test.
        for (int i = 0; i < exponent; ++i) result = gmp(result * gmp(Decimal(base)));
        return result * d("1e-" + std::to_string(scale));
    }

    std::mt19937_64 _random;
};

TEST(DecimalForms, AMillionRandomOperationsGiveWhatGmpGives) {
    // A fixed seed makes a failure come back at the same operation number when the test is run
    // again.
    constexpr std::uint64_t kSeed = 20261214;
    constexpr int kOperations = 1000000;
    ValueSource source(kSeed);
    // Results go back into the pool so chains of operations are covered too.
    std::vector<Decimal> pool;
    for (int i = 0; i < 64; ++i) pool.push_back(source.value());
    int failures = 0;
    // Stops after twenty failures, since one broken operation would otherwise flood the log.
    for (int i = 0; i < kOperations && failures < 20; ++i) {
        // This refers into the pool, and slots are overwritten further down in the same pass, so a
        // must not be read after that; b is a copy and stays valid.
        const Decimal& a = pool[source.next(pool.size())];
        const Decimal b = source.next(8) == 0 ? source.value() : pool[source.next(pool.size())];
        const auto choice = source.next(12);
        // Gives -5 to 24 places, which covers rounding left of the decimal point and past the
        // twenty places of a cut quotient.
        const int places = static_cast<int>(source.next(30)) - 5;
        ::testing::AssertionResult outcome = ::testing::AssertionSuccess();
        if (choice < 4) {
            const Op op = kBinaryOps[choice];
            outcome = checkOp(op, a, b);
            // checkOp reports success when both paths refuse a zero divisor, but apply would throw
            // for it, so that case must not get any further.
            if (outcome && !(op == Op::Divide && b.isZero())) {
                Decimal result = apply(op, a, b, 0);
                // Keep the pool from growing without end.
                if (result.toStdString().size() < 70) pool[source.next(pool.size())] = std::move(result);
            }
        } else if (choice < 8) {
            outcome = checkOp(kRoundingOps[choice - 4], a, b, places);
        } else if (choice == 8) {
            outcome = checkOp(source.next(2) == 0 ? Op::Negate : Op::Abs, a, b);
        } else if (choice == 9) {
            outcome = checkComparison(a, b);
        } else if (choice == 10) {
            // Text is the common ground of these tests, so it must read back to the same value in
            // the narrowest form.
            const auto reparsed = Decimal::tryParse(a.toStdString());
            if (!reparsed || !sameAsGmp(*reparsed, gmp(a)))
                outcome = ::testing::AssertionFailure() << "text of " << a.toStdString() << " does not read back";
        } else {
            // Fresh values keep entering the pool, because a zero that gets in breeds more zeros
            // through multiplication.
            pool[source.next(pool.size())] = source.value();
        }
        if (!outcome) {
            ++failures;
            ADD_FAILURE() << "operation " << i << ": " << outcome.message();
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
