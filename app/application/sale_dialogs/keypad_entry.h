#pragma once

// The keypad dialogs' entry logic (reduction, price and quantity keypads),
// free of widgets. Kept inline: each piece is a few lines the dialogs and
// their tests share.
#include <QString>
#include <QtCore/qnamespace.h>
#include <optional>
#include <utility>

#include "application/sale/adjustment_value.h"

#include "core/money_format.h"
#include "domain/decimal.h"

namespace vyk {

/// A keypad's typed value: raw text ("." the only decimal mark) and whether
/// the first key is still to replace the pre-filled value.
struct KeypadEntry {
    QString value;
    bool fresh = true;

    /// Pre-filled with the plain form of `initial` when it is above 0.
    static KeypadEntry startingAt(const Decimal& initial) {
        return KeypadEntry{initial > Decimal(0) ? plainAmount(initial) : QString(), true};
    }
};

/// One key of the reduction and price keypads: "<" is backspace; the first
/// other key replaces the pre-filled value; one "." at most; "0" gives way.
inline void keypadKey(KeypadEntry& entry, const QString& key) {
    if (entry.fresh && key != QLatin1String("<")) entry.value.clear();
    entry.fresh = false;
    if (key == QLatin1String("<")) {
        entry.value.chop(1);
    } else if (key == QLatin1String(".")) {
        if (!entry.value.contains(QLatin1Char('.'))) entry.value = (entry.value.isEmpty() ? QStringLiteral("0") : entry.value) + QLatin1Char('.');
    } else if (entry.value == QLatin1String("0")) {
        entry.value = key;
    } else {
        entry.value += key;
    }
}

/// The "C" key.
inline void keypadClear(KeypadEntry& entry) {
    entry.value.clear();
    entry.fresh = false;
}

/// Text typed or pasted into the price keypad's hidden field: digits in
/// order, "," or "." as the point, anything else dropped.
inline void keypadTextInput(KeypadEntry& entry, const QString& text) {
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            keypadKey(entry, QString(c));
        } else if (c == u'.' || c == u',') {
            keypadKey(entry, QStringLiteral("."));
        }
    }
}

/// What a key press means to a keypad dialog.
struct KeypadKeyAction {
    enum class Kind { none, backspace, cancel, digit, submit };
    Kind kind = Kind::none;
    QString digit{};  ///< for `digit`: "0"…"9" or "."
};

/// Key-downs and repeats only: Backspace/Delete, Enter, Escape, a digit
/// character, "." or "," (as "."); anything else is left to the screen.
inline KeypadKeyAction keypadKeyAction(int key, const QString& text, bool isPressOrRepeat) {
    using Kind = KeypadKeyAction::Kind;
    if (!isPressOrRepeat) return {};
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) return {Kind::backspace};
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return {Kind::submit};
    if (key == Qt::Key_Escape) return {Kind::cancel};
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') return {Kind::digit, text};
    if (text == QLatin1String(".") || text == QLatin1String(",")) return {Kind::digit, QStringLiteral(".")};
    return {};
}


/// The adjustment dialog's Apply. Amounts drop every character but digits
/// and "." ("1,500" is 1500); a percent takes "," as its decimal mark
/// ("2,5" is 2.5 %). Unreadable text is 0. A reduction may not exceed its
/// base: a percent above 100, or an amount above `maxAmount` when given,
/// keeps the dialog open (none).
inline std::optional<AdjustmentValue> applyAdjustment(const QString& typed, bool isPercent,
                                                      const std::optional<Decimal>& maxAmount = std::nullopt) {
    QString text;
    for (const QChar c : typed) {
        if ((c >= u'0' && c <= u'9') || c == u'.') {
            text += c;
        } else if (c == u',' && isPercent) {
            text += QLatin1Char('.');
        }
    }
    Decimal value(0);
    if (text.count(QLatin1Char('.')) <= 1 && !text.isEmpty() && text != QLatin1String(".")) {
        value = parseRawAmount(text);
    }
    if (isPercent && value > Decimal(100)) return std::nullopt;
    if (!isPercent && maxAmount && value > *maxAmount) return std::nullopt;
    return AdjustmentValue{value, isPercent};
}

/// The keypad reduction dialog's Save. For a discount the same bounds as the
/// adjustment dialog hold (at most 100 %, at most `maxAmount`); a surcharge
/// (`isDiscount` false) is unbounded.
inline std::optional<AdjustmentValue> submitKeypadAdjustment(const KeypadEntry& entry, bool percent, bool isDiscount,
                                                             const std::optional<Decimal>& maxAmount = std::nullopt) {
    const Decimal value = parseRawAmount(entry.value);
    if (isDiscount && percent && value > Decimal(100)) return std::nullopt;
    if (isDiscount && !percent && maxAmount && value > *maxAmount) return std::nullopt;
    return AdjustmentValue{value, percent};
}

}  // namespace vyk
