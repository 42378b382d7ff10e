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
#include "domain/rules/rule_bundle.h"

namespace vyk {

class CustomerFieldValuesRepo;
class CustomerFieldValuesSync;
class InvoiceRulesSync;
class MasterDataSync;

/// Whether the account has the invoice-rules feature; the sign-in flows set it.
class InvoiceRulesFeature : public QObject {
    Q_OBJECT
public:
    explicit InvoiceRulesFeature(bool enabled = false, QObject* parent = nullptr)
        : QObject(parent), _enabled(enabled) {}
    bool state() const { return _enabled; }
    void set(bool enabled) {
        if (enabled == _enabled) return;
        _enabled = enabled;
        emit changed();
    }

signals:
    void changed();

private:
    bool _enabled;
};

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

signals:
    void changed();

private:
    std::optional<RuleBundle> _state;
    bool _fixed = false;
    std::uint64_t _generation = 0;
};

/// The gateway offers the current API's look-ups (products by id or unit
/// barcode, customer search): master data on the current API.
extern const Cell<bool> masterDataLookupsProvider;

extern const NotifierCell<InvoiceRulesFeature> invoiceRulesFeatureProvider;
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

/// Binds the local customers, walk-in customer and promotions to a chosen
/// account and store (see bindLocalDataToSession); the store selection calls
/// it before publishing the session.
using BindLocalData =
    std::function<QCoro::Task<void>(QString accountId, QString locationId, std::optional<QString> lastLocationId)>;
extern const Cell<BindLocalData> bindLocalDataProvider;

/// The master-data pull of the session: rebuilt with the session, the
/// database, the gateway, the customer uploader, the promotion engine and the
/// two invoice-rule syncs; the old one is disposed. None while no back end
/// offers master data.
extern const Cell<std::shared_ptr<MasterDataSync>> masterDataSyncProvider;

}  // namespace vyk
