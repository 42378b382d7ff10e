/*
 * Works out what the order panel shows, as finished texts, colours and button states, from one set
 * of inputs. of() builds a new view on each call and keeps nothing, so a change shows only when it
 * is called again with new inputs. It settles first whether there is an order and whether that
 * order is a booking still to come, because the subtitle, the customer band and the buttons depend
 * on those answers. The static helpers format single pieces and use nothing but their arguments
 * and the current language.
 */
#include "application/restaurant/order_panel_view.h"

#include <QStringList>
#include <algorithm>

#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString orderPanelTwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Only a final ".0" is cut: "10.0" becomes "10", while "2.5" stays.
QString orderPanelDecimalText(const Decimal& value) {
    QString text = value.toString();
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
}

}  // namespace

QString OrderPanelView::elapsedText(const DateTime& openedAt, const DateTime& now) {
    const std::int64_t micros = now.microsecondsSinceEpoch() - openedAt.microsecondsSinceEpoch();
    // Part minutes are dropped, so 59 seconds read as 0. An opening time ahead of the clock also
    // gives 0, and the upper limit of 5940 minutes stops the text at "99h00".
    const std::int64_t minutes = std::clamp<std::int64_t>(micros / 60'000'000, 0, 5940);
    if (minutes < 60) return QString::number(minutes) + QChar(0x2032);
    // The minutes are padded so that 125 minutes read "2h05" and not "2h5".
    return QString::number(minutes / 60) + QLatin1Char('h') + orderPanelTwoDigits(static_cast<int>(minutes % 60));
}

QString OrderPanelView::statusText(OrderPanelTableStatus status) {
    switch (status) {
    case OrderPanelTableStatus::free:
        return pickText("Trống", "Free", "Libre");
    case OrderPanelTableStatus::busy:
        return pickText("Có khách", "Occupied", "Occupée");
    case OrderPanelTableStatus::printed:
        return pickText("Đã in tạm tính", "Bill printed", "Addition imprimée");
    case OrderPanelTableStatus::reserved:
        return pickText("Đặt trước", "Reserved", "Réservée");
    }
    // The switch has no default, so a compiler can warn when a new status is not handled; this
    // line only serves a value outside the enum.
    return {};
}

QRgb OrderPanelView::statusRgb(OrderPanelTableStatus status) {
    switch (status) {
    case OrderPanelTableStatus::free:
        return 0xFF5A5A5F;
    case OrderPanelTableStatus::busy:
        return 0xFFD9695C;
    case OrderPanelTableStatus::printed:
        return 0xFF55B07E;
    case OrderPanelTableStatus::reserved:
        return 0xFFD4AE3A;
    }
    // Same grey as a free table. A new status needs its colour here and its text in statusText().
    return 0xFF5A5A5F;
}

QString OrderPanelView::unsentText(const QString& quantity) {
    return quantity + pickText(" chưa báo bếp", " not sent to kitchen", " non envoyé(s) en cuisine");
}

QString OrderPanelView::linePriceText(const QString& unitPrice, const QString& quantity, const QString& unit) {
    QString text = unitPrice + QStringLiteral(" × ") + quantity;
    if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
    return text;
}

OrderPanelView OrderPanelView::of(const Inputs& in) {
    OrderPanelView view;
    view.twoRowLines = !in.compact;
    view.lineDiscountLocked = in.lacksDiscount;
    view.linePriceLocked = in.lacksEditPrice;
    // Points into `in`, which outlives this call; null stands for "no order" in all the tests
    // below.
    const SaleDocument* order = in.order ? &*in.order : nullptr;
    view.hasOrder = order != nullptr;
    view.title = in.table ? in.table->tableName : pickText("Chưa chọn bàn", "No table selected", "Aucune table sélectionnée");
    // A check-in time still ahead makes the order a booking. Once that time is reached, the same
    // order counts as seated on the next call: the subtitle changes to the elapsed time, and Pay
    // and Print can take the place of Serving.
    view.booked = order && order->checkinDate && *order->checkinDate > in.now;
    // Without both a table and an order the status fields keep their defaults.
    if (in.table && order) {
        OrderPanelTableStatus status = OrderPanelTableStatus::free;
        if (in.occupied) {
            // Reserved wins over printed, and printed over busy. The flags count only for an
            // occupied table; otherwise the status stays free even though there is an order.
            status = in.reserved  ? OrderPanelTableStatus::reserved
                     : in.printed ? OrderPanelTableStatus::printed
                                  : OrderPanelTableStatus::busy;
        }
        view.status = status;
        view.statusLabel = statusText(status);
        view.statusColor = statusRgb(status);
    }
    if (order) {
        // Parts that do not apply are left out before joining, so no separator is left hanging:
        // "1h05 · 4 guests", or just "4 guests" for an order without a check-in time.
        QStringList parts;
        if (view.booked) {
            const QDateTime at = order->checkinDate->toLocal().toQDateTime();
            parts << pickText("Đặt ", "Booked ", "Réservée ") + orderPanelTwoDigits(at.time().hour()) + QLatin1Char(':') +
                         orderPanelTwoDigits(at.time().minute());
        } else if (order->checkinDate) {
            parts << elapsedText(*order->checkinDate, in.now);
        }
        if (order->numOfGuest > 0) {
            parts << QString::number(order->numOfGuest) + pickText(" khách", " guests", " convives");
        }
        if (order->code && !order->code->isEmpty()) parts << *order->code;
        view.subtitle = parts.join(QStringLiteral(" · "));
    }
    view.amount = fmtMoney(order ? order->amount : Decimal());
    if (!order) {
        view.hint = pickText("Chọn một bàn để bắt đầu gọi món", "Pick a table to start ordering",
                             "Choisissez une table pour commencer la commande");
    } else if (order->details.empty()) {
        view.hint = pickText("Chưa gọi món", "Nothing ordered yet", "Aucun plat commandé");
    }

    // Customer band.
    if (order) {
        // The customer's name comes first, then the number of guests; the walk-in text is left for
        // an order with neither.
        if (order->customerName && !order->customerName->isEmpty()) {
            view.customerName = *order->customerName;
        } else if (order->numOfGuest < 1) {
            view.customerName = pickText("Khách lẻ", "Walk-in customer", "Client de passage");
        } else {
            view.customerName =
                QString::number(order->numOfGuest) + pickText(" khách", " guests", " convives");
        }
        const std::int64_t points = order->memberCurrentPoints.value_or(0);
        // Points are shown only for an order with a customer id, and each part only when above
        // zero: a balance of 120 with 5 earned gives "Points: 120 · Earned: +5".
        if (!order->customerId.isEmpty() && (order->loyaltyPoints >= 1 || points >= 1)) {
            QStringList pointParts;
            if (points > 0) pointParts << pickText("Điểm: ", "Points: ", "Points : ") + fmtInt(points);
            if (order->loyaltyPoints > 0) {
                pointParts << pickText("Tích: +", "Earned: +", "Gagnés : +") + fmtInt(order->loyaltyPoints);
            }
            view.customerPoints = pointParts.join(QStringLiteral(" · "));
        }
        // Only a specific customer can be cleared; the default one has nothing to go back to.
        view.clearCustomer = !order->customerId.isEmpty() && !order->isDefaultCustomer;
        // The long label leaves the customer's name too little room in English and French.
        const QString longLabel = pickText("Chiết khấu", "Invoice Discount", "Réduction de facture");
        // The limit of 12 characters lets the Vietnamese label (10) through and shortens the
        // English (16) and French (20) ones. A compact panel takes the short label in every
        // language.
        view.discountLabel = in.compact || longLabel.size() > 12 ? pickText("CK", "Disc.", "Rem.") : longLabel;
        // A percentage above zero is shown in place of the amount, so 10.0 reads "10%" even when
        // the order has a reduction amount too.
        view.discountText = order->reductionPercent > Decimal()
                                ? orderPanelDecimalText(order->reductionPercent) + QLatin1Char('%')
                                : fmtMoney(order->reductionAmount);
        view.discountMuted = order->reductionPercent <= Decimal() && order->reductionAmount <= Decimal();
        view.discountLocked = in.lacksDiscount;
        view.staffLabel = pickText("NV Bán hàng:", "Staff:", "Employé:");
    }

    // Buttons.
    const bool empty = !order || order->details.empty();
    // Serving and Pay test `booked` in opposite ways, as Print does, so a booking is offered
    // Serving where a seated order gets the other two.
    view.serving = {view.booked, true, pickText("Phục vụ", "Serving", "Service"), false};
    view.pay = {!view.booked && in.canPay, !empty, pickText("Thanh toán", "Pay", "Payer"), in.lacksSell};
    const QString kitchen = pickText("Bếp", "Kitchen", "Cuisine");
    // Needs an order, a pending quantity and no send under way, which keeps a second press from
    // sending the same lines again. The label keeps its number during a send: 3 pending reads
    // "Kitchen(3)".
    view.kitchen = {true, order && !in.sending && in.pendingKitchen.has_value(),
                    in.pendingKitchen ? kitchen + QLatin1Char('(') + orderPanelDecimalText(*in.pendingKitchen) +
                                            QLatin1Char(')')
                                      : kitchen,
                    false};
    view.print = {!view.booked && in.canPrint, !empty, pickText("In", "Print", "Imprimer"), false};
    view.cancel = {true, order != nullptr, pickText("Hủy", "Cancel", "Annuler"), in.lacksVoid};
    return view;
}

}  // namespace vyk
