#pragma once

#include <QWidget>
#include <functional>

#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/plain_tool_tip.h"

class QHBoxLayout;

namespace vyk {

class CartHoverFades;

/// The invoice discount and surcharge box: a white rounded box 28 high and
/// at least 80 wide with the value right-aligned; grey when dimmed (zero).
/// A tap (or Enter/Space) runs its action; no tooltip.
class AdjustValueBox : public KitAbstractButton {
    Q_OBJECT
public:
    AdjustValueBox(const QString& value, std::function<void()> onTap, bool dimmed, QWidget* parent = nullptr);

    void setValue(const QString& value, bool dimmed);
    const QString& value() const { return _value; }
    bool dimmed() const { return _dimmed; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _value;
    bool _dimmed;
    CartHoverFades* _fades;
};

/// The document code: a grey receipt icon, a gap of 6 and the code in grey
/// 12.5 semi-bold, cut with an ellipsis; it takes only the room it needs.
class CartCodeLabel : public QWidget {
    Q_OBJECT
public:
    explicit CartCodeLabel(const QString& code, QWidget* parent = nullptr);
    void setCode(const QString& code);
    const QString& code() const { return _code; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The largest of the code's sizes whose text fits the width, else the smallest.
    qreal fittingSize() const;
    void showWholeCodeAsTip();

    QString _code;
};

/// A cart without lines: a large pale receipt icon over the message,
/// centred and scaled down to fit the space.
class CartEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit CartEmptyState(const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    const QString& message() const { return _message; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _message;
};

/// A band of a fixed height with a light vertical gradient and a thin
/// bottom rule; its row holds the content with 12 of horizontal padding.
class CartBand : public QWidget {
    Q_OBJECT
public:
    explicit CartBand(int height, int padding = 12, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return _row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* _row;
};

/// A field label of the cart: dark grey 13, medium weight, one line.
class CartFieldLabel : public QWidget {
    Q_OBJECT
public:
    explicit CartFieldLabel(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return _text; }
    /// A text wider than `width` (> 0) breaks onto two lines when both fit.
    void setWrapWidth(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The text as drawn: one line, or two when it wraps.
    QStringList lines() const;

    QString _text;
    int _wrapWidth = 0;
};

/// The round red remove button, for a place outside a list (customer chips).
class CartRemoveButton : public KitAbstractButton {
    Q_OBJECT
public:
    CartRemoveButton(std::function<void()> onTap, const QString& tooltip, int diameter = 20,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int _diameter;
    CartHoverFades* _fades;
};

}  // namespace vyk
