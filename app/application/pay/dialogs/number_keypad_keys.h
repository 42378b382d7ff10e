#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vyk {

/// What a key of the on-screen number keypad means to the dialog showing it.
enum class NumberKeypadAction { digit, backspace, clear };

/// One press: the action and, for `digit`, the key's own text ("0"-"9",
/// "00", "000" or ".").
struct NumberKeypadPress {
    NumberKeypadAction action = NumberKeypadAction::digit;
    QString text;
    bool operator==(const NumberKeypadPress&) const = default;
};

inline const QString kNumberKeypadBackspace = QStringLiteral("⌫");
inline const QString kNumberKeypadClear = QStringLiteral("C");

/// The keypad's labels row by row; "00" only when `showDoubleZero`, "." only
/// when `showPoint` (a deposit takes whole amounts).
QList<QStringList> numberKeypadRows(bool showDoubleZero, bool showPoint = true);

/// The press a keypad key with `label` makes.
NumberKeypadPress numberKeypadPressForLabel(const QString& label);

/// The press a physical key makes, so a dialog with a keypad works from the
/// keyboard too: digits, "." or "," (both the decimal point), Backspace, and
/// Delete as "C". `qtKey` is a Qt::Key, `text` the event's text. Nothing for
/// any other key, and nothing for a key with Ctrl/Alt held (shortcuts).
std::optional<NumberKeypadPress> numberKeypadPressForKey(int qtKey, const QString& text, bool withCommandModifier);

}  // namespace vyk
