#include "application/providers/master_data_providers.h"

#include <QTimer>
#include <utility>

#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/sync_providers.h"
#include "core/current_sale.h"
#include "core/default_customer.h"
#include "core/session.h"
#include "data/local/invoice_rule_store.h"
#include "data/local/pos_database.h"
#include "data/sync/bind_local_data.h"
#include "data/sync/customer_field_values_repo.h"
#include "data/sync/customer_field_values_sync.h"
#include "data/sync/invoice_rules_sync.h"
#include "data/sync/master_data_sync.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/log.h"

namespace vyk {

namespace {

/// The gateway of a cell, or none while no back end provides it.
template <typename C>
auto optionalGateway(const Ref& ref, const C& cell) -> std::decay_t<decltype(ref.watch(cell))> {
    try {
        return ref.watch(cell);
    } catch (const NoGatewayError&) {
        return nullptr;
    }
}

/// Runs `body` on the container while it lives; errors are ignored (the
/// wiring's callbacks must never fail a pull).
template <typename F>
auto onContainer(const Ref& ref, F body) {
    return [alive = ref.container().aliveToken(), container = &ref.container(), body](auto&&... args) {
        if (!alive.lock()) return;
        try {
            body(*container, std::forward<decltype(args)>(args)...);
        } catch (...) {
        }
    };
}

/// Whether the invoice-rules feature is on; false once the container is gone.
std::function<bool()> featureReader(const Ref& ref) {
    return [alive = ref.container().aliveToken(), container = &ref.container()] {
        return alive.lock() && container->read(invoiceRulesFeatureProvider).state();
    };
}

QString sessionKeyOf(const std::optional<Session>& session) {
    return session ? session->accountId + u'|' + session->locationId : QString();
}

QString languageOf(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::Vietnamese:
            return QStringLiteral("vi");
        case QLocale::French:
            return QStringLiteral("fr");
        default:
            return QStringLiteral("en");
    }
}

}  // namespace

// ---- the bundle notifier ----

InvoiceRuleBundleNotifier::InvoiceRuleBundleNotifier(std::optional<RuleBundle> fixed, QObject* parent)
    : QObject(parent), _state(std::move(fixed)), _fixed(_state.has_value()) {}

void InvoiceRuleBundleNotifier::setState(const std::optional<RuleBundle>& bundle) {
    _state = bundle;
    emit changed();
}

void InvoiceRuleBundleNotifier::restart(bool featureOn, const QString& sessionKey, Loader loader) {
    if (_fixed) return;
    const std::uint64_t generation = ++_generation;
    if (_state) {
        _state.reset();
        emit changed();
    }
    const QStringList parts = sessionKey.split(u'|');
    if (!featureOn || parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty() || !loader) return;
    // Loaded on the next turn: a bundle the pull sets before then stays.
    QTimer::singleShot(0, this, [this, generation, parts, loader = std::move(loader)] {
        if (generation != _generation) return;  // the session or the switch changed meanwhile
        try {
            std::optional<RuleBundle> stored = loader(parts[0], parts[1]);
            if (!_state) setState(stored);
        } catch (const std::exception& error) {
            log::warn(QStringLiteral("sync"), QStringLiteral("invoice rule bundle load failed"),
                      QString::fromUtf8(error.what()));
        }
    });
}

// ---- cells ----

const Cell<bool> masterDataLookupsProvider("masterDataLookupsProvider", [](const Ref& ref) {
    return ref.watch(apiConfigProvider).state().masterData == ApiBackend::v3;
});

const NotifierCell<InvoiceRulesFeature> invoiceRulesFeatureProvider("invoiceRulesFeatureProvider");

const NotifierCell<InvoiceRuleBundleNotifier> invoiceRuleBundleProvider(
    "invoiceRuleBundleProvider", [](const Ref&) { return std::make_unique<InvoiceRuleBundleNotifier>(); },
    [](InvoiceRuleBundleNotifier& notifier, const Ref& ref) {
        const bool featureOn = ref.watch(invoiceRulesFeatureProvider).state();
        const QString key =
            ref.watch(sessionProvider.select([](const SessionNotifier& n) { return sessionKeyOf(n.state()); }));
        auto database = ref.read(databaseProvider);
        notifier.restart(featureOn, key, [database](const QString& account, const QString& location) {
            return db::InvoiceRuleStore(*database).storedRuleBundle(account, location);
        });
    });

const Cell<std::shared_ptr<InvoiceRulesSync>> invoiceRulesSyncProvider("invoiceRulesSyncProvider", [](const Ref& ref) {
    const PosIdentity identity = identityOf(ref.watch(sessionProvider).state());
    return std::make_shared<InvoiceRulesSync>(InvoiceRulesSync::Dependencies{
        .database = ref.watch(databaseProvider),
        .gateway = optionalGateway(ref, invoiceRulesGatewayProvider),
        .identityOf = [identity] { return identity; },
        .featureEnabled = featureReader(ref),
        .onBundle = onContainer(ref, [](ProviderContainer& c, const std::optional<RuleBundle>& bundle) {
            c.read(invoiceRuleBundleProvider).setState(bundle);
        })});
});

const Cell<std::shared_ptr<CustomerFieldValuesSync>> customerFieldValuesSyncProvider(
    "customerFieldValuesSyncProvider", [](const Ref& ref) {
        const PosIdentity identity = identityOf(ref.watch(sessionProvider).state());
        return std::make_shared<CustomerFieldValuesSync>(
            CustomerFieldValuesSync::Dependencies{.database = ref.watch(databaseProvider),
                                                  .gateway = optionalGateway(ref, customerFieldValuesGatewayProvider),
                                                  .identityOf = [identity] { return identity; },
                                                  .featureEnabled = featureReader(ref)});
    });

const Cell<std::shared_ptr<CustomerFieldValuesRepo>> customerFieldValuesRepoProvider(
    "customerFieldValuesRepoProvider", [](const Ref& ref) {
        const QString accountId = ref.watch(sessionProvider.select(
            [](const SessionNotifier& n) { return n.state() ? n.state()->accountId : QString(); }));
        return std::make_shared<CustomerFieldValuesRepo>(ref.watch(databaseProvider), accountId,
                                                         optionalGateway(ref, customerFieldValuesGatewayProvider));
    });

const Family<QString, AsyncCell<QStringList>> customerFieldLinesProvider(
    "customerFieldLinesProvider", [](std::string name, const QString& customerId) {
        return std::make_unique<AsyncCell<QStringList>>(
            std::move(name),
            [customerId](Ref ref) -> QCoro::Task<QStringList> {
                const bool featureOn = ref.watch(invoiceRulesFeatureProvider).state();
                const std::optional<RuleBundle> bundle = ref.watch(invoiceRuleBundleProvider).state();
                auto repo = ref.read(customerFieldValuesRepoProvider);
                if (!featureOn || !bundle || customerId.trimmed().isEmpty()) co_return QStringList();
                const std::vector<CustomFieldDef> fields = bundle->customerFields();
                if (fields.empty()) co_return QStringList();
                const auto values = co_await repo->load(customerId);
                co_return customerFieldLines(fields, values);
            },
            CellLifetime::autoDispose);
    });

const Cell<BindLocalData> bindLocalDataProvider("bindLocalDataProvider", [](const Ref& ref) -> BindLocalData {
    auto database = ref.watch(databaseProvider);
    return [database](QString accountId, QString locationId, std::optional<QString> lastLocationId) {
        return bindLocalDataToSession(database, std::move(accountId), std::move(locationId), std::move(lastLocationId));
    };
});

const Cell<std::shared_ptr<MasterDataSync>> masterDataSyncProvider(
    "masterDataSyncProvider", [](const Ref& ref) -> std::shared_ptr<MasterDataSync> {
        const std::optional<Session> session = ref.watch(sessionProvider).state();
        auto gateway = optionalGateway(ref, masterDataGatewayProvider);
        if (!gateway) return nullptr;
        const PosIdentity identity = identityOf(session);

        MasterDataSync::Dependencies deps;
        deps.database = ref.watch(databaseProvider);
        deps.gateway = gateway;
        deps.promotions = ref.watch(promotionEngineProvider);
        deps.identityOf = [identity] { return identity; };
        deps.serverLookups = ref.watch(masterDataLookupsProvider);
        deps.customerUploader = ref.watch(customerUploaderProvider);
        deps.invoiceRules = ref.watch(invoiceRulesSyncProvider);
        deps.fieldValues = ref.watch(customerFieldValuesSyncProvider);
        deps.onProgress = onContainer(ref, [](ProviderContainer& c, const SyncProgress& progress) {
            c.read(syncProgressProvider).setState(progress);
        });
        deps.onPageWritten = onContainer(ref, [](ProviderContainer& c) {
            c.invalidate(productListProvider);
            c.invalidate(productCategoryListProvider);
            c.invalidate(customerListProvider);
        });
        deps.onPulled = onContainer(ref, [](ProviderContainer& c) {
            c.read(defaultCustomerProvider).refresh();
            c.invalidate(systemParamsProvider);
            c.invalidate(productListProvider);
            c.invalidate(productCategoryListProvider);
            c.invalidate(customerListProvider);
            c.invalidate(customerCategoryListProvider);
        });
        const auto alive = ref.container().aliveToken();
        ProviderContainer* container = &ref.container();
        deps.cartHasLines = [alive, container] {
            return alive.lock() && !container->read(currentSaleProvider).state().details.empty();
        };
        deps.language = [alive, container] {
            return alive.lock() ? languageOf(container->read(localeProvider)) : QStringLiteral("en");
        };

        auto sync = MasterDataSync::create(std::move(deps));
        ref.onDispose([sync] { sync->dispose(); });
        return sync;
    });

}  // namespace vyk
