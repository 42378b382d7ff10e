#pragma once

// What a receipt needs that the sale document does not carry yet: the
// customer's debt lines and the store's phone as the server knows it.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "domain/params/system_params.h"
#include "domain/payment/customer_balance.h"

namespace vyk {

struct SaleDocument;

/// The debt lines print when the store prints them and sells on debt, and
/// the document names a customer who is not the walk-in one.
bool shouldPrintCustomerDebt(const SystemParams& params, const SaleDocument& document, const QString& walkInId);

struct CustomerDebtSources {
    /// None while the store's parameters are not loaded.
    std::function<std::optional<SystemParams>()> params;
    /// The walk-in customer's id, "" when not read yet.
    std::function<QString()> walkInId;
    /// The customer's balance; none when it is not known (errors included).
    std::function<QCoro::Task<std::optional<CustomerBalance>>(QString customerId)> balance;
};

/// Sets `document.customerDebtBlock` (cleared first). With the server's
/// acceptance adopted the balance already holds this invoice's debt; without
/// it the debt is added to the balance. Never throws.
QCoro::Task<void> ensureCustomerDebtBlock(CustomerDebtSources sources, SaleDocument& document);

/// The store's phone for prints, by account and location: the server's
/// answer is cached; a cached one is used at once (and refreshed behind),
/// else the first lookup is waited for at most `firstWait`. The configured
/// phone when the server gives none.
class PrintPhoneCache {
public:
    using Fetch = std::function<QCoro::Task<std::optional<QString>>(QString locationId)>;

    explicit PrintPhoneCache(std::chrono::milliseconds firstWait = std::chrono::seconds(3));

    /// `fetch` answers the server's phone (none when empty) and throws on
    /// failure, which leaves the cache as it was.
    QCoro::Task<std::optional<QString>> resolve(QString accountId, QString locationId, Fetch fetch,
                                                std::optional<QString> configured);

private:
    struct State {
        QHash<QString, std::optional<QString>> phones;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
    std::chrono::milliseconds _firstWait;
};

}  // namespace vyk
