#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QPageLayout>
#include <QString>

#include "application/orders/orders_services.h"
#include "core/pos_settings.h"
#include "domain/catalog/location_info.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/pdf_sink.h"

namespace vyk {

class CurrentSale;

/// What the document sheet shows, ready for its widgets.
struct OrderSheetContent {
    struct Line {
        QString name;
        QString detail;  ///< "2 × 15.000" and the reduction, when there is one
        QString amount;  ///< with " đ"
    };
    struct Total {
        QString label;
        QString value;
    };
    QString title;     ///< the code, or the id
    QString subtitle;  ///< the customer, " · " and the date when known
    QString amount;    ///< with " đ"
    std::vector<Line> lines;
    std::vector<Total> totals;  ///< empty without lines
    /// "Could not load the line items from the server." when there are none.
    std::optional<QString> missingLines;

    static OrderSheetContent of(const SaleDocument& document, const AppLocalizations& l);
};

/// The sheet's host: the orders host plus the cart-replacement question and
/// navigation.
class OrderActionsHost : public OrdersHost {
public:
    virtual QCoro::Task<bool> confirm(QString title, QString question, QString noLabel, QString yesLabel) = 0;
    /// Goes to a route, replacing the navigation stack.
    virtual void go(const QString& route) = 0;
};

/// The actions of the orders browser's sheet: reopen in the cart, reprint on
/// the receipt printer, A4 and A5 invoices.
class OrderActions {
public:
    struct Services {
        std::function<std::optional<Session>()> session{};
        /// The device settings; none while they load.
        std::function<std::optional<PosSettings>()> settings{};
        /// The loaded store parameters; none when not loaded.
        std::function<std::optional<SystemParams>()> params{};
        std::function<std::int64_t()> copies{};
        std::function<QCoro::Task<std::optional<LocationInfo>>(QString locationId)> locationDetail{};
        std::function<QString(QString customerCategoryId)> customerCategoryName{};
        std::function<CurrentSale*()> cart{};
        std::function<QCoro::Task<std::optional<QString>>(ThermalReceiptRequest)> sendReceipt{};
        /// Prints a PDF on sheets (the settings pick the printer or the dialog).
        std::function<QCoro::Task<void>(PosSettings, PdfLayoutCallback, QPageLayout, QString)> printSheet{};
        std::function<const AppLocalizations&()> texts{};
    };

    OrderActions(Services services, OrderActionsHost& host);

    /// Reopen acts only on a document whose lines are known.
    static bool canReopen(const SaleDocument& document) { return !document.details.empty(); }
    /// A4 or A5 at 56.69 points from every edge.
    static QPageLayout sheetFormat(bool a5);

    /// Into the cart (editing unless paused, status "4"), after asking when
    /// the cart holds another sale's lines; then "/pos".
    QCoro::Task<void> reopen(SaleDocument document);
    QCoro::Task<void> reprint(SaleDocument document);
    QCoro::Task<void> printOnSheets(SaleDocument document, bool a5);

    /// The store name printed: the settings', or the session's store when the
    /// settings keep the default.
    static QString storeNameFor(const PosSettings& settings, const std::optional<Session>& session);

private:
    const AppLocalizations& texts() const;

    Services _services;
    OrderActionsHost& _host;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
