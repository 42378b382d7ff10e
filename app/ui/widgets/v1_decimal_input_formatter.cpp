#include "ui/widgets/v1_decimal_input_formatter.h"

namespace vyk {

V1DecimalInputFormatter::V1DecimalInputFormatter(int decimals, bool allowNegative, QObject* parent)
    : QValidator(parent),
      _decimals(qMax(0, decimals)),
      _allowNegative(allowNegative),
      _pattern(QStringLiteral("^%1[0-9]*(\\.[0-9]{0,%2})?$")
                   .arg(allowNegative ? QStringLiteral("-?") : QString())
                   .arg(qMax(0, decimals))) {}

bool V1DecimalInputFormatter::accepts(const QString& text) const {
    if (text.isEmpty()) return true;
    if (text == QLatin1String("-") && _allowNegative) return true;
    if (text == QLatin1String(".")) return true;
    return _pattern.match(text).hasMatch();
}

V1DecimalInputFormatter::Value V1DecimalInputFormatter::formatEditUpdate(const Value& oldValue,
                                                                         const Value& newValue) const {
    QString text = newValue.text;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!accepts(text)) return oldValue;
    return Value{text, std::clamp(newValue.caret, 0, int(text.size()))};
}

QValidator::State V1DecimalInputFormatter::validate(QString& input, int& pos) const {
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!accepts(input)) return Invalid;
    pos = std::clamp(pos, 0, int(input.size()));
    return Acceptable;
}

}  // namespace vyk
