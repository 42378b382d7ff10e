#pragma once

#include <QList>
#include <QString>

#include "application/sale/payment_outcome.h"

namespace vyk {

struct SaleDocument;
struct SystemParams;

/// Which payment methods the store allows and whether the cashier is asked
/// to pick one: the first step of the payment dialog.
class PaymentChoice {
public:
    /// Cash always; debt with "sell debit"; prepaid card (never for a
    /// return) and bank transfer when the store allows them; in that order.
    static QList<PaymentMethod> allowedMethods(const SystemParams& params, bool isReturn = false);

    /// Whether the method picker is shown. Without "fnb" or management mode
    /// there is none (cash); a return shows it exactly when bank transfer is
    /// allowed; otherwise when more than one method (prepaid counted) is allowed.
    static bool showsPicker(const SystemParams& params, bool hasFnb, bool isReturn);

    /// Whether the rest of this sale may be left on the customer's debt.
    static bool canSellDebit(const SystemParams& params, const SaleDocument& document, const QString& walkInCustomerId,
                             bool hasFnb);

    /// What the dialog opens with: a method, or nothing when a preset method is
    /// refused (`refusedDebt` then says whether to explain the debt refusal).
    struct Start {
        std::optional<PaymentMethod> method;  ///< none: ask the picker (when `askPicker`) or stop
        bool askPicker = false;
        bool refusedDebt = false;
    };
    static Start start(const SystemParams& params, bool hasFnb, bool isReturn,
                       std::optional<PaymentMethod> presetMethod);

    /// The snack bar text of a refused preset debt.
    static QString debtRefusedText();
    /// The picker's title and each method's tile label.
    static QString pickerTitle();
    static QString methodLabel(PaymentMethod method);
};

}  // namespace vyk
