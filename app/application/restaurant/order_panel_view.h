#pragma once

#include <QRgb>
#include <QString>
#include <optional>

#include "domain/catalog/dining_table.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/sale/sale_document.h"

namespace vyk {

/// The selected table's state as the order panel's header shows it.
enum class OrderPanelTableStatus { free, busy, printed, reserved };

/// One action button of the order panel.
struct OrderPanelButton {
    bool shown = false;
    bool enabled = false;
    QString label{};
    /// The counter operator lacks the button's key: a lock mark before the label.
    bool locked = false;

    bool operator==(const OrderPanelButton&) const = default;
};

/// What the order panel shows of the selected table and its order, worked
/// out without widgets: header, amount, customer band, hint and buttons.
struct OrderPanelView {
    struct Inputs {
        std::optional<SaleDocument> order{};
        std::optional<DiningTable> table{};
        DateTime now{};
        bool occupied = false;
        bool reserved = false;
        bool printed = false;
        bool canPay = false;
        bool canPrint = false;
        bool sending = false;
        std::optional<Decimal> pendingKitchen{};
        bool compact = false;
        bool lacksSell = false;       ///< "counter.sell"
        bool lacksVoid = false;       ///< "counter.void_draft"
        bool lacksDiscount = false;   ///< "counter.discount"
        bool lacksEditPrice = false;  ///< "counter.edit_price"
    };

    QString title{};
    std::optional<OrderPanelTableStatus> status{};
    QString statusLabel{};
    QRgb statusColor = 0;
    QString subtitle{};
    bool hasOrder = false;
    bool booked = false;
    QString amount{};
    /// Without lines: the centred hint; empty when there are lines.
    QString hint{};
    QString customerName{};
    QString customerPoints{};
    bool clearCustomer = false;
    QString discountLabel{};
    QString discountText{};
    bool discountMuted = true;
    bool discountLocked = false;
    QString staffLabel{};
    /// Lines in two rows (name and note over price × quantity); one row in
    /// the compact size set.
    bool twoRowLines = true;
    /// Lock marks on the lines' discount and money cells.
    bool lineDiscountLocked = false;
    bool linePriceLocked = false;
    OrderPanelButton serving{};
    OrderPanelButton pay{};
    OrderPanelButton kitchen{};
    OrderPanelButton print{};
    OrderPanelButton cancel{};

    static OrderPanelView of(const Inputs& inputs);

    /// The time since `openedAt`: "<m>′" below an hour, else "1h05"; at most 99h00.
    static QString elapsedText(const DateTime& openedAt, const DateTime& now);
    static QString statusText(OrderPanelTableStatus status);
    static QRgb statusRgb(OrderPanelTableStatus status);
    /// "2 not sent to kitchen".
    static QString unsentText(const QString& quantity);
    /// A line's second row: "45.000 × 3", and " bát" when it has a unit.
    static QString linePriceText(const QString& unitPrice, const QString& quantity, const QString& unit);
};

}  // namespace vyk
