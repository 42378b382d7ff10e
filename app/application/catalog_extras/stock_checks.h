#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/family.h"
#include "core/stock_guard.h"
#include "domain/decimal.h"

namespace vyk {

class ProviderContainer;
struct SaleDocument;
struct SaleLine;

/// A product's stock balance at the session's store, from the server; none
/// signed out, for an empty id, or when the server gives no figure or cannot
/// be reached (logged).
extern const Family<QString, AsyncCell<std::optional<Decimal>>> productBalanceProvider;

/// Marks every product balance asked for so far stale (after a master-data pull).
void invalidateProductBalances(ProviderContainer& container);

/// Reloads the product's balance and waits for it, so each check sees a fresh
/// server figure.
QCoro::Task<std::optional<Decimal>> freshProductBalance(ProviderContainer& container, QString productId);

/// The balance that refuses raising the product's total in the cart (the
/// changed line at `newBaseQuantity`), or none when the change may go ahead:
/// lowering is never refused, nor is a change while stock is not checked, the
/// parameters or the balance are unknown, or the total stays within the
/// balance plus `alreadyDeducted`.
QCoro::Task<std::optional<Decimal>> stockBlockingBalance(ProviderContainer& container,
                                                         std::optional<QString> balanceOption,
                                                         std::vector<SaleLine> lines, Decimal newBaseQuantity,
                                                         QString productId, QString changedLineId = {},
                                                         std::optional<Decimal> alreadyDeducted = std::nullopt);

/// Every product of the document whose total exceeds its balance, as
/// "<name> (<balance> left)" in the current language, joined by ", "; none
/// when nothing is short. Always reloads the parameters first.
QCoro::Task<std::optional<QString>> stockShortageForPay(ProviderContainer& container, SaleDocument document);

/// The stock guards' checks over the container's session and gateway.
extern const Cell<std::shared_ptr<StockChecks>> stockChecksProvider;

}  // namespace vyk
