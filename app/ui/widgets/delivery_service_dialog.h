#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "application/delivery/delivery_dialog_state.h"
#include "domain/sale/sale_document.h"

class QLabel;

namespace vyk {

class ProviderContainer;
class V1Button;
class V1TextInput;

/// The delivery dialog's body: recipient, phone, address, the delivery day
/// and time, bound to a DeliveryDialogState. The print buttons live in the
/// dialog's action row (see `actions`).
class DeliveryServicePanel : public QWidget {
    Q_OBJECT
public:
    DeliveryServicePanel(ProviderContainer& container, SaleDocument order, QPointer<QWidget> screen,
                         QWidget* parent = nullptr);

    const DeliveryDialogState& state() const { return _state; }
    V1TextInput* recipientField() const { return _recipient; }
    V1TextInput* phoneField() const { return _phone; }
    V1TextInput* addressField() const { return _address; }
    V1Button* dateButton() const { return _dateButton; }
    V1Button* timeButton() const { return _timeButton; }
    /// "Print order" and "Print delivery slip"; each press starts a print.
    QList<QWidget*> actions();

    /// The picked values, as the pickers hand them back.
    void pickDate(const QDate& date);
    void pickTime(const QTime& time);

private:
    void refreshWhen();
    QCoro::Task<> runPickDate();
    QCoro::Task<> runPickTime();

    ProviderContainer* _container;
    SaleDocument _order;
    QPointer<QWidget> _screen;
    DeliveryDialogState _state;
    V1TextInput* _recipient = nullptr;
    V1TextInput* _phone = nullptr;
    V1TextInput* _address = nullptr;
    V1Button* _dateButton = nullptr;
    V1Button* _timeButton = nullptr;
};

/// Opens the delivery dialog over `screen` for the placed order and
/// completes when the cashier closes it. The order is not changed.
QCoro::Task<> showDeliveryServiceDialog(QWidget* screen, ProviderContainer& container, SaleDocument order);

/// After an order is placed: asks whether it needs delivery and, on "Open"
/// while the screen is still there, opens the delivery dialog.
QCoro::Task<> maybePrintDeliveryService(QWidget* screen, ProviderContainer& container, SaleDocument order);

}  // namespace vyk
