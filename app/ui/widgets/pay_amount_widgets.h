#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "ui/widgets/v1_button.h"

namespace vyk {

class KitElidedLabel;

/// A typed amount of the payment dialogs: a framed box with the value
/// right-aligned in tabular digits. The active field has a thicker, lighter
/// frame; focus or a tap makes it active.
class PayAmountField : public QWidget {
    Q_OBJECT
public:
    explicit PayAmountField(std::function<void()> onActivate, QWidget* parent = nullptr);

    void setValue(const QString& value);
    const QString& value() const { return _value; }
    void setActive(bool active);
    bool isActive() const { return _active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> _onActivate;
    QString _value;
    bool _active = false;
};

/// The yellow "… + Print" action of the payment dialogs, with dark text.
V1ButtonStyle payPrintButtonStyle(qreal minWidth);

/// A label on the left and a bold amount on the right.
class PayAmountRow : public QWidget {
    Q_OBJECT
public:
    PayAmountRow(const QString& label, qreal fontSize, QWidget* parent = nullptr);
    void setAmountText(const QString& text);
    void setAmountColor(const QColor& color);
    QString amountText() const;

private:
    KitElidedLabel* _amount = nullptr;
};

}  // namespace vyk
