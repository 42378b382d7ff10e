#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/paused_invoices.h"

namespace vyk {

class SaleScreenHost;
struct SaleDocument;

/// What the paused-sale actions read and call (the paused-invoice rules, the
/// held list and the cart).
struct PausedSaleServices {
    std::function<QCoro::Task<PausedServerState>(SaleDocument&)> checkOnServer;
    std::function<void(const SaleDocument&)> dropLocal;
    std::function<void(const QString& documentId)> forgetHeld;
    std::function<void(const SaleDocument&)> holdSale;
    std::function<bool(const SaleDocument&)> isSettling;
    /// True, after its own message, while a past invoice is being edited.
    std::function<bool(SaleScreenHost&)> blockedWhileEditing;
    std::function<QCoro::Task<void>(SaleDocument&)> assignInvoiceCode;
    /// Saves as paused and queues; false when the invoice was meanwhile
    /// completed here; throws when nothing was saved.
    std::function<bool(SaleDocument&)> persist;
    std::function<bool(const QString& documentId)> hasPendingInvoiceRow;
    /// The delete question; true only for "Delete".
    std::function<QCoro::Task<bool>(SaleScreenHost&)> confirmDelete;
    std::function<QCoro::Task<PausedDeleteOutcome>(SaleDocument&)> remove;
    /// The cart's document now.
    std::function<SaleDocument()> cartDocument;
    /// Loads the paused invoice into the cart and republishes it.
    std::function<void(const SaleDocument&)> loadIntoCart;
    std::function<void()> clearCart;
};

/// True for a document that is not paused, or that the server still holds
/// open. A paused invoice changed on the server is dropped here and
/// `newSale` runs; offline answers false with its message.
QCoro::Task<bool> ensurePausedStillOpen(PausedSaleServices services, SaleScreenHost& host, SaleDocument document,
                                        std::function<void()> newSale);
/// Parks the document as a paused invoice at the head of the held sales;
/// false at the first refusal (an empty cart, one being paid, a return bill,
/// an edited past invoice, one made from a deposited order).
QCoro::Task<bool> pauseSale(PausedSaleServices services, SaleScreenHost& host, SaleDocument document,
                            std::function<void()> newSale);
/// Loads a paused invoice into the cart, parking the cart's sale first when it
/// has lines; nothing is loaded when that fails.
QCoro::Task<void> resumePausedSale(PausedSaleServices services, SaleScreenHost& host, SaleDocument paused);
/// Deletes a paused invoice after the question; `newSale` runs when it was the
/// one in the cart.
QCoro::Task<void> deletePausedSale(PausedSaleServices services, SaleScreenHost& host, SaleDocument paused,
                                   std::function<void()> newSale);

QString depositedOrderNotPausableText();
QString pausedSaveFailedText(const QString& error);

}  // namespace vyk
