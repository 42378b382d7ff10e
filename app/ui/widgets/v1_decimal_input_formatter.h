#pragma once

#include <QRegularExpression>
#include <QString>
#include <QValidator>

namespace vyk {

/// The numeric input rule of quantity and price fields: digits with at most
/// `decimals` after one point, a leading minus when negatives are allowed; a
/// typed comma becomes a point. Anything else is refused outright (Invalid),
/// so the field keeps its old text and caret.
class V1DecimalInputFormatter : public QValidator {
    Q_OBJECT
public:
    V1DecimalInputFormatter(int decimals, bool allowNegative, QObject* parent = nullptr);

    int decimals() const { return _decimals; }
    bool allowNegative() const { return _allowNegative; }

    /// A field's text with its caret.
    struct Value {
        QString text;
        int caret = 0;
        bool operator==(const Value&) const = default;
    };
    /// The value the field takes when an edit turns `oldValue` into `newValue`.
    Value formatEditUpdate(const Value& oldValue, const Value& newValue) const;
    /// Whether `text` (commas already replaced) is accepted.
    bool accepts(const QString& text) const;

    State validate(QString& input, int& pos) const override;

private:
    int _decimals;
    bool _allowNegative;
    QRegularExpression _pattern;
};

}  // namespace vyk
