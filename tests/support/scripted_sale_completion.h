#pragma once

// A sale completion whose steps answer from fields the test sets. Every call
// is recorded by name, in order; a call can be held open until the test
// releases it (double presses, a screen gone mid-flow) and can be made to
// throw. A sale screen host that records its snack bars goes with it.

#include <QSet>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "application/sale/sale_completion.h"

namespace vyk::test {

class ScriptedSaleScreenHost : public SaleScreenHost {
public:
    bool shown = true;
    QStringList snackBars;

    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return nullptr; }
    SaleScreenKind screenKind() const override { return kind; }
    SaleScreenKind kind = SaleScreenKind::normal;
};

class ScriptedSaleCompletion : public SaleCompletion {
public:
    /// The names of the calls, in the order they arrived.
    QStringList calls;
    /// The bound the last reduction dialog was given, by call name.
    std::map<QString, Decimal> reductionBounds;
    /// The document each call was given, by call name (the last one).
    std::map<QString, SaleDocument> documents;

    // Scripted answers.
    bool workSessionOpen = true;
    bool pausedStillOpen = true;
    bool rulesPass = true;
    /// Applied to the document the rule gate answers.
    std::function<void(SaleDocument&)> ruleGateEdit;
    std::optional<PaymentOutcome> payment;
    std::optional<bool> qrAnswer = true;
    /// Set on the document by a bank QR dialog that answers true.
    std::optional<QString> qrPaidIntentId;
    QString qrSlipMessage = QStringLiteral("QR slip printed");
    std::optional<QString> loanError;
    /// finalizeSale: runs `saved`, then `rejected` when set, else answers these.
    QStringList printMessages;
    std::optional<QString> rejection;
    bool paused = true;
    PrintReport cartPrintReport{PrintOutcome::printed, QStringLiteral("Printed")};
    /// printCartInvoice and finalizeSale give a document without a code this one.
    QString assignedCode = QStringLiteral("BL.TEST.00001");
    bool editedSaved = true;
    std::optional<PickedCustomer> customer;
    std::optional<Decimal> quantity;
    std::optional<AdjustmentValue> adjustment;
    std::optional<Decimal> price;
    std::optional<QString> note;
    bool finishSessionButton = false;
    /// Run by resumePausedSale and deletePausedSale with their document, as
    /// the real steps would change the cart and the held sales.
    std::function<void(const SaleDocument&)> onResume;
    /// Run by pauseSale with its document when it answers true.
    std::function<void(const SaleDocument&)> onPause;
    std::function<void(const SaleDocument&)> onDelete;

    /// Calls of these names wait until released; each release lets all
    /// waiting calls of that name go on.
    void hold(const QString& call) { _held.insert(call); }
    void release(const QString& call) { _held.remove(call); }
    /// How many calls of this name are waiting now.
    int waiting(const QString& call) const;
    /// Calls of these names throw std::runtime_error with this text.
    std::map<QString, QString> throws;

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }

    QCoro::Task<bool> ensureWorkSessionOpen(SaleScreenHost& host) override;
    QCoro::Task<bool> ensurePausedStillOpen(SaleScreenHost& host, SaleDocument document,
                                            std::function<void()> onDropped) override;
    QCoro::Task<std::optional<SaleDocument>> passCartInvoiceRules(SaleScreenHost& host, SaleDocument document,
                                                                  CartCustomerPick pickCustomer,
                                                                  std::function<void()> onChanged) override;
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleScreenHost& host, SaleDocument document,
                                                                 std::optional<PaymentMethod> presetMethod) override;
    QCoro::Task<std::optional<bool>> showBankQrDialog(SaleScreenHost& host, SaleDocument& document, Decimal amount,
                                                      bool printOnOpen) override;
    QCoro::Task<QString> printBankQrSlip(SaleDocument document, Decimal amount) override;
    QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument document) override;
    QCoro::Task<QStringList> finalizeSale(SaleDocument& document, std::function<void()> saved,
                                          std::function<void(QString)> rejected,
                                          std::optional<ReceiptChoice> printChoice) override;
    void showInvoiceRejectedDialog(SaleScreenHost& host, QString text, SaleDocument document) override;
    QCoro::Task<bool> pauseSale(SaleScreenHost& host, SaleDocument document, std::function<void()> onStale) override;
    QCoro::Task<void> resumePausedSale(SaleScreenHost& host, SaleDocument document) override;
    QCoro::Task<void> deletePausedSale(SaleScreenHost& host, SaleDocument document,
                                       std::function<void()> onCartDeleted) override;
    QCoro::Task<void> placeOrder(SaleScreenHost& host) override;
    QCoro::Task<void> returnGoodsInline(SaleScreenHost& host) override;
    QCoro::Task<bool> saveEditedInvoice(SaleScreenHost& host) override;
    QCoro::Task<void> saveAndPrintEditedInvoice(SaleScreenHost& host) override;
    QCoro::Task<void> printPastInvoice(SaleScreenHost& host) override;
    void closePastInvoice() override;
    QCoro::Task<void> exitEditedInvoice(SaleScreenHost& host) override;
    QCoro::Task<PrintReport> printCartInvoice(SaleDocument& document) override;
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker(SaleScreenHost& host) override;
    QCoro::Task<void> editCartLine(SaleScreenHost& host, SaleLine line) override;
    QCoro::Task<std::optional<Decimal>> showLineQuantityDialog(SaleScreenHost& host, Decimal quantity,
                                                               QString productName, bool negative) override;
    QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(SaleScreenHost& host, QString title,
                                                                         Decimal currentAmount, Decimal currentPercent,
                                                                         Decimal maxAmount) override;
    QCoro::Task<std::optional<AdjustmentValue>> showLineDiscountDialog(SaleScreenHost& host, Decimal discountPerUnit,
                                                                       Decimal percent, QString productName,
                                                                       Decimal unitPrice) override;
    QCoro::Task<std::optional<AdjustmentValue>> showDiscountDialog(SaleScreenHost& host, Decimal currentAmount,
                                                                   Decimal currentPercent, Decimal maxAmount) override;
    QCoro::Task<std::optional<AdjustmentValue>> showSurchargeDialog(SaleScreenHost& host, Decimal currentAmount,
                                                                    Decimal currentPercent) override;
    QCoro::Task<std::optional<Decimal>> showPriceDialog(SaleScreenHost& host, Decimal currentPrice,
                                                        QString productName) override;
    QCoro::Task<std::optional<QString>> showLineNoteDialog(SaleScreenHost& host, SaleLine line) override;
    bool showFinishSessionButton() override;
    QCoro::Task<void> onFinishSessionPressed(SaleScreenHost& host) override;
    QCoro::Task<void> showUnlockDialog(SaleScreenHost& host) override;

    /// What the last calls were given beyond the document.
    std::optional<PaymentMethod> lastPresetMethod;
    Decimal lastQrAmount{};
    bool lastQrPrintOnOpen = false;
    std::optional<ReceiptChoice> lastPrintChoice;
    QStringList rejectedShown;

private:
    /// Records the call, waits while it is held, then throws when scripted to.
    QCoro::Task<void> enter(QString call, std::optional<SaleDocument> document = std::nullopt);
    void enterAtOnce(const QString& call, std::optional<SaleDocument> document = std::nullopt);

    QSet<QString> _held;
    std::map<QString, int> _waiting;
};

}  // namespace vyk::test
