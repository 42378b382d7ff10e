#pragma once

// The two prints of the delivery dialog: the delivery note for the courier
// and the order itself, on the receipt printer or on A4/A5 sheets. They
// never throw: each answers the text its snack bar shows, empty when the
// print dialog was closed (nothing printed, nothing to say).
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/pos_settings.h"
#include "domain/date_time.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class ProviderContainer;

/// What both prints read of the application, gathered when a button is pressed.
struct DeliveryPrintContext {
    std::optional<PosSettings> settings{};  ///< none while they load
    std::optional<SystemParams> params{};   ///< none while they load
    std::optional<QString> hotline{};       ///< the signed-in store's hotline
    int copies = 1;                         ///< invoice copies of the store parameters
};

/// Who receives the order, where and when, as typed in the dialog.
struct DeliveryRecipient {
    QString recipient;
    QString phone;
    QString address;
    DateTime deliveryAt;
};

DeliveryPrintContext deliveryPrintContext(ProviderContainer& container);

/// The delivery note: text on K58/K80 (32 or 48 characters a line), a PDF on
/// A4/A5. The snack bar text: printed, no printer, or the print error.
QCoro::Task<QString> printDeliverySlip(DeliveryPrintContext context, SaleDocument order, DeliveryRecipient recipient);

/// The order as a provisional bill: text on K58/K80, a PDF on A4/A5 with the
/// document's own customer phone and address.
QCoro::Task<QString> printDeliveryOrder(DeliveryPrintContext context, SaleDocument order);

}  // namespace vyk
