#pragma once

// A restaurant host whose dialogs answer from fields the test sets, and
// which records what the state showed.

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <utility>

#include "application/restaurant/restaurant_host.h"
#include "domain/sale/sale_document.h"

namespace vyk::test {

class ScriptedHost : public RestaurantHost {
public:
    bool shown = true;
    bool topRoute = true;
    QStringList toasts;
    QStringList messages;

    bool counterAllows = true;
    QStringList counterKeys;
    bool confirmAnswer = true;
    QStringList typedPasswords;  ///< one per unlock dialog; none left: cancelled
    int unlockDialogs = 0;
    bool shiftOpen = true;
    bool stockOk = true;
    bool rulesPass = true;
    std::optional<PickedCustomer> customerToPick;
    bool gatePicksCustomer = false;
    /// As the real gate does, the edit is told once more after a pick: here
    /// once the pick's own save has had time to end.
    bool gateTellsThePickAgainLater = false;
    std::optional<PaymentOutcome> payment;
    /// When set, answers the payment dialog instead of `payment`, from the
    /// document the dialog was opened on (the dialog's own state, say).
    std::function<std::optional<PaymentOutcome>(const SaleDocument&)> paymentAnswer;
    int paymentDialogs = 0;
    /// The amount each bank QR dialog asked for.
    std::vector<Decimal> qrAmounts;
    bool qrAccepted = true;
    /// Set on the order by an accepted QR: a paid dynamic intent.
    std::optional<QString> qrPaidIntentId;
    /// Adopted into the invoice by an accepting verdict.
    std::optional<QString> adoptedCode;
    int qrDialogs = 0;
    /// Runs while the customer transfers (another terminal's move, say).
    std::function<void()> whileQrOpen;
    std::optional<QString> loanError;
    std::optional<QString> rejection;
    bool verdictThrows = false;
    int receiptsPrinted = 0;
    std::vector<SaleDocument> printedReceipts;
    int provisionalPrinted = 0;
    /// The documents the provisional bills were printed from.
    std::vector<SaleDocument> provisionalBills;
    bool provisionalPrints = true;
    /// The provisional bill's print dialog is closed without printing.
    bool provisionalCancelled = false;
    /// The provisional bill keeps printing while set.
    bool provisionalHeld = false;
    QStringList rejectedShown;
    std::vector<SaleDocument> claimed;
    std::optional<SplitMethod> splitMethod;
    bool equalSplitPays = false;
    std::optional<std::vector<LinePick>> splitPicks;
    std::optional<DiningTable> tableToPick;
    std::optional<TablePickRequest> lastTableRequest;

    bool isShown() const override { return shown; }
    bool isTopRoute() const override { return topRoute; }
    void toast(const QString& text) override { toasts << text; }
    void showMessage(const QString& title, const QString& text) override { messages << title + ": " + text; }
    QCoro::Task<bool> ensureCounterAction(QString key) override {
        counterKeys << key;
        auto answer = counterAllows;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<bool> confirm(QString title, QString, QString) override {
        confirmTitles << title;
        auto answer = confirmAnswer;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<bool> unlock(std::function<bool(const QString&)> check) override {
        ++unlockDialogs;
        if (typedPasswords.isEmpty()) co_return false;
        co_return check(typedPasswords.takeFirst());
    }
    QCoro::Task<bool> ensureWorkSessionOpen() override {
        auto answer = shiftOpen;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<bool> ensureStockForPay(SaleDocument) override {
        auto answer = stockOk;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<bool> runInvoiceRuleGate(SaleDocument&, std::function<void()> changed,
                                         std::function<QCoro::Task<bool>()> pickCustomer) override {
        if (gatePicksCustomer) {
            const bool picked = co_await pickCustomer();
            if (picked && gateTellsThePickAgainLater) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(50));
                changed();
            }
            co_return picked&& rulesPass;
        }
        auto answer = rulesPass;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() override {
        auto answer = customerToPick;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleDocument document,
                                                                 std::optional<PaymentMethod>) override {
        ++paymentDialogs;
        if (paymentAnswer) co_return paymentAnswer(document);
        auto answer = payment;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<bool> showBankQrDialog(SaleDocument& order, Decimal amount) override {
        ++qrDialogs;
        qrAmounts.push_back(amount);
        // As the real dialog: an order already paid by QR asks for no second transfer.
        if (order.paidQrIntentId) co_return true;
        if (whileQrOpen) whileQrOpen();
        if (qrAccepted && qrPaidIntentId) order.paidQrIntentId = qrPaidIntentId;
        auto answer = qrAccepted;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument) override {
        auto answer = loanError;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleDocument& invoice) override {
        if (verdictThrows) throw std::runtime_error("verdict lost");
        if (adoptedCode && !rejection) {
            invoice.code = adoptedCode;
            invoice.acceptedByServer = true;
        }
        auto answer = rejection;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice) override {
        ++receiptsPrinted;
        printedReceipts.push_back(invoice);
        co_return RestaurantPrintReport{true, "Receipt printed"};
    }
    QCoro::Task<RestaurantPrintReport> printProvisionalBill(SaleDocument bill) override {
        ++provisionalPrinted;
        provisionalBills.push_back(bill);
        // A printer still working: the bill ends when the test lets it (at most 10 s).
        for (int wait = 0; provisionalHeld && wait < 2000; ++wait)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (provisionalCancelled) co_return RestaurantPrintReport{false, QString(), true};
        co_return RestaurantPrintReport{provisionalPrints,
                                        provisionalPrints ? "Provisional bill printed" : "Printer offline"};
    }
    void claimPaymentQrIfAny(SaleDocument invoice) override { claimed.push_back(invoice); }
    void showInvoiceRejected(QString text, SaleDocument) override { rejectedShown << text; }
    QCoro::Task<std::optional<SplitMethod>> showSplitMethodDialog() override {
        auto answer = splitMethod;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<bool> showSplitEqualDialog(SaleDocument, bool mayPay, std::function<QCoro::Task<void>(SaleDocument)>,
                                           std::function<QCoro::Task<void>(SaleDocument, int)>) override {
        co_return mayPay&& equalSplitPays;
    }
    QCoro::Task<std::optional<std::vector<LinePick>>> pickSplitQuantities(SaleDocument, QString, QString) override {
        auto answer = splitPicks;  // a copy: co_return moves from members
        co_return answer;
    }
    QCoro::Task<std::optional<DiningTable>> pickTable(TablePickRequest request) override {
        lastTableRequest = request;
        auto answer = tableToPick;  // a copy: co_return moves from members
        co_return answer;
    }

    // The edit dialogs: each answers its field once, then none.
    std::optional<NewTicketResult> ticket;
    std::optional<NewTicketRequest> lastTicketRequest;
    std::optional<std::int64_t> guests;
    std::optional<LineEdit> lineEdit;
    std::optional<Decimal> lineQuantity;
    std::optional<Decimal> linePrice;
    std::optional<AdjustmentValue> lineDiscount;
    std::optional<QString> lineNote;
    std::optional<AdjustmentValue> orderDiscount;
    std::optional<Customer> createdCustomer;
    bool customerEditorWired = false;
    QStringList confirmTitles;

    QCoro::Task<std::optional<NewTicketResult>> showNewTicket(NewTicketRequest request) override {
        lastTicketRequest = request;
        co_return std::exchange(ticket, std::nullopt);
    }
    QCoro::Task<std::optional<std::int64_t>> editGuests(std::int64_t) override {
        co_return std::exchange(guests, std::nullopt);
    }
    QCoro::Task<std::optional<LineEdit>> editLine(SaleLine, SaleDocument) override {
        co_return std::exchange(lineEdit, std::nullopt);
    }
    QCoro::Task<std::optional<Decimal>> editLineQuantity(Decimal, QString) override {
        co_return std::exchange(lineQuantity, std::nullopt);
    }
    QCoro::Task<std::optional<Decimal>> editLinePrice(Decimal, QString) override {
        co_return std::exchange(linePrice, std::nullopt);
    }
    QCoro::Task<std::optional<AdjustmentValue>> editLineDiscount(Decimal, Decimal, QString, Decimal) override {
        co_return std::exchange(lineDiscount, std::nullopt);
    }
    QCoro::Task<std::optional<QString>> editLineNote(SaleLine) override {
        co_return std::exchange(lineNote, std::nullopt);
    }
    QCoro::Task<std::optional<AdjustmentValue>> editOrderDiscount(Decimal, Decimal, Decimal) override {
        co_return std::exchange(orderDiscount, std::nullopt);
    }
    bool canCreateCustomer() const override { return customerEditorWired; }
    QCoro::Task<std::optional<Customer>> createCustomer() override {
        co_return std::exchange(createdCustomer, std::nullopt);
    }
};

}  // namespace vyk::test
