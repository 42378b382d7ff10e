#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/decimal.h"

namespace vyk {

struct SystemParams;

/// How an order's deposit is paid, in the order the picker offers them.
enum class DepositType { cash, none, prepaid, bank };

/// The deposit picker's answer; placing the order applies it.
struct DepositResult {
    DepositType type = DepositType::none;
    Decimal amount{};  ///< zero for `none`
    std::optional<QString> cardId{};
    std::optional<QString> cardCode{};
    std::optional<QString> cardHolderName{};
    bool print = true;  ///< print the order slip
};

/// The deposit types the store offers: cash and none always, prepaid card
/// and bank transfer when allowed.
QList<DepositType> depositTypesOffered(const SystemParams& params);
QString depositTypeLabel(DepositType type);
QString depositPickerTitle();

/// The deposit amount dialog without its widgets: the typed amount, the
/// full-deposit shortcut and the confirmation. A deposit above the order total
/// is refused: nothing at payment could take the surplus back.
class DepositAmountState {
public:
    DepositAmountState(DepositType type, Decimal orderAmount);

    QString title() const;
    DepositType type() const { return _type; }
    const Decimal& orderAmount() const { return _orderAmount; }
    const QString& text() const { return _text; }
    /// The typed amount; zero when empty or unreadable.
    Decimal amount() const;
    const std::optional<QString>& error() const { return _error; }

    /// A keypad key: "<" removes the last character, "C" empties, digits are
    /// appended ("0" is replaced). The amount takes no decimal point.
    void key(const QString& key);
    void clear();
    /// "Full deposit": the whole order amount.
    void fillFull();
    /// The amount to close with, or nothing (the error text says why).
    std::optional<Decimal> confirm();

    static QString aboveTotalText();

private:
    DepositType _type;
    Decimal _orderAmount;
    QString _text;
    std::optional<QString> _error;
};

}  // namespace vyk
