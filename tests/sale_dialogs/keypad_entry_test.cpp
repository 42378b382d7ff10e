/*
 * Checks how amounts are entered on a keypad and turned into reductions or surcharges. An entry
 * starts from a Decimal but is edited as text, so half-typed forms such as "5." can exist; the
 * text becomes a number only when it is submitted. Keyboard events are first mapped to an action,
 * and pasted text is filtered into the same entry. The last two tests check the bounds applied on
 * submit. Cases build their own entries and share no state.
 */
#include "application/sale_dialogs/keypad_entry.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vyk {
namespace {

// Expected numbers are parsed from text, so fractions such as 12.5 never pass through a double.
Decimal keypadDec(const char* text) {
    return Decimal::parse(std::string_view(text));
}

// The text on display and the number submitted are listed apart because they can differ: "0005" is
// shown while 5 is submitted.
struct KeypadKeysCase {
    const char* initial;
    QStringList keys;
    const char* value;
    const char* submitted;
};

TEST(KeypadEntry, KeysOfTheReductionAndPriceKeypads) {
    const KeypadKeysCase cases[] = {
        {"15000", {"2"}, "2", "2"},          // the first key replaces the pre-filled value
        {"15000", {"<"}, "1500", "1500"},    // a first backspace edits it
        {"0", {"."}, "0.", "0"},             // a point on nothing is "0."
        {"0", {"5", "."}, "5.", "5"},        // a trailing point is dropped on submit
        {"0", {"0", "5"}, "5", "5"},         // "0" gives way
        {"0", {"000"}, "000", "0"},
        {"0", {"000", "5"}, "0005", "5"},
        {"0", {"1", ".", "2", ".", "5"}, "1.25", "1.25"},  // a second point is ignored
        {"12.5", {"<", "<"}, "12", "12"},
    };
    for (const auto& c : cases) {
        // A new entry for each row matters: the first key acts differently from later ones, so a
        // reused entry would append "2" instead of replacing 15000.
        KeypadEntry entry = KeypadEntry::startingAt(keypadDec(c.initial));
        for (const auto& key : c.keys) keypadKey(entry, key);
        EXPECT_EQ(entry.value, QString::fromLatin1(c.value)) << c.initial << " " << c.keys.join(' ').toStdString();
        EXPECT_EQ(parseRawAmount(entry.value), keypadDec(c.submitted)) << c.keys.join(' ').toStdString();
    }
    KeypadEntry cleared = KeypadEntry::startingAt(keypadDec("9"));
    keypadClear(cleared);
    // A backspace on an entry already cleared must leave it empty.
    keypadKey(cleared, QStringLiteral("<"));
    EXPECT_EQ(cleared.value, QString());
}

TEST(KeypadEntry, PastedTextAndKeys) {
    KeypadEntry entry = KeypadEntry::startingAt(keypadDec("0"));
    // Letters, blanks and the currency sign are skipped, the comma becomes the decimal point and
    // the later point is ignored, so "1a2,3.4 đ" leaves 12.34.
    keypadTextInput(entry, QStringLiteral("1a2,3.4 đ"));
    EXPECT_EQ(entry.value, QStringLiteral("12.34"));

    using Kind = KeypadKeyAction::Kind;
    struct Case {
        int key;
        const char* text;
        // False stands for a key release, which must give no action, or each stroke would count
        // twice.
        bool press;
        Kind kind;
        // The key to hand on to the entry, empty for actions other than a digit. A comma arrives
        // here already turned into a point.
        const char* digit;
    };
    const Case cases[] = {
        {Qt::Key_Backspace, "", true, Kind::backspace, ""}, {Qt::Key_Delete, "", true, Kind::backspace, ""},
        {Qt::Key_Return, "\r", true, Kind::submit, ""},     {Qt::Key_Enter, "\r", true, Kind::submit, ""},
        {Qt::Key_Escape, "", true, Kind::cancel, ""},       {Qt::Key_7, "7", true, Kind::digit, "7"},
        {Qt::Key_Comma, ",", true, Kind::digit, "."},       {Qt::Key_Period, ".", true, Kind::digit, "."},
        {Qt::Key_A, "a", true, Kind::none, ""},             {Qt::Key_7, "7", false, Kind::none, ""},
    };
    for (const auto& c : cases) {
        const auto action = keypadKeyAction(c.key, QString::fromLatin1(c.text), c.press);
        EXPECT_EQ(action.kind, c.kind) << c.key;
        EXPECT_EQ(action.digit, QString::fromLatin1(c.digit)) << c.key;
    }
}

struct AdjustmentCase {
    const char* typed;
    bool percent;
    // The largest reduction allowed, itself included: 200000 passes against 200000 and 250000 does
    // not. Without it a percentage is still held to 100.
    std::optional<const char*> max;
    std::optional<const char*> value;  ///< none: the dialog stays open
};

// Empty text and text with several points read as 0 and are accepted; only a value above its bound
// gives no result.
TEST(Adjustment, ApplyReadsAndBoundsTheReduction) {
    const AdjustmentCase cases[] = {
        {"100", true, std::nullopt, "100"},
        {"100.5", true, std::nullopt, std::nullopt},
        {"", true, std::nullopt, "0"},
        {"2,5", true, std::nullopt, "2.5"},  // a percent's comma is its decimal mark
        {"2.5", true, std::nullopt, "2.5"},
        {"150", true, std::nullopt, std::nullopt},
        {"1,500", false, std::nullopt, "1500"},  // an amount's comma groups thousands
        {"1.2.3", false, std::nullopt, "0"},
        {"1.500.000", false, std::nullopt, "0"},
        // Above its base a reduction would turn the sale into a refund.
        {"250000", false, "200000", std::nullopt},
        {"200000", false, "200000", "200000"},
    };
    for (const auto& c : cases) {
        const std::optional<Decimal> max = c.max ? std::optional<Decimal>(keypadDec(*c.max)) : std::nullopt;
        const auto result = applyAdjustment(QString::fromUtf8(c.typed), c.percent, max);
        // An ASSERT, so that past this line a result also means the row has an expected value to
        // read.
        ASSERT_EQ(result.has_value(), c.value.has_value()) << c.typed;
        if (result) {
            EXPECT_EQ(result->value, keypadDec(*c.value)) << c.typed;
            EXPECT_EQ(result->isPercent, c.percent);
        }
    }
}

// The first flag says percent, the second says reduction. 150 percent and 300000 on a base of
// 200000 are refused as reductions but pass as surcharges, and exactly 100 percent is still a
// valid reduction.
TEST(Adjustment, KeypadReductionIsBoundedSurchargeIsNot) {
    KeypadEntry entry{QStringLiteral("150"), false};
    EXPECT_FALSE(submitKeypadAdjustment(entry, true, true).has_value());
    EXPECT_EQ(submitKeypadAdjustment(entry, true, false)->value, Decimal(150));
    entry.value = QStringLiteral("300000");
    EXPECT_FALSE(submitKeypadAdjustment(entry, false, true, Decimal(200000)).has_value());
    EXPECT_EQ(submitKeypadAdjustment(entry, false, false, Decimal(200000))->value, Decimal(300000));
    entry.value = QStringLiteral("100");
    EXPECT_EQ(submitKeypadAdjustment(entry, true, true)->value, Decimal(100));
}

}  // namespace
}  // namespace vyk
