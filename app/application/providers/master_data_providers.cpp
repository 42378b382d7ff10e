/*
 * Builds the session's master-data pull and ties it to the rest of the program. The pull cell
 * gathers database, gateway, companion syncs and callbacks into one dependency set; when a watched
 * input changes, a new pull is made and the old one disposed. Results come back through callbacks
 * that set the progress or invalidate list cells on the container. The shell's hooks go the other
 * way: they check that the container still lives, read the cell of the moment and forward the
 * call.
 */
#include "application/providers/master_data_providers.h"

#include <utility>

#include "application/catalog_extras/stock_checks.h"
#include "application/printing/designed_templates.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/providers/sync_providers.h"
#include "core/current_sale.h"
#include "core/default_customer.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/sync/bind_local_data.h"
#include "data/sync/customer_field_values_sync.h"
#include "data/sync/invoice_rules_sync.h"
#include "data/sync/master_data_sync.h"
#include "domain/log.h"

namespace vyk {

namespace {

// Only the language counts, not the country: fr_FR and fr_CA both give "fr", and German falls back
// to "en".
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

// ---- cells ----

const Cell<bool> masterDataLookupsProvider("masterDataLookupsProvider", [](const Ref& ref) {
    return ref.watch(apiConfigProvider).state().masterData == ApiBackend::v3;
});

const Cell<BindLocalData> bindLocalDataProvider("bindLocalDataProvider", [](const Ref& ref) -> BindLocalData {
    auto database = ref.watch(databaseProvider);
    // The function owns a share of the database, so a caller that keeps a copy of it also keeps
    // the database alive when this cell is rebuilt.
    return [database](QString accountId, QString locationId, std::optional<QString> lastLocationId) {
        return bindLocalDataToSession(database, std::move(accountId), std::move(locationId), std::move(lastLocationId));
    };
});

const Cell<std::shared_ptr<MasterDataSync>> masterDataSyncProvider(
    "masterDataSyncProvider", [](const Ref& ref) -> std::shared_ptr<MasterDataSync> {
        const std::optional<Session> session = ref.watch(sessionProvider).state();
        auto gateway = optionalGateway(ref, masterDataGatewayProvider);
        // Leaving here means the promotion engine, the uploader and the companion syncs are not
        // even read while there is no gateway.
        if (!gateway) return nullptr;
        const PosIdentity identity = identityOf(session);

        MasterDataSync::Dependencies deps;
        deps.database = ref.watch(databaseProvider);
        // The callback captures its own share of the database because deps itself is moved into
        // the sync below.
        deps.keepWalkInCustomer = [database = deps.database](const QString& accountId, const Customer& customer) {
            DefaultCustomer::storeFromServer(*database, accountId, customer);
        };
        deps.gateway = gateway;
        deps.promotions = ref.watch(promotionEngineProvider);
        // The identity is a copy taken at build time, so a pull still running when the store
        // changes keeps the account and store it began with.
        deps.identityOf = [identity] { return identity; };
        deps.serverLookups = ref.watch(masterDataLookupsProvider);
        deps.customerUploader = ref.watch(customerUploaderProvider);
        deps.invoiceRules = ref.watch(invoiceRulesSyncProvider);
        deps.fieldValues = ref.watch(customerFieldValuesSyncProvider);
        deps.onProgress = onContainer(ref, [](ProviderContainer& c, const SyncProgress& progress) {
            c.read(syncProgressProvider).setState(progress);
        });
        // The narrower set of the two: system parameters, balances, customer categories and
        // templates wait for onPulled below.
        deps.onPageWritten = onContainer(ref, [](ProviderContainer& c) {
            c.invalidate(productListProvider);
            c.invalidate(productCategoryListProvider);
            c.invalidate(customerListProvider);
        });
        deps.onPulled = onContainer(ref, [](ProviderContainer& c) {
            c.read(defaultCustomerProvider).refresh();
            c.invalidate(systemParamsProvider);
            invalidateProductBalances(c);
            c.invalidate(productListProvider);
            c.invalidate(productCategoryListProvider);
            c.invalidate(customerListProvider);
            c.invalidate(customerCategoryListProvider);
            startDesignedTemplatesRefresh(c, QStringLiteral("designed templates refresh after sync failed"));
        });
        // After every completed pull; a full pull does not wait for the interval.
        deps.prefetchImages =
            onContainer(ref, [](ProviderContainer& c, bool force) { startProductImagePrefetch(c, force); });
        // onContainer makes callbacks that return nothing, so the two below, which must answer,
        // carry the token and the raw pointer themselves. The pointer is used only after the token
        // locks; without a container the answers are "no lines" and "en".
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

void installMasterDataHooks(ShellNeighbours& hooks, ProviderContainer& container) {
    const std::weak_ptr<void> alive = container.aliveToken();
    ProviderContainer* owner = &container;
    // The pull object of the moment, or none (container gone, no back end).
    auto currentSync = [alive, owner]() -> std::shared_ptr<MasterDataSync> {
        if (!alive.lock()) return nullptr;
        try {
            // Looked up at each call, since a pull captured once would be the disposed one after
            // the next rebuild. Building the cell may throw; that is logged and treated as no
            // pull, so the hooks do nothing.
            return owner->read(masterDataSyncProvider);
        } catch (const std::exception& error) {
            log::warn(QStringLiteral("sync"), QStringLiteral("master data pull unavailable"),
                      QString::fromUtf8(error.what()));
            return nullptr;
        }
    };
    hooks.bindLocalDataToSession = [alive, owner](QString accountId, QString locationId,
                                                  std::optional<QString> previous) -> QCoro::Task<void> {
        if (!alive.lock()) co_return;
        // The copy lives in the coroutine frame, so the function and its database last through the
        // await even if the cell is rebuilt meanwhile.
        const BindLocalData bind = owner->read(bindLocalDataProvider);
        co_await bind(std::move(accountId), std::move(locationId), std::move(previous));
    };
    hooks.startPeriodicPull = [currentSync] {
        if (auto sync = currentSync()) sync->startPeriodicPull();
    };
    hooks.stopPeriodicPull = [currentSync] {
        if (auto sync = currentSync()) sync->stopPeriodicPull();
    };
    hooks.loadPromotionsFromDb = [currentSync]() -> QCoro::Task<void> {
        // The frame holds the shared pointer until the load ends, so a rebuild cannot destroy the
        // pull midway.
        if (auto sync = currentSync()) co_await sync->loadPromotionsFromDb();
    };
    hooks.syncAllInBackground = [currentSync] {
        if (auto sync = currentSync()) sync->syncAllInBackground();
    };
}

}  // namespace vyk
