#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "application/sale/payment_outcome.h"
#include "ui/widgets/kit_abstract_button.h"

class QWidget;

namespace vyk {

/// One tile of a payment picker: a picture over its label.
struct PayTileChoice {
    QString iconAsset;  ///< drawn by kitIcon; empty for a tile without a picture
    QString label;
    bool framed = false;  ///< a thin wheat-coloured frame around the picture
};

/// A square tile of the payment pickers: 75 px picture over a label. Takes
/// the keyboard focus (ring), Enter and Space choose it.
class PayTile : public KitAbstractButton {
    Q_OBJECT
public:
    explicit PayTile(PayTileChoice choice, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PayTileChoice _choice;
    bool _hovered = false;
};

/// A picker of tiles in a kit dialog; arrows move between the tiles, the
/// first one starts with the focus. Completes with the chosen index, or
/// nothing when closed (close button, Escape, a tap outside).
QCoro::Task<std::optional<int>> showPayTilePicker(QWidget* context, QString title, QList<PayTileChoice> tiles);

/// The payment method picker: one tile per allowed method; Enter at once is cash.
QCoro::Task<std::optional<PaymentMethod>> showPaymentMethodPicker(QWidget* context, QList<PaymentMethod> methods);

/// The picture of a payment method.
QString paymentMethodIconAsset(PaymentMethod method);

}  // namespace vyk
