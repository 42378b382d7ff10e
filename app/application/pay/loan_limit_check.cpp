/*
 * Decides whether a sale on credit would take the customer's debt over the store's limit, and
 * words the refusal. The cheap local conditions come first, so a sale without debt or a store
 * without a limit never causes a request. The server's balance is then awaited for a bounded time,
 * and a missing answer counts as no debt, so an unreachable server can't block the sale by itself.
 */
#include "application/pay/loan_limit_check.h"

#include <exception>
#include <memory>

#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/payment/debt_checks.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/async_bounds.h"

namespace vyk {

namespace {

const QString kLoanLimitLogTag = QStringLiteral("pay");

/// The customer's current debt from the server; 0 when it cannot be read in
/// time. The request runs on after a time-out and its answer is dropped.
QCoro::Task<Decimal> loanLimitCurrentDebt(const LoanLimitSources& sources, QString customerId) {
    if (!sources.balance || customerId.trimmed().isEmpty()) co_return Decimal();
    // The answer lives in shared memory because the request may outlast this coroutine: after a
    // time-out it still writes its result, and a local variable would be gone by then.
    auto answer = std::make_shared<std::optional<CustomerBalance>>();
    // The lambda captures nothing and receives everything by value. Parameters are copied into the
    // coroutine's frame, whereas captures would stay in the lambda object, which dies when this
    // function returns.
    auto ask = [](std::function<QCoro::Task<std::optional<CustomerBalance>>(QString)> balance, QString id,
                  std::shared_ptr<std::optional<CustomerBalance>> into) -> QCoro::Task<> {
        *into = co_await balance(id);
    };
    try {
        const bool answered = co_await finishesWithin(ask(sources.balance, customerId, answer), sources.balanceWait);
        if (!answered) {
            log::warn(kLoanLimitLogTag, QStringLiteral("customer balance check failed"),
                      QStringLiteral("no answer within %1 ms").arg(sources.balanceWait.count()));
            co_return Decimal();
        }
    } catch (const std::exception& error) {
        log::warn(kLoanLimitLogTag, QStringLiteral("customer balance check failed"), describeError(error));
        co_return Decimal();
    } catch (...) {
        log::warn(kLoanLimitLogTag, QStringLiteral("customer balance check failed"),
                  exceptionText(std::current_exception()));
        co_return Decimal();
    }
    co_return *answer ? (*answer)->loanAmount : Decimal();
}

}  // namespace

// The language is passed in, so the text doesn't depend on the app's current choice.
QString loanLimitRefusalText(const Decimal& total, const Decimal& limit, AppLanguage language) {
    return lookupAppLocalizations(language)
        .pick(QStringLiteral("Vượt hạn mức công nợ của cửa hàng: tổng nợ của khách sau hoá đơn này là %1, hạn mức "
                             "%2. Hãy thu đủ tiền, hoặc nâng hạn mức công nợ trên trang quản lý."),
              QStringLiteral("Over the store's debt limit: the customer's total debt after this invoice would be %1, "
                             "the limit is %2. Collect the full amount, or raise the debt limit in the back office."),
              QStringLiteral("Plafond de crédit du magasin dépassé : la dette totale du client après cette facture "
                             "serait de %1, le plafond est de %2. Encaissez le montant total ou relevez le plafond "
                             "dans le back-office."))
        .arg(fmtMoney(total), fmtMoney(limit));
}

QCoro::Task<std::optional<QString>> loanLimitError(LoanLimitSources sources, SaleDocument document,
                                                   AppLanguage language) {
    if (!(document.loanAmount > Decimal())) co_return std::nullopt;
    const std::optional<SystemParams> params = sources.params ? sources.params() : std::nullopt;
    if (!params || !params->customerLoanLimit) co_return std::nullopt;
    // A failed read gives 0, so the sale is then judged on its own debt: with a limit of 1000000,
    // a new debt of 300000 is treated as the customer's first.
    const Decimal current = co_await loanLimitCurrentDebt(sources, document.customerId.trimmed());
    const Decimal limit = params->customerLoanLimitValue();
    const std::optional<Decimal> total = loanLimitExceededTotal(current, true, limit, document.loanAmount);
    if (!total) co_return std::nullopt;
    co_return loanLimitRefusalText(*total, limit, language);
}

}  // namespace vyk
