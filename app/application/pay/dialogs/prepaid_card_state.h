#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "domain/catalog/customer_prepaid_card.h"
#include "domain/decimal.h"

namespace vyk {

/// What the prepaid card dialog answers; the caller applies it.
struct PrepaidCardResult {
    Decimal prepaidAmount{};  ///< taken from the card
    Decimal pointsAmount{};   ///< points spent, as đồng
    std::optional<std::int64_t> memberCurrentPoints{};
    QString cardId{};
    QString cardCode{};
    std::optional<QString> cardHolderName{};
    Decimal balanceAfter{};
    bool print = false;
};

/// The prepaid card dialog without its widgets: the reader's swipe, the card
/// found, the member's points and the confirmation. In payment mode the
/// payment is checked on a scratch document; in deposit mode the card pays
/// what it holds, up to the amount.
class PrepaidCardState {
public:
    struct Options {
        bool depositMode = false;
        Decimal amount{};  ///< to pay (payment) or the order amount (deposit)
        bool canSellDebit = false;
        bool loyaltyEligible = false;
        QString customerId{};
        bool sellPrintInvoice = false;
    };

    explicit PrepaidCardState(Options options);

    const Options& options() const { return _options; }
    QString title() const;

    // The swipe: the reader types the number and Enter.
    /// A typed character while no card is held; false when ignored.
    bool swipeCharacter(const QString& text);
    /// Enter: the number to look up, or none (empty buffer, a lookup running,
    /// or a card already held). Starts the lookup state.
    std::optional<QString> submitSwipe();
    /// The lookup answered: a card, or none for an unknown number.
    void lookupDone(std::optional<CustomerPrepaidCard> card);
    /// The lookup failed (the request, not an unknown card).
    void lookupFailed();
    bool lookingUp() const { return _lookingUp; }
    const std::optional<CustomerPrepaidCard>& card() const { return _card; }
    const std::optional<QString>& swipeError() const { return _swipeError; }
    const QString& swipeBuffer() const { return _swipeBuffer; }

    // Points.
    bool wantsPoints() const { return _options.loyaltyEligible && !_options.customerId.isEmpty(); }
    void pointsLoading();
    void pointsLoaded(std::int64_t points, bool online);
    void pointsFailed();
    bool loadingPoints() const { return _pointsLoading; }
    const std::optional<QString>& pointsError() const { return _pointsError; }
    std::optional<std::int64_t> currentPoints() const { return _currentPoints; }
    bool showsKeypad() const { return _options.loyaltyEligible && !_pointsLoading && !_pointsError; }
    const QString& pointsText() const { return _pointsText; }
    QString currentPointsLine() const;
    void key(const QString& key);
    void clearPoints() { _pointsText.clear(); }

    // Amounts.
    Decimal pointsValue() const;
    Decimal dueAfterPoints() const;
    Decimal prepaidAmount() const;

    const std::optional<QString>& error() const { return _error; }
    /// Checks and answers; none with the error text set when refused.
    std::optional<PrepaidCardResult> confirm(bool print);
    /// The print choice of Enter once a card is held.
    bool enterPrints() const { return _options.depositMode || _options.sellPrintInvoice; }

private:
    Options _options;
    QString _swipeBuffer;
    std::optional<CustomerPrepaidCard> _card;
    bool _lookingUp = false;
    std::optional<QString> _swipeError;
    QString _pointsText;
    bool _pointsLoading = false;
    std::optional<std::int64_t> _currentPoints;
    std::optional<QString> _pointsError;
    std::optional<QString> _error;
};

}  // namespace vyk
