/*
 * Holds the text typed for an order deposit, turns it into an amount and accepts or refuses it
 * against the order total. Keys and the full-deposit shortcut rewrite one text field, and the
 * amount is parsed from that field on each read, so the two cannot drift apart. Editing drops the
 * last error, and confirm() sets it again if the amount is still too high.
 */
#include "application/pay/dialogs/deposit_amount_state.h"

#include "core/money_format.h"
#include "domain/params/system_params.h"
#include "l10n/app_localizations.h"

namespace vyk {

QList<DepositType> depositTypesOffered(const SystemParams& params) {
    QList<DepositType> types{DepositType::cash, DepositType::none};
    if (params.paymentByPrepaid) types << DepositType::prepaid;
    if (params.paymentByBank) types << DepositType::bank;
    return types;
}

QString depositTypeLabel(DepositType type) {
    switch (type) {
        case DepositType::cash:
            return pickText(QStringLiteral("Tiền mặt"), QStringLiteral("Cash"), QStringLiteral("Espèces"));
        case DepositType::none:
            return pickText(QStringLiteral("Không đặt cọc"), QStringLiteral("No deposit"),
                            QStringLiteral("Pas de dépôt"));
        case DepositType::prepaid:
            return pickText(QStringLiteral("Thẻ trả trước"), QStringLiteral("Prepaid card"),
                            QStringLiteral("Carte prépayée"));
        case DepositType::bank:
            return pickText(QStringLiteral("Thẻ ngân hàng"), QStringLiteral("Bank card"),
                            QStringLiteral("Carte bancaire"));
    }
    return {};
}

QString depositPickerTitle() {
    return pickText(QStringLiteral("Chọn kiểu đặt cọc"), QStringLiteral("Deposit methods"), QStringLiteral("Acompte"));
}

DepositAmountState::DepositAmountState(DepositType type, Decimal orderAmount)
    : _type(type), _orderAmount(std::move(orderAmount)) {}

QString DepositAmountState::title() const {
    const QString label = _type == DepositType::none ? QString() : depositTypeLabel(_type);
    return pickText(QStringLiteral("Đặt cọc — "), QStringLiteral("Deposit — "), QStringLiteral("Acompte — ")) + label;
}

// Text that cannot be parsed, including an empty field, becomes zero here, so confirm() needs no
// case for it.
Decimal DepositAmountState::amount() const {
    return Decimal::tryParse(_text).value_or(Decimal());
}

void DepositAmountState::key(const QString& key) {
    _error.reset();
    if (key == QStringLiteral("C")) {
        _text.clear();
    } else if (key == QStringLiteral("<")) {
        // chop(1) leaves an empty text empty, so no guard is needed.
        _text.chop(1);
    } else if (key != QStringLiteral(".")) {
        // A lone "0" is replaced so that 0 then 5 reads "5" and not "05"; "5" then "000" gives
        // "5000".
        _text = _text == QStringLiteral("0") ? key : _text + key;
    }
}

void DepositAmountState::clear() {
    _error.reset();
    _text.clear();
}

void DepositAmountState::fillFull() {
    _error.reset();
    _text = plainAmount(_orderAmount);
}

std::optional<Decimal> DepositAmountState::confirm() {
    const Decimal value = amount();
    // The comparison is strict: with a total of 200000, a deposit of 200000 is returned and 200001
    // is refused.
    if (value > _orderAmount) {
        _error = aboveTotalText();
        return std::nullopt;
    }
    _error.reset();
    return value;
}

QString DepositAmountState::aboveTotalText() {
    return pickText(QStringLiteral("Tiền cọc không được vượt quá tổng đơn"),
                    QStringLiteral("The deposit cannot exceed the order total"),
                    QStringLiteral("L'acompte ne peut pas dépasser le total de la commande"));
}

}  // namespace vyk
