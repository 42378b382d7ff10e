/*
 * Takes the cart's sale from the pay button to a saved and printed invoice, and also offers a bank
 * QR or a printed bill for it. Paying and the QR run the same gates, then work on a private copy
 * of the document that is assembled, given a code and handed to finalization. The cart receives
 * only selected fields back, and only while it still holds the same document id. Because the cart
 * and the screen can change during any wait, the cart is looked up again by id and the host is
 * tested through its life token before it is used again.
 */
#include "application/sale/sale_pay_flow.h"

#include <exception>

#include "application/catalog_extras/stock_checks.h"
#include "application/container/provider_container.h"
#include "application/payment_qr/payment_qr_services.h"
#include "application/access/permission_guards.h"
#include "application/providers/cart_providers.h"
#include "application/providers/code_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/sale/settlement_guard.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "core/settling_sale_ids.h"
#include "core/stock_guard.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/payment/payment_refusal.h"
#include "domain/sale/sale_document.h"

namespace vyk {

// Held through a shared_ptr to const and passed by value into the coroutines, so a running flow
// keeps its services and variant alive even if the SalePayFlow that started it is destroyed.
struct SalePayFlow::Shared {
    SalePayServices services;
    SalePayFlowVariant variant;
};

namespace {

using PayFlowShared = std::shared_ptr<const SalePayFlow::Shared>;

const QString kPayFlowSellKey = QStringLiteral("counter.sell");

QString payFlowEmptyCartText() {
    return appL10n().emptyOrderText();
}
// Shown by the QR flow when the amount due is zero or negative, in place of opening a QR dialog.
QString payFlowNothingDueText() {
    return pickText(QStringLiteral("Đơn không còn số tiền phải thu"), QStringLiteral("Nothing left to pay"),
                    QStringLiteral("Plus rien à payer"));
}
QString payFlowNotSavedText(const QString& error) {
    return pickText(QStringLiteral("Chưa lưu được hoá đơn — giỏ hàng vẫn giữ nguyên, hãy thử lại: %1"),
                    QStringLiteral("The invoice was not saved — the cart is unchanged, please try again: %1"),
                    QStringLiteral("La facture n'a pas été enregistrée — le panier est inchangé, réessayez : %1"))
        .arg(error);
}

// English leaves the switch by `break` and shares the final return, so a value outside the three
// cases also yields English rather than running off the end.
TextLanguage payFlowTextLanguage(AppLanguage language) {
    switch (language) {
        case AppLanguage::Vi:
            return TextLanguage::vietnamese;
        case AppLanguage::Fr:
            return TextLanguage::french;
        case AppLanguage::En:
            break;
    }
    return TextLanguage::english;
}

/// The cart, when it still holds this document.
CurrentSale* payFlowCartHolding(const SalePayServices& services, const QString& documentId) {
    // Asked for anew on each call instead of keeping a pointer across a wait: the cart may have
    // moved to another sale meanwhile, and the service may answer null.
    CurrentSale* cart = services.cart ? services.cart() : nullptr;
    if (!cart || cart->state().id != documentId) return nullptr;
    return cart;
}

/// Writes into the cart's document, and republishes it, only while the cart
/// holds this document.
void payFlowKeepInCart(const SalePayServices& services, const QString& documentId,
                       const std::function<void(SaleDocument&)>& write) {
    // A cart that is gone or holds another document makes this a silent no-op, so a late result
    // never lands in the next customer's sale. The write runs synchronously, which is why callers
    // can pass lambdas that capture their locals by reference.
    CurrentSale* cart = payFlowCartHolding(services, documentId);
    if (!cart) return;
    write(cart->document());
    cart->bump();
}

/// Gives the document its invoice code before a QR shows it, and keeps that
/// code in the cart (when the cart has none yet) so a cancelled QR does not
/// draw a second one.
QCoro::Task<void> payFlowAssignCodeKeptInCart(const SalePayServices& services, QString documentId,
                                              SaleDocument& paying) {
    // The code is written into `paying`, which the caller's frame owns and must keep until this
    // task ends. The cart is only updated afterwards, so it never shows a code that was not
    // assigned.
    co_await services.assignInvoiceCode(paying);
    const auto code = paying.code;
    const auto token = paying.posToken;
    payFlowKeepInCart(services, documentId, [&](SaleDocument& cart) {
        // Code and token travel as a pair: a cart that already has a code keeps its own token too,
        // rather than getting the token of a different code.
        if (cart.code) return;
        cart.code = code;
        cart.posToken = token;
    });
}

/// The new-sale action for the paid or dropped document: only while the cart
/// still holds it.
std::function<void()> payFlowNewSaleFor(const PayFlowShared& shared, const QString& documentId) {
    // Captures by value because it runs later, and tests the id at that moment. If document A is
    // saved after the cashier has moved on to document B, the cart holding B is left untouched.
    return [shared, documentId] {
        CurrentSale* cart = payFlowCartHolding(shared->services, documentId);
        if (!cart) return;
        if (shared->variant.beginNewSale) {
            shared->variant.beginNewSale();
        } else {
            cart->clear();
        }
    };
}

// A supplied `paymentOptions` replaces the defaults entirely. Otherwise only the refusal texts are
// set, with the language fixed now, so a refusal is worded in the language current when the
// options were built.
PaymentOptions payFlowOptions(const SalePayServices& services) {
    if (services.paymentOptions) return services.paymentOptions();
    PaymentOptions options;
    const TextLanguage language = payFlowTextLanguage(appL10n().language());
    options.texts = [language](PaymentRefusal refusal) { return paymentRefusalText(refusal, language); };
    return options;
}

// The variant's wording wins; without one the message covers debt, change or the plain amount.
QString payFlowPaidText(const SalePayFlow::Shared& shared, const SaleDocument& paid) {
    if (shared.variant.paidText) return shared.variant.paidText(paid);
    return SalePayFlow::paymentMessage(paid, appL10n().language());
}

/// Shift, stock and a paused invoice still open; false ends the flow.
QCoro::Task<bool> payFlowPrePayChecks(PayFlowShared shared, SaleScreenHost& host, SaleDocument document) {
    // Taken before the first wait, while the host is certainly there. After each wait the token
    // decides whether the `host` reference may still be used, so the test must come before any
    // further call on it.
    const auto life = host.lifeToken();
    const SalePayServices& services = shared->services;
    const bool shiftOpen = co_await services.completion->ensureWorkSessionOpen(host);
    if (!shiftOpen || !isHostMounted(life, host)) co_return false;
    // An unset stock service skips the check and lets the sale through.
    if (services.stockForPay) {
        const bool stocked = co_await services.stockForPay(host, document);
        if (!stocked || !isHostMounted(life, host)) co_return false;
    }
    const std::function<void()> dropped = payFlowNewSaleFor(shared, document.id);
    const bool stillOpen = co_await services.completion->ensurePausedStillOpen(host, document, dropped);
    co_return stillOpen && isHostMounted(life, host);
}

/// The counter key, the checks and the rule gate: the document to pay, or
/// none when the flow ends.
QCoro::Task<std::optional<SaleDocument>> payFlowGates(PayFlowShared shared, SaleScreenHost& host,
                                                      SaleDocument document) {
    const auto life = host.lifeToken();
    const SalePayServices& services = shared->services;
    // Refusal here comes before any dialog or server question. An unset service counts as
    // permission.
    if (services.counterAction && !services.counterAction(host, kPayFlowSellKey)) co_return std::nullopt;
    const bool checked = co_await payFlowPrePayChecks(shared, host, document);
    if (!checked) co_return std::nullopt;
    std::optional<SaleDocument> passed = co_await services.completion->passCartInvoiceRules(
        host, document, shared->variant.pickCustomer, shared->variant.onRulesChanged);
    // The gate may change the document's contents but not which sale is being paid, so a different
    // id ends the flow just as a refusal does.
    if (!passed || passed->id != document.id || !isHostMounted(life, host)) co_return std::nullopt;
    co_return passed;
}

/// Saves and prints the paid document and tells the cashier. `message` is
/// the payment message shown on success.
/// `life` is the host's token taken at the flow's start: the host may be
/// gone by now.
QCoro::Task<void> payFlowFinalize(PayFlowShared shared, SaleScreenHost& host, std::weak_ptr<const void> life,
                                  SaleDocument document, std::optional<ReceiptChoice> printChoice, QString message) {
    // The refusal arrives through a callback, not as a return value. A shared slot keeps the write
    // valid for as long as any copy of the callback exists, and an empty slot after the wait means
    // the server did not refuse.
    auto rejection = std::make_shared<std::optional<QString>>();
    const std::function<void()> saved = payFlowNewSaleFor(shared, document.id);
    const std::function<void(QString)> rejected = [rejection](QString text) { *rejection = text; };
    QStringList printMessages;
    // The exception is carried out of the handlers so both kinds share one path below. The second
    // handler catches objects not derived from std::exception, which have no `what()` to describe.
    std::exception_ptr failure;
    QString logged;
    try {
        printMessages = co_await shared->services.completion->finalizeSale(document, saved, rejected, printChoice);
    } catch (const std::exception& error) {
        failure = std::current_exception();
        logged = describeError(error);
    } catch (...) {
        failure = std::current_exception();
        logged = exceptionText(failure);
    }
    // Logged before the host test, so a failure leaves a trace even when the screen has closed and
    // nobody can be told.
    if (failure) {
        log::error(log::tag::sale, QStringLiteral("invoice finalize failed"), logged);
        if (isHostMounted(life, host)) host.showSnackBar(payFlowNotSavedText(exceptionText(failure)));
        co_return;
    }
    if (!isHostMounted(life, host)) co_return;
    // A refusal shows its own dialog and drops the payment message and print messages, since
    // "Paid" would be wrong for a rejected invoice.
    if (*rejection) {
        shared->services.completion->showInvoiceRejectedDialog(host, **rejection, document);
        co_return;
    }
    QStringList lines{message};
    lines += printMessages;
    host.showSnackBar(lines.join(QLatin1Char('\n')));
}

// Runs gates, payment dialog, assembly, debt limit, optional transfer, then finalization. Any stop
// before finalization leaves the sale in the cart, with only points, balance, code and QR intent
// possibly added to it.
QCoro::Task<void> payFlowBody(PayFlowShared shared, SaleScreenHost& host, SaleDocument start,
                              std::optional<PaymentMethod> presetMethod) {
    const auto life = host.lifeToken();
    const SalePayServices& services = shared->services;
    const QString id = start.id;
    std::optional<SaleDocument> gated = co_await payFlowGates(shared, host, start);
    if (!gated) co_return;
    SaleDocument document = *gated;

    const std::optional<PaymentOutcome> outcome =
        co_await services.completion->showPaymentDialog(host, document, presetMethod);
    // The cart is tested as well as the host: the sale may have been replaced while the dialog was
    // open, and paying it then would settle a document no longer on screen.
    if (!outcome || !isHostMounted(life, host) || !payFlowCartHolding(services, id)) co_return;
    if (outcome->memberPoints) document.memberCurrentPoints = outcome->memberPoints;
    if (outcome->prepaidBalance) document.prepaidBalanceAfter = outcome->prepaidBalance;
    const auto points = document.memberCurrentPoints;
    const auto prepaid = document.prepaidBalanceAfter;
    // Points and balance learned in the dialog go into the cart too, so they survive a later
    // refusal or a cancelled QR. Fields the outcome left empty do not overwrite the cart's values.
    payFlowKeepInCart(services, id, [&](SaleDocument& cart) {
        if (outcome->memberPoints) cart.memberCurrentPoints = points;
        if (outcome->prepaidBalance) cart.prepaidBalanceAfter = prepaid;
    });

    // Assembly and the debt limit come before any transfer is asked for, so
    // a transfer the customer has paid is never refused afterwards. The
    // payment fields stay on this copy until the sale is saved.
    SaleDocument paying = document;
    const PaymentResult assembled = PaymentAssembler::apply(paying, outcome->input, payFlowOptions(services));
    if (!assembled.ok) {
        host.showSnackBar(assembled.message.value_or(QString()));
        co_return;
    }
    // Asked with the assembled copy, as the amounts just entered are on `paying` and not in the
    // cart.
    const std::optional<QString> loanError = co_await services.completion->loanLimitError(paying);
    if (!isHostMounted(life, host)) co_return;
    if (loanError) {
        host.showSnackBar(*loanError);
        co_return;
    }

    // Once true, a closed screen no longer stops the flow: the customer's money has moved, so the
    // invoice must still be saved.
    bool transferPaid = false;
    const Decimal bank = outcome->input.bank;
    // Only the bank part is asked for by QR. With 100000 due, 60000 in cash and 40000 by bank, the
    // dialog gets 40000; with no bank part the whole block is skipped.
    if (bank > Decimal()) {
        // The QR carries the final code; it stays in the cart if the QR is
        // cancelled.
        co_await payFlowAssignCodeKeptInCart(services, id, paying);
        if (!isHostMounted(life, host)) co_return;
        const std::optional<bool> accepted = co_await services.completion->showBankQrDialog(host, paying, bank, false);
        const auto intent = paying.paidQrIntentId;
        // Stored before the answer is examined, so a paid intent stays with the cart's sale even
        // if the dialog ends without acceptance.
        if (intent) payFlowKeepInCart(services, id, [&](SaleDocument& cart) { cart.paidQrIntentId = intent; });
        // Stops on both false and none, because an empty optional also compares unequal to true.
        if (accepted != true) co_return;
        transferPaid = true;
    }
    if (!transferPaid && !isHostMounted(life, host)) co_return;
    const QString message = payFlowPaidText(*shared, paying);
    co_await payFlowFinalize(shared, host, life, paying, outcome->printChoice, message);
}

// Skips the payment dialog and the debt-limit question: the whole due is treated as one bank
// transfer. Only a dynamic QR that is paid goes on to save the sale.
QCoro::Task<void> payFlowPrintQrBody(PayFlowShared shared, SaleScreenHost& host, SaleDocument start) {
    const auto life = host.lifeToken();
    const SalePayServices& services = shared->services;
    const QString id = start.id;
    std::optional<SaleDocument> gated = co_await payFlowGates(shared, host, start);
    if (!gated) co_return;
    SaleDocument paying = *gated;

    const Decimal due = dueForQr(paying);
    if (!(due > Decimal())) {
        host.showSnackBar(payFlowNothingDueText());
        co_return;
    }
    // The whole due by transfer is assembled first: a refusal shows before
    // any QR is offered.
    PaymentInput input;
    // A due of 120000 becomes a bank amount of 120000, with the other inputs left at their
    // defaults.
    input.bank = due;
    const PaymentResult assembled = PaymentAssembler::apply(paying, input, payFlowOptions(services));
    if (!assembled.ok) {
        host.showSnackBar(assembled.message.value_or(QString()));
        co_return;
    }
    co_await payFlowAssignCodeKeptInCart(services, id, paying);
    if (!isHostMounted(life, host)) co_return;

    // An unset service means a static QR.
    const bool dynamic = services.dynamicQrEnabled && services.dynamicQrEnabled();
    if (!dynamic) {
        // The static QR records no payment: shown and printed, the sale stays.
        SaleDocument shown = paying;
        // A QCoro task starts running when it is called, so the dialog is already open while the
        // slip prints on the next line; the final `co_await` then waits for it to close. It gets
        // its own copy because it may write into the document, and that copy must outlive the
        // task.
        QCoro::Task<std::optional<bool>> dialog = services.completion->showBankQrDialog(host, shown, due, false);
        const QString slipMessage = co_await services.completion->printBankQrSlip(paying, due);
        if (!slipMessage.isEmpty() && isHostMounted(life, host)) host.showSnackBar(slipMessage);
        co_await dialog;
        co_return;
    }

    // The last argument makes the dialog print on opening, so no separate slip is printed here as
    // in the static case.
    const std::optional<bool> accepted = co_await services.completion->showBankQrDialog(host, paying, due, true);
    const auto intent = paying.paidQrIntentId;
    if (intent) payFlowKeepInCart(services, id, [&](SaleDocument& cart) { cart.paidQrIntentId = intent; });
    // Acceptance alone is not enough here: without a paid intent the sale stays in the cart,
    // unlike in the pay flow, where acceptance suffices.
    if (accepted != true || !intent) co_return;
    const QString message = payFlowPaidText(*shared, paying);
    // No payment dialog was shown, so there is no receipt choice to pass on.
    co_await payFlowFinalize(shared, host, life, paying, std::nullopt, message);
}

// Records no payment and runs neither the gates nor the settlement guard. Printing works on a
// shared copy, which the job fills with code and time and which is read back afterwards.
QCoro::Task<void> payFlowPrintBillBody(PayFlowShared shared, SaleScreenHost& host, SaleDocument start) {
    const auto life = host.lifeToken();
    const SalePayServices& services = shared->services;
    auto printed = std::make_shared<SaleDocument>(start);
    const std::function<QCoro::Task<PrintReport>()> job = [shared, printed]() {
        return shared->services.completion->printCartInvoice(*printed);
    };
    const PrintReport report = co_await runPrintJob(job);
    const auto code = printed->code;
    const auto token = printed->posToken;
    const auto printedAt = printed->invoiceDate;
    payFlowKeepInCart(services, start.id, [&](SaleDocument& cart) {
        // An existing code and token are kept, while the date below is replaced whenever the print
        // set one: a second print changes the time but not the code.
        if (!cart.code && code) {
            cart.code = code;
            cart.posToken = token;
        }
        if (printedAt) cart.invoiceDate = printedAt;
    });
    if (isHostMounted(life, host) && !report.message.isEmpty()) host.showSnackBar(report.message);
}

/// The pay flow on the cart's document as it is now.
QCoro::Task<void> payFlowOnCart(PayFlowShared shared, SaleScreenHost& host, std::optional<PaymentMethod> presetMethod) {
    CurrentSale* cart = shared->services.cart ? shared->services.cart() : nullptr;
    if (!cart || !shared->services.completion || !shared->services.settling) co_return;
    // A snapshot: later cart edits do not reach it, and its id is what the flow compares against
    // from here on.
    const SaleDocument start = cart->state();
    // A plain lambda rather than a coroutine: its captures are copied into the parameters of
    // `payFlowBody`, so the task does not depend on the lambda's lifetime. The host alone goes by
    // reference and is guarded by its life token.
    const std::function<QCoro::Task<void>()> body = [shared, &host, start, presetMethod]() {
        return payFlowBody(shared, host, start, presetMethod);
    };
    co_await runSettlementOnce(*shared->services.settling, start.id, body);
}

}  // namespace

// The closures keep a raw container pointer beside a weak life token and lock the token before
// following the pointer, so they can be called after the container is gone. `paymentOptions` and
// nothing else about payment wording is left to the flow's defaults.
SalePayServices salePayServicesOf(ProviderContainer& container) {
    SalePayServices services;
    const std::weak_ptr<void> alive = container.aliveToken();
    ProviderContainer* source = &container;
    services.cart = [alive, source]() -> CurrentSale* {
        if (!alive.lock()) return nullptr;
        return &source->read(currentSaleProvider);
    };
    // Read once, here, whereas the cart, stock checks and QR switch are read at each call and so
    // follow later changes.
    services.settling = container.read(settlingSaleIdsProvider);
    services.completion = container.read(saleCompletionProvider);
    services.counterAction = [alive, source](GuardHost& host, const QString& key) {
        return alive.lock() && ensureCounterAction(host, *source, key);
    };
    // A coroutine lambda reaches its captures through the closure object, which must therefore
    // outlive the task; the flow's shared services hold it. A container that is gone answers false
    // and ends the payment.
    services.stockForPay = [alive, source](GuardHost& host, SaleDocument document) -> QCoro::Task<bool> {
        if (!alive.lock()) co_return false;
        const std::shared_ptr<StockChecks> checks = source->read(stockChecksProvider);
        co_return co_await ensureStockForPay(host, *checks, document);
    };
    services.assignInvoiceCode = [alive, source](SaleDocument& document) -> QCoro::Task<void> {
        if (!alive.lock()) co_return;
        co_await assignInvoiceCode(*source, document);
    };
    services.dynamicQrEnabled = [alive, source] { return alive.lock() && source->read(paymentQrEnabledProvider); };
    return services;
}

SalePayFlow::SalePayFlow(SalePayServices services, SalePayFlowVariant variant)
    : _shared(std::make_shared<const Shared>(Shared{std::move(services), std::move(variant)})) {}

// An edited invoice is saved rather than paid again, and this is decided before the empty-cart
// test. The local copy of `_shared` keeps the services alive across waits without relying on
// `this`.
QCoro::Task<void> SalePayFlow::payCurrentSale(SaleScreenHost& host, std::optional<PaymentMethod> presetMethod) {
    const PayFlowShared shared = _shared;
    CurrentSale* cart = shared->services.cart ? shared->services.cart() : nullptr;
    if (!cart || !shared->services.completion) co_return;
    if (cart->isEditing()) {
        co_await shared->services.completion->saveEditedInvoice(host);
        co_return;
    }
    if (cart->state().details.empty()) {
        host.showSnackBar(payFlowEmptyCartText());
        co_return;
    }
    co_await payFlowOnCart(shared, host, presetMethod);
}

// Goes straight to the cart flow, without the editing and empty-cart handling of `payCurrentSale`;
// a caller that needs those must do them first.
QCoro::Task<void> SalePayFlow::payFlow(SaleScreenHost& host, std::optional<PaymentMethod> presetMethod) {
    return payFlowOnCart(_shared, host, presetMethod);
}

QCoro::Task<void> SalePayFlow::printQr(SaleScreenHost& host) {
    const PayFlowShared shared = _shared;
    CurrentSale* cart = shared->services.cart ? shared->services.cart() : nullptr;
    if (!cart || !shared->services.completion || !shared->services.settling) co_return;
    const SaleDocument start = cart->state();
    const std::function<QCoro::Task<void>()> body = [shared, &host, start]() {
        return payFlowPrintQrBody(shared, host, start);
    };
    // Uses the same settling ids and document id as the pay flow, so both go through one guard for
    // a given sale.
    co_await runSettlementOnce(*shared->services.settling, start.id, body);
}

QCoro::Task<void> SalePayFlow::printBill(SaleScreenHost& host) {
    const PayFlowShared shared = _shared;
    CurrentSale* cart = shared->services.cart ? shared->services.cart() : nullptr;
    if (!cart || !shared->services.completion) co_return;
    const SaleDocument start = cart->state();
    co_await payFlowPrintBillBody(shared, host, start);
}

// Debt is tested first, then change, then the plain amount. With a pay amount of 70000 and a loan
// of 30000 the text names the 30000 owed; with no loan and 5000 change it names the 5000.
QString SalePayFlow::paymentMessage(const SaleDocument& paid, AppLanguage language) {
    const AppLocalizations& l10n = lookupAppLocalizations(language);
    const Decimal zero;
    if (paid.loanAmount > zero) {
        return l10n
            .pick(QStringLiteral("Đã thanh toán một phần — ghi nợ %1"), QStringLiteral("Partially paid — %1 on debit"),
                  QStringLiteral("Payé partiellement — %1 à crédit"))
            .arg(fmtMoney(paid.loanAmount));
    }
    if (paid.changeAmount > zero) {
        return l10n
            .pick(QStringLiteral("Đã thanh toán. Tiền thừa: %1"), QStringLiteral("Paid. Change: %1"),
                  QStringLiteral("Payé. Monnaie rendue: %1"))
            .arg(fmtMoney(paid.changeAmount));
    }
    return l10n.pick(QStringLiteral("Đã thanh toán %1"), QStringLiteral("Paid %1"), QStringLiteral("Payé %1"))
        .arg(fmtMoney(paid.payAmount));
}

// Names the pay amount whatever the debt or change: 70000 paid with 30000 on loan still reads as
// 70000 paid.
QString SalePayFlow::paidAmountMessage(const SaleDocument& paid, AppLanguage language) {
    return lookupAppLocalizations(language)
        .pick(QStringLiteral("Đã thanh toán %1"), QStringLiteral("Paid %1"), QStringLiteral("Payé %1"))
        .arg(fmtMoney(paid.payAmount));
}

}  // namespace vyk
