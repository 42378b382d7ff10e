#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "domain/params/system_params.h"
#include "domain/payment/customer_balance.h"
#include "l10n/app_localizations.h"

namespace vyk {

struct SaleDocument;

/// What the debt-limit check reads, at the moment it runs.
struct LoanLimitSources {
    /// The store parameters; none while they are not loaded (no check then).
    std::function<std::optional<SystemParams>()> params;
    /// The customer's balance from the server; empty without a signed-in
    /// store. None or a throw counts as no known debt.
    std::function<QCoro::Task<std::optional<CustomerBalance>>(QString customerId)> balance;
    /// How long the balance may take before the check goes on without it.
    std::chrono::milliseconds balanceWait{5000};
};

/// The refusal when the customer's debt after this sale would go over the
/// store's limit, in `language`; none when the sale may be saved. Only reads.
QCoro::Task<std::optional<QString>> loanLimitError(LoanLimitSources sources, SaleDocument document,
                                                   AppLanguage language);

/// The refusal text for a total debt over the limit.
QString loanLimitRefusalText(const Decimal& total, const Decimal& limit, AppLanguage language);

}  // namespace vyk
