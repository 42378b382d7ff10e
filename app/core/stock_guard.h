#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "domain/decimal.h"

namespace vyk {

class CurrentSale;
class GuardHost;
struct SaleDocument;
struct SaleLine;

/// The catalogue's stock figures, as the guard needs them.
class StockChecks {
public:
    virtual ~StockChecks() = default;

    /// Nothing when the sale may go on; else the product's stock balance, when
    /// the sale's total of the product (the changed line at `requestedBase`)
    /// would exceed it plus `alreadyDeducted`.
    virtual QCoro::Task<std::optional<Decimal>> stockBlockingBalance(std::optional<QString> balanceOption,
                                                                     std::vector<SaleLine> lines, Decimal requestedBase,
                                                                     QString productId, QString changedLineId,
                                                                     std::optional<Decimal> alreadyDeducted) = 0;
    /// Nothing when the sale may be paid; else the short products, each as its
    /// name and " (<balance> left)", joined by ", ".
    virtual QCoro::Task<std::optional<QString>> stockShortageForPay(SaleDocument document) = 0;
};

using StockNotify = std::function<void(const QString& text)>;

/// Raising a line's quantity is allowed only while the stock holds it;
/// lowering it is never tested. A refusal goes to `notify`, else to the
/// screen's snack bar while it is shown.
QCoro::Task<bool> ensureLineQuantityInStock(GuardHost& host, StockChecks& checks, std::vector<SaleLine> lines,
                                            SaleLine line, Decimal quantity,
                                            std::optional<Decimal> alreadyDeducted = std::nullopt,
                                            StockNotify notify = {});
/// The same for a line of the cart; an edited saved invoice keeps what it held.
QCoro::Task<bool> ensureCartLineQuantityInStock(GuardHost& host, StockChecks& checks, CurrentSale& cart, QString lineId,
                                                Decimal quantity);
QCoro::Task<bool> ensureStockForPay(GuardHost& host, StockChecks& checks, SaleDocument document,
                                    StockNotify notify = {});

/// The rejected-invoice dialog's title and body.
QString invoiceRejectedTitle();
QString invoiceRejectedBody(const QString& reason, const SaleDocument& document, const QString& formattedAmount);

}  // namespace vyk
