#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "application/sale/payment_outcome.h"
#include "domain/decimal.h"
#include "domain/payment/payment_input.h"
#include "domain/payment/payment_refusal.h"

namespace vyk {

struct SaleDocument;

/// One line of the dialog's breakdown: a label and its amount.
struct PaymentBreakdownRow {
    QString label;
    Decimal amount;
    bool negated = false;  ///< shown with a leading "-"
};

/// The cash, debt and bank-transfer payment dialog without its widgets: the
/// typed cash and points, the member's points, the amounts derived from them
/// and the confirmation, which checks the payment on a scratch document and
/// never touches the sale itself.
class MethodPaymentState {
public:
    struct Options {
        PaymentMethod method = PaymentMethod::cash;  ///< cash, loan or bank
        bool sellDebit = true;                       ///< the store parameter
        bool canSellDebit = false;                   ///< this customer may take debt now
        bool sellPrintInvoice = false;               ///< the store forces printing
    };

    MethodPaymentState(const SaleDocument& document, Options options);

    PaymentMethod method() const { return _options.method; }
    QString title() const;

    // What the cashier typed.
    const QString& amountText() const { return _amountText; }
    const QString& pointsText() const { return _pointsText; }
    bool pointsActive() const { return _pointsActive; }
    void setPointsActive(bool active) { _pointsActive = active; }
    const std::optional<QString>& error() const { return _error; }

    /// A keypad key on the active field: "<" removes the last character, "."
    /// adds the decimal point once, any other key is appended ("0" is replaced).
    void key(const QString& key);
    /// "C", Delete and Ctrl+A: empties the active field (points: the cash
    /// field goes back to the due).
    void clearActive();
    /// The Use button: checks the typed points; true when they were accepted.
    bool applyPoints();
    /// Checks the payment; the outcome when it may close, otherwise the error
    /// text is set and nothing comes back.
    std::optional<PaymentOutcome> confirm(bool printChoice);
    /// The print choice of Enter.
    bool enterPrints() const { return _options.sellPrintInvoice; }
    /// "Pay" without printing is offered unless the store forces printing.
    bool offersPlainPay() const { return !_options.sellPrintInvoice; }

    // The member's points.
    bool showsPoints() const { return !_customerId.isEmpty() && !isRefund(); }
    /// Whether the dialog should load the member's points at all.
    bool wantsPoints() const { return !_customerId.isEmpty(); }
    /// The load answered: `points` the balance (none when unknown), `online`
    /// whether the server stood behind it.
    void pointsLoaded(std::optional<std::int64_t> points, bool online);
    bool memberLoaded() const { return _memberLoaded; }
    std::optional<std::int64_t> currentPoints() const { return _currentPoints; }
    QString currentPointsLine() const;

    // Amounts.
    bool isRefund() const { return _amount.isNegative(); }
    Decimal amount() const { return _amount; }
    Decimal pointsVnd() const;
    /// A bank transfer already received for this sale (a table's kept
    /// transfer): shown as paid, and only the rest is asked for.
    Decimal transferReceived() const { return _transferReceived; }
    /// What the transfer received exceeds the sale by (after deposit and
    /// points): change to hand back whatever the method.
    Decimal transferExcess() const;
    Decimal due() const;
    Decimal tendered() const;
    Decimal change() const;
    std::optional<std::int64_t> remainingPoints() const;
    QList<PaymentBreakdownRow> breakdown() const;

    /// The input the current fields make.
    PaymentInput build() const;

private:
    void resetCashToDue();
    std::int64_t typedPoints() const;
    std::optional<QString> pointsError(bool checkDue) const;

    Options _options;
    // The few document fields the dialog reads; the scratch check copies them.
    QString _documentId;
    QString _accountNo;
    QString _customerId;
    bool _isDefaultCustomer = false;
    Decimal _amount;
    Decimal _depositApplied;
    Decimal _totalAmount;
    Decimal _productReduction;
    Decimal _invoiceReduction;
    Decimal _taxAmount;
    Decimal _preTaxAmount;
    Decimal _transferReceived;
    std::optional<std::int64_t> _documentPoints;

    QString _amountText;
    QString _pointsText;
    bool _pointsActive = false;
    std::optional<QString> _error;
    std::optional<std::int64_t> _currentPoints;
    bool _memberLoaded = false;
    bool _pointsOnline = false;
};

/// The current language's text of a payment refusal.
QString currentPaymentRefusalText(PaymentRefusal refusal);

/// Shared by the payment keypads: the field text after `key`
/// ("<", ".", or digits).
QString paymentKeypadApply(const QString& text, const QString& key);

}  // namespace vyk
