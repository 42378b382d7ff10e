/*
 * Plays the sale completion steps from a script: a call is noted by name and then answered from a
 * member that the test has set, with no dialog, printer or storage involved. Asynchronous methods
 * go through enter(), which can hold a call until the test releases it; plain ones go through
 * enterAtOnce(). Both record the call and its document first and throw a scripted error after
 * that, so a failing call is still on record. Answers are read after enter() returns, so a test
 * may change them while the call is held.
 */
#include "support/scripted_sale_completion.h"

#include <QCoro/QCoroTimer>
#include <chrono>
#include <stdexcept>

namespace vyk::test {

// Counts the calls of this name that are held right now. It uses find() because operator[] is not
// const and would add an entry for a name that was never held.
int ScriptedSaleCompletion::waiting(const QString& call) const {
    const auto found = _waiting.find(call);
    return found == _waiting.end() ? 0 : found->second;
}

// The entry for methods that are not coroutines. They cannot wait, so holding such a call has no
// effect; recording and scripted errors work as in enter().
void ScriptedSaleCompletion::enterAtOnce(const QString& call, std::optional<SaleDocument> document) {
    calls << call;
    if (document) documents[call] = *document;
    const auto thrown = throws.find(call);
    if (thrown != throws.end()) throw std::runtime_error(thrown->second.toStdString());
}

// Both parameters are taken by value because the coroutine may be suspended for long, and a
// reference to a caller's temporary would not survive that.
QCoro::Task<void> ScriptedSaleCompletion::enter(QString call, std::optional<SaleDocument> document) {
    calls << call;
    // A snapshot from the moment of the call; later changes to the caller's document do not reach
    // it, and a second call of the same name replaces it.
    if (document) documents[call] = *document;
    if (_held.contains(call)) {
        // Counted only while held: two held calls of one name make waiting() return 2, and it
        // falls back to 0 as both notice the release. A test can therefore wait for the count
        // before it acts.
        ++_waiting[call];
        // Polled rather than signalled: the scripted completion stays free of moc.
        while (_held.contains(call)) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        --_waiting[call];
    }
    // Looked up after the hold, so a test can hold a call, script its failure, and then release
    // it. The exception reaches the caller where it awaits the task.
    const auto thrown = throws.find(call);
    if (thrown != throws.end()) throw std::runtime_error(thrown->second.toStdString());
}

QCoro::Task<bool> ScriptedSaleCompletion::ensureWorkSessionOpen(SaleScreenHost&) {
    co_await enter(QStringLiteral("ensureWorkSessionOpen"));
    auto answer = workSessionOpen;  // a copy: co_return moves from members
    co_return answer;
}

QCoro::Task<bool> ScriptedSaleCompletion::ensurePausedStillOpen(SaleScreenHost&, SaleDocument document,
                                                                std::function<void()> onDropped) {
    co_await enter(QStringLiteral("ensurePausedStillOpen"), document);
    // The callback runs before the answer is returned, so whatever it changes is in place when the
    // caller resumes.
    if (!pausedStillOpen && onDropped) onDropped();
    auto answer = pausedStillOpen;
    co_return answer;
}

QCoro::Task<std::optional<SaleDocument>> ScriptedSaleCompletion::passCartInvoiceRules(SaleScreenHost&,
                                                                                      SaleDocument document,
                                                                                      CartCustomerPick,
                                                                                      std::function<void()> onChanged) {
    // The document recorded here is the one passed in, from before any scripted edit.
    co_await enter(QStringLiteral("passCartInvoiceRules"), document);
    // A failed rule ends the call with nullopt, and neither the edit nor onChanged runs.
    if (!rulesPass) co_return std::nullopt;
    if (ruleGateEdit) {
        // Edits this coroutine's own copy; the caller sees the change only in the returned
        // document. onChanged is called only when an edit is scripted.
        ruleGateEdit(document);
        if (onChanged) onChanged();
    }
    co_return document;
}

QCoro::Task<std::optional<PaymentOutcome>> ScriptedSaleCompletion::showPaymentDialog(
    SaleScreenHost&, SaleDocument document, std::optional<PaymentMethod> presetMethod) {
    // Stored before enter(), so a test can check it while the dialog is held "open".
    lastPresetMethod = presetMethod;
    co_await enter(QStringLiteral("showPaymentDialog"), document);
    auto answer = payment;
    co_return answer;
}

QCoro::Task<std::optional<bool>> ScriptedSaleCompletion::showBankQrDialog(SaleScreenHost&, SaleDocument& document,
                                                                          Decimal amount, bool printOnOpen) {
    lastQrAmount = amount;
    lastQrPrintOnOpen = printOnOpen;
    co_await enter(QStringLiteral("showBankQrDialog"), document);
    // Written to the caller's own document, and only for a true answer with an id scripted; false
    // and nullopt both leave it untouched. The snapshot in `documents` was taken earlier and does
    // not gain the id.
    if (qrAnswer == true && qrPaidIntentId) document.paidQrIntentId = qrPaidIntentId;
    auto answer = qrAnswer;
    co_return answer;
}

QCoro::Task<QString> ScriptedSaleCompletion::printBankQrSlip(SaleDocument document, Decimal) {
    co_await enter(QStringLiteral("printBankQrSlip"), document);
    auto answer = qrSlipMessage;
    co_return answer;
}

QCoro::Task<std::optional<QString>> ScriptedSaleCompletion::loanLimitError(SaleDocument document) {
    co_await enter(QStringLiteral("loanLimitError"), document);
    auto answer = loanError;
    co_return answer;
}

// The document is the caller's own and is changed after the hold, so it must stay alive until the
// task ends. An accepted sale returns printMessages, a rejected one an empty list.
QCoro::Task<QStringList> ScriptedSaleCompletion::finalizeSale(SaleDocument& document, std::function<void()> saved,
                                                              std::function<void(QString)> rejected,
                                                              std::optional<ReceiptChoice> printChoice) {
    lastPrintChoice = printChoice;
    co_await enter(QStringLiteral("finalizeSale"), document);
    // An existing code is kept; assignedCode only fills a missing one.
    if (!document.code) document.code = assignedCode;
    document.dispStatus = QStringLiteral("1");
    // Replaces the snapshot taken by enter(), so the recorded document carries the code and status
    // of the finished sale.
    documents[QStringLiteral("finalizeSale")] = document;
    // Runs for rejected sales too, and ahead of `rejected`: with a rejection scripted, the caller
    // hears "saved" first and the reason second.
    if (saved) saved();
    if (rejection) {
        if (rejected) rejected(*rejection);
        co_return QStringList();
    }
    auto answer = printMessages;
    co_return answer;
}

void ScriptedSaleCompletion::showInvoiceRejectedDialog(SaleScreenHost&, QString text, SaleDocument document) {
    // If this throws, the text is not added to rejectedShown, though the call itself is recorded.
    enterAtOnce(QStringLiteral("showInvoiceRejectedDialog"), document);
    rejectedShown << text;
}

QCoro::Task<bool> ScriptedSaleCompletion::pauseSale(SaleScreenHost&, SaleDocument document, std::function<void()>) {
    co_await enter(QStringLiteral("pauseSale"), document);
    auto answer = paused;
    // onPause sees the document only when the pause succeeds. The method's own callback parameter
    // is unnamed and never called.
    if (answer && onPause) onPause(document);
    co_return answer;
}

QCoro::Task<void> ScriptedSaleCompletion::resumePausedSale(SaleScreenHost&, SaleDocument document) {
    co_await enter(QStringLiteral("resumePausedSale"), document);
    // Runs after the hold and the error check, so a scripted failure leaves the test's hook
    // uncalled; deletePausedSale works the same way.
    if (onResume) onResume(document);
}

QCoro::Task<void> ScriptedSaleCompletion::deletePausedSale(SaleScreenHost&, SaleDocument document,
                                                           std::function<void()>) {
    co_await enter(QStringLiteral("deletePausedSale"), document);
    if (onDelete) onDelete(document);
}

QCoro::Task<void> ScriptedSaleCompletion::placeOrder(SaleScreenHost&) { co_await enter(QStringLiteral("placeOrder")); }

QCoro::Task<void> ScriptedSaleCompletion::returnGoodsInline(SaleScreenHost&) {
    co_await enter(QStringLiteral("returnGoodsInline"));
}

QCoro::Task<bool> ScriptedSaleCompletion::saveEditedInvoice(SaleScreenHost&) {
    co_await enter(QStringLiteral("saveEditedInvoice"));
    auto answer = editedSaved;
    co_return answer;
}

QCoro::Task<void> ScriptedSaleCompletion::saveAndPrintEditedInvoice(SaleScreenHost&) {
    co_await enter(QStringLiteral("saveAndPrintEditedInvoice"));
}

QCoro::Task<void> ScriptedSaleCompletion::printPastInvoice(SaleScreenHost&) {
    co_await enter(QStringLiteral("printPastInvoice"));
}

// Not a coroutine, so a scripted error is thrown straight at the caller instead of through a task.
void ScriptedSaleCompletion::closePastInvoice() { enterAtOnce(QStringLiteral("closePastInvoice")); }

QCoro::Task<void> ScriptedSaleCompletion::exitEditedInvoice(SaleScreenHost&) {
    co_await enter(QStringLiteral("exitEditedInvoice"));
}

QCoro::Task<PrintReport> ScriptedSaleCompletion::printCartInvoice(SaleDocument& document) {
    co_await enter(QStringLiteral("printCartInvoice"), document);
    // Gives the caller's document a code as finalizeSale does, but leaves its status alone, and
    // the recorded snapshot keeps the document as it was before.
    if (!document.code) document.code = assignedCode;
    auto answer = cartPrintReport;
    co_return answer;
}

QCoro::Task<std::optional<PickedCustomer>> ScriptedSaleCompletion::showCustomerPicker(SaleScreenHost&) {
    co_await enter(QStringLiteral("showCustomerPicker"));
    auto answer = customer;
    co_return answer;
}

QCoro::Task<void> ScriptedSaleCompletion::editCartLine(SaleScreenHost&, SaleLine) {
    co_await enter(QStringLiteral("editCartLine"));
}

QCoro::Task<std::optional<Decimal>> ScriptedSaleCompletion::showLineQuantityDialog(SaleScreenHost&, Decimal, QString,
                                                                                   bool) {
    // The values the dialog would open with are ignored; the scripted quantity is returned
    // whatever the line holds.
    co_await enter(QStringLiteral("showLineQuantityDialog"));
    auto answer = quantity;
    co_return answer;
}

QCoro::Task<std::optional<AdjustmentValue>> ScriptedSaleCompletion::showKeypadDiscountDialog(SaleScreenHost&, QString,
                                                                                             Decimal, Decimal,
                                                                                             Decimal maxAmount) {
    // The upper bound is kept under the call's name, so the three discount dialogs can be checked
    // separately although they share one scripted `adjustment`.
    reductionBounds[QStringLiteral("showKeypadDiscountDialog")] = maxAmount;
    co_await enter(QStringLiteral("showKeypadDiscountDialog"));
    auto answer = adjustment;
    co_return answer;
}

QCoro::Task<std::optional<AdjustmentValue>> ScriptedSaleCompletion::showLineDiscountDialog(SaleScreenHost&, Decimal,
                                                                                           Decimal, QString,
                                                                                           Decimal unitPrice) {
    // For a line discount the recorded bound is the unit price.
    reductionBounds[QStringLiteral("showLineDiscountDialog")] = unitPrice;
    co_await enter(QStringLiteral("showLineDiscountDialog"));
    auto answer = adjustment;
    co_return answer;
}

QCoro::Task<std::optional<AdjustmentValue>> ScriptedSaleCompletion::showDiscountDialog(SaleScreenHost&, Decimal,
                                                                                       Decimal, Decimal maxAmount) {
    reductionBounds[QStringLiteral("showDiscountDialog")] = maxAmount;
    co_await enter(QStringLiteral("showDiscountDialog"));
    auto answer = adjustment;
    co_return answer;
}

QCoro::Task<std::optional<AdjustmentValue>> ScriptedSaleCompletion::showSurchargeDialog(SaleScreenHost&, Decimal,
                                                                                        Decimal) {
    // Answers from the same `adjustment` as the discount dialogs, but records no bound.
    co_await enter(QStringLiteral("showSurchargeDialog"));
    auto answer = adjustment;
    co_return answer;
}

QCoro::Task<std::optional<Decimal>> ScriptedSaleCompletion::showPriceDialog(SaleScreenHost&, Decimal, QString) {
    co_await enter(QStringLiteral("showPriceDialog"));
    auto answer = price;
    co_return answer;
}

QCoro::Task<std::optional<QString>> ScriptedSaleCompletion::showLineNoteDialog(SaleScreenHost&, SaleLine) {
    co_await enter(QStringLiteral("showLineNoteDialog"));
    auto answer = note;
    co_return answer;
}

bool ScriptedSaleCompletion::showFinishSessionButton() {
    // Merely asking whether to show the button adds an entry to `calls`, which matters to a test
    // that compares the whole list.
    enterAtOnce(QStringLiteral("showFinishSessionButton"));
    return finishSessionButton;
}

QCoro::Task<void> ScriptedSaleCompletion::onFinishSessionPressed(SaleScreenHost&) {
    co_await enter(QStringLiteral("onFinishSessionPressed"));
}

QCoro::Task<void> ScriptedSaleCompletion::showUnlockDialog(SaleScreenHost&) {
    co_await enter(QStringLiteral("showUnlockDialog"));
}

}  // namespace vyk::test
