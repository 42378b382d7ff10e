/*
 * Builds the customer uploader and the upload queue engine out of the database, the gateways and
 * the session. A change in what they watch produces a new object instead of altering the live one.
 * Identity and user name are captured by value, so an engine that is still draining keeps the
 * session it was built for. The POS token is different: it is fetched through the container on
 * demand, after a check that the engine is still current.
 */
#include "application/providers/sync_providers.h"

#include <random>

#include "application/container/async_cell.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "core/transaction_code_generator.h"
#include "data/local/pos_database.h"
#include "data/sync/customer_uploader.h"
#include "data/sync/sync_engine.h"
#include "domain/catalog/location_info.h"
#include "domain/errors/operation_timeout.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/ids.h"
#include "domain/kept_closure.h"

namespace vyk {
namespace {

// Returns a random factor from -1 up to, but not including, 1. The generator is seeded once and
// shared by later calls without a lock, so calls must not overlap.
double nextSpread() {
    static std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(-1.0, 1.0)(generator);
}

}  // namespace

const Cell<std::shared_ptr<CustomerUploader>> customerUploaderProvider(
    "customerUploaderProvider", [](const Ref& ref) -> std::shared_ptr<CustomerUploader> {
        auto database = ref.watch(databaseProvider);
        auto gateway = optionalGateway(ref, customerUploadGatewayProvider);
        auto util = optionalGateway(ref, utilGatewayProvider);
        if (!gateway || !util) return nullptr;
        const PosIdentity identity = identityOf(ref.watch(sessionProvider).state());
        return std::make_shared<CustomerUploader>(
            CustomerUploader::Dependencies{.database = database,
                                           .gateway = gateway,
                                           .util = util,
                                           .identityOf = [identity] { return identity; },
                                           .genId = [](const QString& prefix) { return genNextId(prefix); }});
    });

const Cell<std::shared_ptr<SyncEngine>> syncEngineProvider(
    "syncEngineProvider", [](const Ref& ref) -> std::shared_ptr<SyncEngine> {
        auto database = ref.watch(databaseProvider);
        auto orders = optionalGateway(ref, orderGatewayProvider);
        auto invoices = optionalGateway(ref, invoiceGatewayProvider);
        auto util = optionalGateway(ref, utilGatewayProvider);
        auto sessions = optionalGateway(ref, posSessionGatewayProvider);
        auto auth = optionalGateway(ref, authGatewayProvider);
        auto customers = ref.watch(customerUploaderProvider);
        // The auth gateway and the customer uploader are left out of this test. A null auth
        // gateway only costs the location name, and a null uploader is handed to the engine as it
        // is.
        if (!orders || !invoices || !util || !sessions) return nullptr;
        const std::optional<Session> session = ref.watch(sessionProvider).state();
        const PosIdentity identity = identityOf(session);
        const QString userName = session ? session->username : QString();

        SyncEngine::Dependencies deps;
        deps.database = database;
        deps.orders = orders;
        deps.invoices = invoices;
        deps.util = util;
        deps.sessions = sessions;
        deps.customers = customers;
        deps.identityOf = [identity] { return identity; };
        deps.userNameOf = [userName] { return userName; };
        // A coroutine lambda's captures live in the closure, not in the coroutine frame. `auth` is
        // used across an await, so the closure has to last until the coroutine ends.
        deps.locationNameOf = keepClosureAlive([auth](QString locationId) -> QCoro::Task<std::optional<QString>> {
            if (!auth) co_return std::nullopt;
            const auto detail = co_await auth->getLocationDetail(locationId);
            if (!detail) co_return std::nullopt;
            co_return detail->locationName;
        });
        // A replaced engine's drain may still ask: it then waits for the next one.
        deps.posTokenOf = [ref]() -> QCoro::Task<std::int64_t> {
            // Checked before the container is asked, so a replaced engine gets a timeout error and
            // no token. `ref` is not touched after the await.
            if (!ref.isCurrent()) throw OperationTimeout("the upload engine was replaced");
            co_return co_await ref.container().future(posTokenProvider);
        };
        // The token arrives as an argument, so a generator is made for each call.
        deps.codes.prefix = [database](bool invoice, std::int64_t token) {
            const TransactionCodeGenerator generator(*database, token);
            return invoice ? generator.invoicePrefix() : generator.orderPrefix();
        };
        deps.codes.next = [database](bool invoice, const QString& locationId, std::int64_t token, std::int64_t skip) {
            const TransactionCodeGenerator generator(*database, token);
            return invoice ? generator.nextInvoiceCode(locationId, skip) : generator.nextOrderCode(locationId, skip);
        };
        deps.genId = [] { return genNextId(QString()); };
        deps.clock = [] { return DateTime::now(); };
        deps.spread = &nextSpread;

        auto engine = SyncEngine::create(std::move(deps));
        // A signed-out engine is returned without being started. Signing in changes the watched
        // session, which builds another engine that does start.
        if (session) engine->start();
        // The hook holds its own copy of the pointer, so there is still an engine to stop when the
        // cell lets go of it.
        ref.onDispose([engine] { engine->stop(); });
        return engine;
    });

}  // namespace vyk
