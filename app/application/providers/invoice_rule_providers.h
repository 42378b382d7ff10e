#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/family.h"
#include "application/container/notifier_cell.h"
#include "domain/date_time.h"
#include "domain/rules/rule_bundle.h"

namespace vyk {

class CustomerFieldValuesRepo;
class CustomerFieldValuesSync;
class InvoiceRulesSync;
struct SaleDocument;
struct SaleLine;

/// The invoice-rule bundle in force. Rebuilt with the feature switch and the
/// session's account and store: it then starts empty and loads the stored
/// bundle, unless a pulled bundle was set first (the pull wins).
class InvoiceRuleBundleNotifier : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<std::optional<RuleBundle>(const QString& accountId, const QString& locationId)>;

    /// `fixed`: a bundle that is the state for good (nothing is loaded).
    explicit InvoiceRuleBundleNotifier(std::optional<RuleBundle> fixed = std::nullopt, QObject* parent = nullptr);

    const std::optional<RuleBundle>& state() const { return _state; }
    void setState(const std::optional<RuleBundle>& bundle);
    /// Back to no bundle, then (feature on, key "account|location") a load of
    /// the stored bundle on the next turn of the event loop.
    void restart(bool featureOn, const QString& sessionKey, Loader loader);
    /// Runs a load still waiting for the event loop now: a gate about to
    /// judge a sale must not take "not loaded yet" for "no rules".
    void loadNow();

signals:
    void changed();

private:
    std::optional<RuleBundle> _state;
    bool _fixed = false;
    std::uint64_t _generation = 0;
    std::function<void()> _pendingLoad;
};

/// What the invoice-rule gate needs to know of the walk-in customer.
struct WalkInFacts {
    bool customerIsDefault = false;  ///< the document's customer is stored as a walk-in customer
    QString defaultCustomerId;       ///< the account's stored walk-in customer ("" when none)
};

extern const NotifierCell<InvoiceRuleBundleNotifier> invoiceRuleBundleProvider;
/// Rebuilt with the session, the database and the invoice-rules gateway.
extern const Cell<std::shared_ptr<InvoiceRulesSync>> invoiceRulesSyncProvider;
/// Rebuilt with the session, the database and the field-values gateway.
extern const Cell<std::shared_ptr<CustomerFieldValuesSync>> customerFieldValuesSyncProvider;
/// Rebuilt when the signed-in account or the field-values gateway changes.
extern const Cell<std::shared_ptr<CustomerFieldValuesRepo>> customerFieldValuesRepoProvider;
/// The printable custom-field lines of one customer (empty without the
/// feature, a bundle with customer fields, or a customer id).
extern const Family<QString, AsyncCell<QStringList>> customerFieldLinesProvider;

/// The current local time, for the rules' date checks.
extern const Cell<std::function<DateTime()>> invoiceRuleClockProvider;
/// A line's product category (from the product list), or none.
extern const Cell<std::function<std::optional<QString>(const SaleLine&)>> invoiceRuleCategoryOfProvider;
/// The walk-in facts of a document, read from the database at each call.
extern const Cell<std::function<QCoro::Task<WalkInFacts>(const SaleDocument&)>> invoiceRuleWalkInFactsProvider;

}  // namespace vyk
