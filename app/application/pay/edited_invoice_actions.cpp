/*
 * Saves or abandons a past invoice that was opened in the cart for correction, and blocks other
 * actions while it is open. Saving works on a copy of the cart document: permission, content,
 * rules, payment and walk-in debt are checked in turn, and the cart is cleared only once the copy
 * is stored. Each refusal before that point leaves the cart as it was. The services are optional
 * callbacks, except the cart document and the save, which are called without a test.
 */
#include "application/pay/edited_invoice_actions.h"

#include <exception>

#include "application/sale/sale_screen_host.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString editedInvoiceLogCode(const SaleDocument& document) {
    // An invoice with no code, or an empty one, is named by its id, in the log and in the saved
    // message alike.
    return document.code && !document.code->isEmpty() ? *document.code : document.id;
}

QString editedInvoiceEmptyText() {
    return pickText(QStringLiteral("Hóa đơn trống — chưa có sản phẩm"), QStringLiteral("Empty invoice — no products yet"),
                    QStringLiteral("Facture vide — aucun produit"));
}

QString editedInvoiceSavedText(const QString& code) {
    return pickText(QStringLiteral("Đã lưu hóa đơn %1"), QStringLiteral("Invoice %1 saved"),
                    QStringLiteral("Facture %1 enregistrée"))
        .arg(code);
}

QString editedInvoiceNotSavedText(const QString& error) {
    return pickText(QStringLiteral("Chưa lưu được hoá đơn — giỏ hàng vẫn giữ nguyên, hãy thử lại: %1"),
                    QStringLiteral("The invoice was not saved — the cart is unchanged, please try again: %1"),
                    QStringLiteral("La facture n'a pas été enregistrée — le panier est inchangé, réessayez : %1"))
        .arg(error);
}

}  // namespace

QString notAuthorizedText() {
    return pickText(QStringLiteral("Bạn không có quyền thực hiện nghiệp vụ này."),
                    QStringLiteral("You are not authorized to complete this action."),
                    QStringLiteral("Vous n'êtes pas autorisé à effectuer cette action."));
}

QString walkInLoanEditText(const QString& loanAmount) {
    return pickText(QStringLiteral("Khách lẻ không được ghi nợ — hoá đơn còn nợ %1. Chọn khách hàng cụ thể hoặc thu đủ "
                                   "tiền."),
                    QStringLiteral("A walk-in customer cannot buy on credit — %1 is still owed. Choose a named "
                                   "customer or collect the full amount."),
                    QStringLiteral("Un client de passage ne peut pas acheter à crédit — reste dû %1. Choisissez un "
                                   "client nommé ou encaissez le montant total."))
        .arg(loanAmount);
}

QString editBlockedText() {
    return pickText(QStringLiteral("Đang sửa hoá đơn đã bán — bấm LƯU hoặc Bán hàng để thoát trước"),
                    QStringLiteral("An already-paid invoice is being edited — press SAVE or New invoice to leave it "
                                   "first"),
                    QStringLiteral("Une facture déjà payée est en cours de modification — appuyez sur ENREGISTRER ou "
                                   "Nouvelle facture pour la quitter d'abord"));
}

// The services are taken by value so that the coroutine keeps its own copies while suspended. The
// host is only a reference and may be gone after a wait.
QCoro::Task<std::optional<SaleDocument>> saveEditedInvoice(EditedInvoiceServices services, SaleScreenHost& host) {
    // Taken before the first co_await, while the host is surely alive; isHostMounted later uses it
    // to tell whether the host may still be touched.
    const auto life = host.lifeToken();
    if (services.savedInvoiceLocked && services.savedInvoiceLocked()) {
        host.showSnackBar(notAuthorizedText());
        co_return std::nullopt;
    }
    SaleDocument document = services.cartDocument();
    if (document.details.empty()) {
        host.showSnackBar(editedInvoiceEmptyText());
        co_return std::nullopt;
    }
    if (services.passRules) {
        std::optional<SaleDocument> passed = co_await services.passRules(host, document);
        // When the host went away during the rules, the edit ends here with nothing saved and no
        // message.
        if (!passed || !isHostMounted(life, host)) co_return std::nullopt;
        document = std::move(*passed);
    }
    // The stamp and dirty flag are set after the rules, because the document they return replaces
    // the copy.
    document.updDttm = services.now ? services.now() : DateTime::now();
    document.isDirty = true;
    // This has to come before the walk-in check, which would otherwise judge the debt from before
    // the edit.
    if (services.recomputePayment) services.recomputePayment(document);
    if (services.isWalkInLoan && services.isWalkInLoan(document)) {
        log::warn(log::tag::sale, QStringLiteral("invoice edit blocked: walk-in loan code=%1 loan=%2")
                                      .arg(editedInvoiceLogCode(document), document.loanAmount.toString()));
        host.showSnackBar(walkInLoanEditText(fmtMoney(document.loanAmount)));
        co_return std::nullopt;
    }
    // A null string means the save succeeded. The test below is isNull and not isEmpty, so an
    // exception with an empty but non-null text still counts as a failure.
    QString failure;
    try {
        if (services.stampWorkSession) services.stampWorkSession(document);
        services.saveAndQueue(document);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!failure.isNull()) {
        log::error(log::tag::sale, QStringLiteral("invoice edit save failed"), failure);
        if (isHostMounted(life, host)) host.showSnackBar(editedInvoiceNotSavedText(failure));
        co_return std::nullopt;
    }
    log::info(log::tag::sale, QStringLiteral("invoice edit saved code=%1 total=%2 pay=%3")
                                  .arg(editedInvoiceLogCode(document), document.amount.toString(), document.paymentType));
    // Reached only after the save went through; clearing earlier would lose the edit if storing
    // threw.
    if (services.clearCart) services.clearCart();
    if (isHostMounted(life, host)) host.showSnackBar(editedInvoiceSavedText(editedInvoiceLogCode(document)));
    co_return document;
}

QCoro::Task<void> exitEditedInvoice(EditedInvoiceServices services, SaleScreenHost& host) {
    const SaleDocument document = services.cartDocument();
    // A clean document without lines has nothing to lose, so it skips the question and the cart is
    // cleared at once. When there is something to lose but no confirmExit is set, the cart stays
    // as it is.
    if (document.isDirty || !document.details.empty()) {
        // No co_await inside a conditional expression: g++ 12 miscompiles it.
        if (!services.confirmExit) co_return;
        const bool leave = co_await services.confirmExit(host);
        if (!leave) co_return;
    }
    if (services.clearCart) services.clearCart();
}

bool blockedWhileEditingInvoice(const EditedInvoiceServices& services, SaleScreenHost& host) {
    // Without an editing callback nothing counts as being edited, and the action goes ahead
    // without a message.
    if (!services.editing || !services.editing()) return false;
    host.showSnackBar(editBlockedText());
    return true;
}

}  // namespace vyk
