/*
 * Decides how the payment dialog opens from the store's parameters, the sale or return at hand and
 * an optional preset method. Without a preset, the cashier gets the picker or goes straight to
 * cash; with one, the picker is skipped and the preset is checked against the allowed methods.
 * Everything here is computed from the arguments, with no state kept between calls.
 */
#include "application/pay/dialogs/payment_choice.h"

#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

QList<PaymentMethod> PaymentChoice::allowedMethods(const SystemParams& params, bool isReturn) {
    QList<PaymentMethod> methods{PaymentMethod::cash};
    if (params.sellDebit) methods << PaymentMethod::loan;
    if (params.paymentByPrepaid && !isReturn) methods << PaymentMethod::prepaid;
    if (params.paymentByBank) methods << PaymentMethod::bank;
    return methods;
}

bool PaymentChoice::showsPicker(const SystemParams& params, bool hasFnb, bool isReturn) {
    if (!hasFnb && !params.isProModeEnabled()) return false;
    // A return where debt is allowed but bank transfer is not goes to cash without asking,
    // although allowedMethods() lists two methods.
    if (isReturn) return params.paymentByBank;
    return allowedMethods(params).size() > 1;
}

bool PaymentChoice::canSellDebit(const SystemParams& params, const SaleDocument& document,
                                 const QString& walkInCustomerId, bool hasFnb) {
    if (!hasFnb && !params.isProModeEnabled()) return false;
    // The customer must be a real one: a blank id, even one made of spaces, or the default
    // customer cannot carry a debt.
    if (!params.sellDebit || document.customerId.trimmed().isEmpty() || document.isDefaultCustomer) return false;
    // An empty walk-in id means there is nothing to compare with, so the test is skipped.
    if (!walkInCustomerId.isEmpty() && walkInCustomerId == document.customerId) return false;
    return true;
}

PaymentChoice::Start PaymentChoice::start(const SystemParams& params, bool hasFnb, bool isReturn,
                                          std::optional<PaymentMethod> presetMethod) {
    Start result;
    if (!presetMethod) {
        if (showsPicker(params, hasFnb, isReturn))
            result.askPicker = true;
        else
            result.method = PaymentMethod::cash;
        return result;
    }
    // A preset is held to the allowed list alone; the "fnb" and management mode conditions of
    // showsPicker() do not apply to it.
    if (!allowedMethods(params, isReturn).contains(*presetMethod)) {
        // A refused prepaid or bank preset leaves the result at its defaults, with no method, no
        // picker and no explanation to show.
        result.refusedDebt = *presetMethod == PaymentMethod::loan;
        return result;
    }
    result.method = presetMethod;
    return result;
}

QString PaymentChoice::debtRefusedText() {
    return pickText(QStringLiteral("Cửa hàng không cho phép bán nợ"), QStringLiteral("Sell debit is not allowed by the owner"),
                    QStringLiteral("Le magasin n’autorise pas la vente à crédit."));
}

QString PaymentChoice::pickerTitle() {
    return pickText(QStringLiteral("Chọn kiểu thanh toán"), QStringLiteral("Payment methods"),
                    QStringLiteral("Mode de paiement"));
}

QString PaymentChoice::methodLabel(PaymentMethod method) {
    switch (method) {
        case PaymentMethod::cash:
            return pickText(QStringLiteral("Tiền mặt"), QStringLiteral("Cash"), QStringLiteral("Espèces"));
        case PaymentMethod::loan:
            return pickText(QStringLiteral("Ghi nợ"), QStringLiteral("Debit"), QStringLiteral("Crédit"));
        case PaymentMethod::prepaid:
            return pickText(QStringLiteral("Thẻ trả trước"), QStringLiteral("Prepaid card"),
                            QStringLiteral("Carte prépayée"));
        case PaymentMethod::bank:
            return pickText(QStringLiteral("Thẻ ngân hàng"), QStringLiteral("Bank card"),
                            QStringLiteral("Carte bancaire"));
    }
    return {};
}

}  // namespace vyk
