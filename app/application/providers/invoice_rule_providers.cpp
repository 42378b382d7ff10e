/*
 * Supplies invoice rules and customer field values to the sale. The stored rule bundle is loaded
 * for the current account and location, while the rules sync can deliver a newer one through its
 * callback; both end in the bundle notifier, where a delivered bundle wins over a stored one that
 * loads later. The remaining cells build the syncs, the customer field lines and the clock,
 * category and walk-in lookups. Session changes restart the notifier and rebuild the syncs,
 * whereas the feature switch is asked afresh each time a sync needs it.
 */
#include "application/providers/invoice_rule_providers.h"

#include <QTimer>
#include <utility>

#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/session.h"
#include "data/local/customer_walk_in_lookup.h"
#include "data/local/invoice_rule_store.h"
#include "data/local/pos_database.h"
#include "data/sync/customer_field_values_repo.h"
#include "data/sync/customer_field_values_sync.h"
#include "data/sync/invoice_rules_sync.h"
#include "domain/catalog/product.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

/// Whether the invoice-rules feature is on; false once the container is gone.
std::function<bool()> featureReader(const Ref& ref) {
    // The token is tested first, because the container pointer may only be followed while the
    // container lives. Reading the switch at call time lets a running sync see it change.
    return [alive = ref.container().aliveToken(), container = &ref.container()] {
        return alive.lock() && container->read(invoiceRulesFeatureProvider).state();
    };
}

// Account "A1" at location "L2" gives "A1|L2", and no session gives an empty string. One
// comparable value lets the watcher below ignore other changes in the session.
QString sessionKeyOf(const std::optional<Session>& session) {
    return session ? session->accountId + u'|' + session->locationId : QString();
}

}  // namespace

// ---- the bundle notifier ----

InvoiceRuleBundleNotifier::InvoiceRuleBundleNotifier(std::optional<RuleBundle> fixed, QObject* parent)
    : QObject(parent), _state(std::move(fixed)), _fixed(_state.has_value()) {}

// Signals even when the new bundle equals the old one or is empty. A fixed notifier accepts it
// too, since only restart checks that flag.
void InvoiceRuleBundleNotifier::setState(const std::optional<RuleBundle>& bundle) {
    _state = bundle;
    emit changed();
}

// Drops the old bundle and schedules a load for the new session. Raising the generation comes
// first, so a listener that calls loadNow during the signal below runs an outdated load, which
// does nothing.
void InvoiceRuleBundleNotifier::restart(bool featureOn, const QString& sessionKey, Loader loader) {
    if (_fixed) return;
    const std::uint64_t generation = ++_generation;
    if (_state) {
        _state.reset();
        emit changed();
    }
    _pendingLoad = nullptr;
    // "A1|L2" splits into two parts and may load. The empty key of a missing session gives a
    // single part, so the notifier simply stays empty.
    const QStringList parts = sessionKey.split(u'|');
    if (!featureOn || parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty() || !loader) return;
    _pendingLoad = [this, generation, parts, loader = std::move(loader)] {
        if (generation != _generation) return;  // the session or the switch changed meanwhile
        try {
            std::optional<RuleBundle> stored = loader(parts[0], parts[1]);
            // A bundle that arrived in the meantime is kept. When nothing is stored, setState
            // still signals with an empty state, so listeners learn that the load has finished.
            if (!_state) setState(stored);
        } catch (const std::exception& error) {
            log::warn(QStringLiteral("sync"), QStringLiteral("invoice rule bundle load failed"),
                      QString::fromUtf8(error.what()));
        }
    };
    // Loaded on the next turn (or sooner, by loadNow): a bundle the pull
    // sets before then stays.
    QTimer::singleShot(0, this, [this, generation] {
        // After two restarts in one turn, the timer of generation 1 finds 2 and leaves the load to
        // its successor. Passing this as the timer's context cancels the call if the notifier is
        // destroyed.
        if (generation == _generation) loadNow();
    });
}

// Runs the waiting load at once, for callers that cannot wait for the next turn; a second call
// finds nothing to do.
void InvoiceRuleBundleNotifier::loadNow() {
    if (!_pendingLoad) return;
    // The load is moved out and the member cleared before it runs, because its signal may lead a
    // listener back into loadNow or restart, which would otherwise touch the function being
    // executed.
    const std::function<void()> load = std::move(_pendingLoad);
    _pendingLoad = nullptr;
    load();
}

// ---- cells ----

const NotifierCell<InvoiceRuleBundleNotifier> invoiceRuleBundleProvider(
    "invoiceRuleBundleProvider", [](const Ref&) { return std::make_unique<InvoiceRuleBundleNotifier>(); },
    [](InvoiceRuleBundleNotifier& notifier, const Ref& ref) {
        const bool featureOn = ref.watch(invoiceRulesFeatureProvider).state();
        const QString key =
            ref.watch(sessionProvider.select([](const SessionNotifier& n) { return sessionKeyOf(n.state()); }));
        auto database = ref.read(databaseProvider);
        // The lambda owns a share of the database, so a load still waiting for its turn has a live
        // one to read.
        notifier.restart(featureOn, key, [database](const QString& account, const QString& location) {
            return db::InvoiceRuleStore(*database).storedRuleBundle(account, location);
        });
    });

// The identity is copied when the sync is built, so one instance works for one session throughout;
// a session change makes a new instance. Its bundle callback feeds the notifier above. The
// designated initialisers must follow the order of the struct's fields.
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
        // Only the account is selected, so changing location within the same account keeps the
        // repository. Signed out, the account is an empty string.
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
                // The switch and the bundle are both watched before the early returns, so an empty
                // result is worked out again when either changes. The local bundle and repository
                // copies stay valid across the co_await.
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

const Cell<std::function<DateTime()>> invoiceRuleClockProvider("invoiceRuleClockProvider", [](const Ref&) {
    return std::function<DateTime()>([] { return DateTime::now(); });
});

const Cell<std::function<std::optional<QString>(const SaleLine&)>> invoiceRuleCategoryOfProvider(
    "invoiceRuleCategoryOfProvider", [](const Ref& ref) {
        auto categories = std::make_shared<QHash<QString, QString>>();
        const auto& list = ref.watch(productListProvider);
        if (list.value) {
            for (const Product& product : *list.value) {
                // Blank category ids are trimmed to empty here, and the lookup then reports them
                // as no category, just like an unknown product. If a product id occurs twice, the
                // later entry wins.
                categories->insert(product.productId, product.defaultProductCategoryId.trimmed());
            }
        }
        // Copies of this function share one table, which is a snapshot of the product list. Until
        // the list has a value the table is empty and no line has a category.
        return std::function<std::optional<QString>(const SaleLine&)>(
            [categories](const SaleLine& line) -> std::optional<QString> {
                const auto found = categories->constFind(line.productId);
                if (found == categories->constEnd() || found->isEmpty()) return std::nullopt;
                return *found;
            });
    });

const Cell<std::function<QCoro::Task<WalkInFacts>(const SaleDocument&)>> invoiceRuleWalkInFactsProvider(
    "invoiceRuleWalkInFactsProvider", [](const Ref& ref) {
        auto database = ref.watch(databaseProvider);
        // The body never awaits, so the document reference is used without a suspension in
        // between. Adding a co_await would require copying the needed ids first.
        return std::function<QCoro::Task<WalkInFacts>(const SaleDocument&)>(
            [database](const SaleDocument& document) -> QCoro::Task<WalkInFacts> {
                db::WalkInCustomerLookup lookup(*database);
                WalkInFacts facts;
                facts.defaultCustomerId = lookup.storedDefaultCustomerId(document.accountId);
                facts.customerIsDefault = lookup.isStoredDefaultCustomer(document.customerId);
                co_return facts;
            });
    });

}  // namespace vyk
