/*
 * Lays out the on-screen keypad and turns its labels and physical keys into the same kind of
 * press, so a dialog can handle both in one way. Backspace and clear carry no text, while digits
 * and the decimal point carry what is to be typed.
 */
#include "application/pay/dialogs/number_keypad_keys.h"

#include <Qt>

namespace vyk {

QList<QStringList> numberKeypadRows(bool showDoubleZero, bool showPoint) {
    QStringList last{QStringLiteral("0")};
    if (showDoubleZero) last << QStringLiteral("00");
    if (showPoint) last << QStringLiteral(".");
    return {
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), kNumberKeypadBackspace},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), kNumberKeypadClear},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("000")},
        last,
    };
}

NumberKeypadPress numberKeypadPressForLabel(const QString& label) {
    if (label == kNumberKeypadBackspace) return {NumberKeypadAction::backspace, {}};
    if (label == kNumberKeypadClear) return {NumberKeypadAction::clear, {}};
    // Any label other than the two above passes through as text, so "000" arrives as one press.
    return {NumberKeypadAction::digit, label};
}

std::optional<NumberKeypadPress> numberKeypadPressForKey(int qtKey, const QString& text, bool withCommandModifier) {
    // Tested first, so that Ctrl+5 stays a shortcut and types nothing.
    if (withCommandModifier) return std::nullopt;
    if (qtKey == Qt::Key_Backspace) return NumberKeypadPress{NumberKeypadAction::backspace, {}};
    if (qtKey == Qt::Key_Delete) return NumberKeypadPress{NumberKeypadAction::clear, {}};
    // Qt's digit codes are consecutive, so the offset from Key_0 gives the character.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return NumberKeypadPress{NumberKeypadAction::digit, QString(QChar(u'0' + (qtKey - Qt::Key_0)))};
    // The text is tested as well, for keys that type a separator under another code.
    if (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma || text == QStringLiteral(".") ||
        text == QStringLiteral(","))
        return NumberKeypadPress{NumberKeypadAction::digit, QStringLiteral(".")};
    return std::nullopt;
}

}  // namespace vyk
