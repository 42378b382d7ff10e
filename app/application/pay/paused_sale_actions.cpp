/*
 * Parks, resumes and deletes paused invoices while keeping the server, the local store, the held
 * list and the cart in step. An invoice that is already paused is first checked on the server, and
 * the action stops when the invoice has changed there or the server cannot be reached. Resuming
 * builds on the other two steps: it checks the chosen invoice, parks what the cart holds, then
 * loads the invoice. The newSale callback empties the cart when its document is no longer valid.
 * Messages go through a life token, since the screen may close during an await.
 */
#include "application/pay/paused_sale_actions.h"

#include <exception>

#include "application/sale/sale_completion.h"
#include "application/sale/sale_screen_host.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString pausedActionLogCode(const SaleDocument& document) {
    return document.code && !document.code->isEmpty() ? *document.code : document.id;
}

QString pausedOutcomeName(PausedDeleteOutcome outcome) {
    switch (outcome) {
        case PausedDeleteOutcome::deleted:
            return QStringLiteral("deleted");
        case PausedDeleteOutcome::unsynced:
            return QStringLiteral("unsynced");
        case PausedDeleteOutcome::changed:
            return QStringLiteral("changed");
        // Leaves the switch for the shared return at the end, so the function still returns a name
        // for a value outside the listed cases.
        case PausedDeleteOutcome::unreachable:
            break;
    }
    return QStringLiteral("unreachable");
}

QString pausedChangedText() {
    return pickText(QStringLiteral("Hóa đơn lưu tạm đã được thay đổi. Vui lòng thử lại!"),
                    QStringLiteral("The paused invoice has been changed. Please try again!"),
                    QStringLiteral("La facture en pause a été modifiée. Veuillez réessayer !"));
}

QString pausedOfflineText() {
    return pickText(QStringLiteral("Chỉ sửa và thanh toán được hoá đơn lưu tạm khi có mạng. Vui lòng kiểm tra lại "
                                   "đường truyền internet."),
                    QStringLiteral("Paused invoices can only be edited and paid while online. Please check your "
                                   "internet connection."),
                    QStringLiteral("Les factures en pause ne peuvent être modifiées et réglées qu'en ligne. Veuillez "
                                   "vérifier votre connexion internet."));
}

QString pausedUnsyncedText() {
    return pickText(QStringLiteral("Bạn không được xóa hóa đơn lưu tạm khi hóa đơn chưa đồng bộ lên máy chủ"),
                    QStringLiteral("You cannot delete a paused invoice before it has been synced to the server"),
                    QStringLiteral("Impossible de supprimer une facture en pause avant sa synchronisation avec le "
                                   "serveur"));
}

QString pausedDeletedText() {
    return pickText(QStringLiteral("Đã xóa hóa đơn tạm dừng"), QStringLiteral("Paused invoice deleted"),
                    QStringLiteral("Facture en pause supprimée"));
}

// The host is a plain reference that may dangle after an await, so the token is tested before the
// host is touched. With the screen gone the text is dropped and the caller carries on.
void pausedShow(SaleScreenHost& host, const std::weak_ptr<const void>& life, const QString& text) {
    if (isHostMounted(life, host)) host.showSnackBar(text);
}

}  // namespace

QString depositedOrderNotPausableText() {
    return pickText(QStringLiteral("Hóa đơn được tạo từ đơn hàng đã đặt cọc. Không thể tạm dừng hóa đơn."),
                    QStringLiteral("This invoice was created from a deposited order. It cannot be paused."),
                    QStringLiteral("Cette facture provient d'une commande avec acompte. Elle ne peut pas être mise en "
                                   "pause."));
}

QString pausedSaveFailedText(const QString& error) {
    return pickText(QStringLiteral("Không lưu được hóa đơn tạm dừng: %1"),
                    QStringLiteral("Could not save the paused invoice: %1"),
                    QStringLiteral("Impossible d'enregistrer la facture en pause : %1"))
        .arg(error);
}

// The document is taken by value, so whatever the server check writes into it stays in this
// coroutine and does not reach the caller's copy.
QCoro::Task<bool> ensurePausedStillOpen(PausedSaleServices services, SaleScreenHost& host, SaleDocument document,
                                        std::function<void()> newSale) {
    // A document that was not paused before needs no server check, which lets pauseSale get past
    // this point offline.
    if (!isPausedInvoice(document)) co_return true;
    const auto life = host.lifeToken();
    const PausedServerState state = co_await services.checkOnServer(document);
    switch (state) {
        case PausedServerState::open:
            co_return true;
        case PausedServerState::changed:
            // The local copy and the held entry go first and newSale runs last, so the new sale
            // starts when the stale invoice can no longer be picked. The cleanup and newSale run
            // even if the screen has closed; only the message depends on it.
            if (services.dropLocal) services.dropLocal(document);
            if (services.forgetHeld) services.forgetHeld(document.id);
            pausedShow(host, life, pausedChangedText());
            if (newSale) newSale();
            co_return false;
        // Being offline removes nothing: the invoice stays held and the cart stays as it is, so
        // the action can be repeated once the network is back.
        case PausedServerState::unreachable:
            break;
    }
    pausedShow(host, life, pausedOfflineText());
    co_return false;
}

// A true result means the sale is saved and held, but the cart still contains it: newSale runs
// only when the document turned out to be stale. Emptying or refilling the cart after success is
// up to the caller.
QCoro::Task<bool> pauseSale(PausedSaleServices services, SaleScreenHost& host, SaleDocument document,
                            std::function<void()> newSale) {
    const auto life = host.lifeToken();
    // These refusals come before the first co_await, so the host can be used directly. An empty
    // cart, a sale being paid and a return bill are refused without a message from here.
    if (document.details.empty()) co_return false;
    if (services.isSettling && services.isSettling(document)) co_return false;
    if (services.blockedWhileEditing && services.blockedWhileEditing(host)) co_return false;
    if (document.isReturnBill()) co_return false;
    if (document.depositApplied > Decimal()) {
        host.showSnackBar(depositedOrderNotPausableText());
        co_return false;
    }
    if (isPausedInvoice(document)) {
        const bool open = co_await ensurePausedStillOpen(services, host, document, newSale);
        // The check has already shown its message and, for a changed invoice, run newSale; doing
        // either here would repeat it.
        if (!open) co_return false;
    }
    // The server check may have outlasted the screen; in that case nothing is saved.
    if (!isHostMounted(life, host)) co_return false;
    QString failure;
    // Two separate signals follow: a non-null failure means something threw, while persisted
    // staying false without a failure means the save was declined because the invoice is already
    // completed.
    bool persisted = false;
    try {
        if (services.assignInvoiceCode) co_await services.assignInvoiceCode(document);
        persisted = services.persist(document);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!failure.isNull()) {
        log::error(log::tag::sale, QStringLiteral("pause invoice failed"), failure);
        pausedShow(host, life, pausedSaveFailedText(failure));
        co_return false;
    }
    // The held entry is out of date here, so it is removed and the cart is emptied through newSale
    // instead of inviting another try with the same document.
    if (!persisted) {
        if (services.forgetHeld) services.forgetHeld(document.id);
        pausedShow(host, life, pausedChangedText());
        if (newSale) newSale();
        co_return false;
    }
    log::info(log::tag::sale, QStringLiteral("invoice paused code=%1 total=%2")
                                  .arg(pausedActionLogCode(document), document.amount.toString()));
    // Held only after the save succeeded, so the list does not show a sale that was never stored.
    if (services.holdSale) services.holdSale(document);
    co_return true;
}

QCoro::Task<void> resumePausedSale(PausedSaleServices services, SaleScreenHost& host, SaleDocument paused) {
    const auto life = host.lifeToken();
    if (services.blockedWhileEditing && services.blockedWhileEditing(host)) co_return;
    // The invoice is already in the cart; going on would park it and then load the older copy over
    // it. The cartDocument function must be set, as it is called untested here and below.
    if (services.cartDocument().id == paused.id) co_return;
    // Named: a temporary converted to a coroutine's parameter inside a
    // co_await expression is destroyed twice by g++ 12.
    const std::function<void()> leaveCart = [] {};
    // The callback does nothing because the cart holds a different sale at this point, which must
    // survive when the chosen invoice proves to be changed.
    const bool open = co_await ensurePausedStillOpen(services, host, paused, leaveCart);
    if (!open || !isHostMounted(life, host)) co_return;
    // Read after the await, as the cart may have gained or lost lines while the server was asked.
    const SaleDocument current = services.cartDocument();
    if (!current.details.empty()) {
        // Here clearCart is the right callback: if the cart's own sale is stale, it is cleared,
        // and the false result then stops the resume before anything is loaded.
        const bool parked = co_await pauseSale(services, host, current, services.clearCart);
        if (!parked) co_return;
    }
    if (services.loadIntoCart) services.loadIntoCart(paused);
}

QCoro::Task<void> deletePausedSale(PausedSaleServices services, SaleScreenHost& host, SaleDocument paused,
                                   std::function<void()> newSale) {
    const auto life = host.lifeToken();
    // Tested before the question is asked, so the cashier does not confirm a deletion that would
    // be refused anyway.
    if (services.hasPendingInvoiceRow && services.hasPendingInvoiceRow(paused.id)) {
        host.showSnackBar(pausedUnsyncedText());
        co_return;
    }
    if (!isHostMounted(life, host)) co_return;
    if (!services.confirmDelete) co_return;
    const bool confirmed = co_await services.confirmDelete(host);
    if (!confirmed) co_return;
    // Stays empty only when remove threw, which is how the code below tells an error from the four
    // regular outcomes.
    std::optional<PausedDeleteOutcome> outcome;
    QString failure;
    try {
        outcome = co_await services.remove(paused);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!outcome) {
        log::error(log::tag::sale, QStringLiteral("delete paused invoice failed"), failure);
        pausedShow(host, life, pausedSaveFailedText(failure));
        co_return;
    }
    // For unsynced and unreachable the invoice still exists, so both return before the held list
    // and the cart are touched.
    switch (*outcome) {
        case PausedDeleteOutcome::unsynced:
            pausedShow(host, life, pausedUnsyncedText());
            co_return;
        case PausedDeleteOutcome::unreachable:
            pausedShow(host, life, pausedOfflineText());
            co_return;
        // In both cases the held entry is no longer valid, so they share the cleanup below and
        // differ only in the logged name and the final message.
        case PausedDeleteOutcome::deleted:
        case PausedDeleteOutcome::changed:
            break;
    }
    log::info(log::tag::sale, QStringLiteral("paused invoice removed code=%1 outcome=%2")
                                  .arg(pausedActionLogCode(paused), pausedOutcomeName(*outcome)));
    if (services.forgetHeld) services.forgetHeld(paused.id);
    // Another sale in the cart is left alone; newSale runs only when the cart shows the invoice
    // just removed.
    if (services.cartDocument && services.cartDocument().id == paused.id && newSale) newSale();
    pausedShow(host, life, *outcome == PausedDeleteOutcome::deleted ? pausedDeletedText() : pausedChangedText());
}

}  // namespace vyk
