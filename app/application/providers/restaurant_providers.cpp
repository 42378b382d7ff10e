/*
 * Wires table service: it decides where table orders live, serves them to other terminals and
 * feeds the restaurant screens. The LAN choice selects the table-order store, either a client of
 * another terminal or a local store over the database, and the table streams, the controller and
 * the LAN server take their store from that cell. In server mode, clients' requests go to a worker
 * with its own database connection, whose callback pushes the queued uploads. The controller and
 * the writer keep no session data of their own making: their readers ask the container at each
 * call, guarded by its alive token.
 */
#include "application/providers/restaurant_providers.h"

#include "application/restaurant/table_order_writer.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "application/providers/cart_providers.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/sync_providers.h"
#include "application/restaurant/lan_probe.h"
#include "application/restaurant/table_order_writer.h"
#include "core/restaurant/restaurant_controller.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/local/restaurant_rows.h"
#include "data/repositories/local_restaurant_repository.h"
#include "data/sync/sync_engine.h"
#include "domain/counter/counter_operator.h"
#include "domain/log.h"
#include "domain/repository/settings_repository.h"
#include "lan/lan_request_worker.h"
#include "lan/lan_server.h"
#include "lan/lan_table_order_store.h"
#include "lan/local_table_order_store.h"
#include "lan/table_order_write_thread.h"

namespace vyk {
namespace {

// Compared by value, so a watch on the pair can tell a real change from a session that was merely
// set again. Both texts are empty while nobody is signed in.
struct StoreScope {
    QString accountId;
    QString locationId;
    bool operator==(const StoreScope&) const = default;
};

StoreScope watchStoreScope(const Ref& ref) {
    // Selecting the pair keeps the watching cells from being rebuilt when another session field,
    // such as the user name, changes.
    return ref.watch(sessionProvider.select([](const SessionNotifier& n) {
        return n.state() ? StoreScope{n.state()->accountId, n.state()->locationId} : StoreScope{};
    }));
}

QString watchLocationId(const Ref& ref) {
    // This depends on the whole pair, so a change of account alone also rebuilds the cells that
    // ask only for the location.
    return watchStoreScope(ref).locationId;
}

// The token is fetched when a store asks for one, not when the store is built, so the store can
// exist before the token is known. Once the container is gone the task fails with an exception
// instead of giving a made-up number.
LocalTableOrderStore::TokenSource tokenSource(const Ref& ref) {
    return [container = &ref.container(), alive = ref.container().aliveToken()]() -> QCoro::Task<std::int64_t> {
        if (!alive.lock()) throw std::runtime_error("the application is closing");
        co_return co_await container->future(posTokenProvider);
    };
}

std::shared_ptr<LocalTableOrderStore> makeLocalStore(const Ref& ref) {
    auto database = ref.watch(databaseProvider);
    auto engine = ref.watch(syncEngineProvider);
    // A missing engine must end as an exception: storeStream dereferences the store without a null
    // check, so a null store may not leave this function.
    if (!engine) throw std::runtime_error("table orders need the upload engine");
    const StoreScope scope = watchStoreScope(ref);
    auto store = std::make_shared<LocalTableOrderStore>(database, engine, tokenSource(ref), scope.accountId,
                                                        scope.locationId);
    // The screen's saves are written on a connection of their own, off the UI
    // thread; a database only in memory has no file a second one could open.
    if (database->isSharedFile()) {
        // The thread gets the file path and copies of the ids, not the UI's database object,
        // because it opens its own connection.
        store->setWriteThread(std::make_shared<TableOrderWriteThread>(TableOrderWriteThread::Scope{
            .databasePath = database->path(), .accountId = scope.accountId, .locationId = scope.locationId}));
    }
    return store;
}

/// Sends what a client's request queued, as the engine does after its own enqueues.
QCoro::Task<> pushLanClientUploads(std::shared_ptr<SyncEngine> engine) {
    // Nobody awaits this task, so the error is logged here or not seen at all. The engine is
    // passed by value and stays alive until the push ends.
    try {
        co_await engine->pushPending();
    } catch (const std::exception& error) {
        log::warn(log::tag::sync, QStringLiteral("background push failed"), QString::fromUtf8(error.what()));
    }
}

/// The clients' requests are answered on a thread with its own connection to
/// the terminal's database file, so a client's save never stalls the screen.
std::shared_ptr<LanRequestWorker> makeLanRequestWorker(const Ref& ref, std::shared_ptr<LocalTableOrderStore> store,
                                                       const LanServer::Options& options) {
    auto database = ref.watch(databaseProvider);
    // A database only in memory has no file a second connection could open.
    if (!database->isSharedFile()) return nullptr;
    // Held weakly so that the worker does not prolong the engine's life; once the engine is gone,
    // the callback below does nothing.
    std::weak_ptr<SyncEngine> engine = ref.watch(syncEngineProvider);
    // The user name is not part of StoreScope, so it is watched by itself. The ref is the server
    // cell's, which means that another user signing in rebuilds the server together with its
    // worker.
    const QString userName = ref.watch(sessionProvider.select(
        [](const SessionNotifier& n) { return n.state() ? n.state()->username : QString(); }));
    // Filled before the store is moved into the worker below, since both ids are read from it.
    // Options without a policy get the local-network one.
    LanRequestWorker::Scope scope{.databasePath = database->path(),
                                  .accountId = store->accountId(),
                                  .locationId = store->locationId(),
                                  .userName = userName,
                                  .policy = options.policy.value_or(LanPeerPolicy::localNetwork())};
    return std::make_shared<LanRequestWorker>(std::move(scope), std::move(store), [engine] {
        if (auto live = engine.lock()) pushLanClientUploads(std::move(live));
    });
}

QCoro::Task<> startServer(std::shared_ptr<LanServer> server) {
    // The caller does not wait, so a failed start has to be caught here. The parameter keeps the
    // server alive while it starts, even if its cell is rebuilt.
    try {
        co_await server->start();
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("core"), QStringLiteral("restaurant lan server start failed"),
                  QString::fromUtf8(error.what()));
    }
}

// One builder for the table-state streams: the member pointer names the sequence to open. Because
// the store cell is watched, a switch from local to LAN orders opens the sequence again on the new
// store.
template <typename T>
StreamCell<T> storeStream(std::string name, Observable<T> (TableOrderStore::*sequence)()) {
    return StreamCell<T>(std::move(name), [sequence](const Ref& ref) {
        auto store = ref.watch(tableOrderStoreProvider);
        return ((*store).*sequence)();
    });
}

}  // namespace

// Folds the product-to-printer routes into one entry per printer. The count is of shown routes, so
// a printer whose routes are all hidden does not appear.
std::vector<KitchenPrinterInfo> kitchenPrintersOf(const std::vector<ProductPrinter>& routes) {
    std::vector<KitchenPrinterInfo> printers;
    std::map<QString, std::size_t> indexOf;
    for (const auto& route : routes) {
        if (route.dispStatus != QStringLiteral("1")) continue;
        // The current size is the position a new printer is about to take; a known one keeps its
        // old position. Routes for P1, P2, P1 give positions 0, 1 and 0 again, so P1 ends with a
        // count of 2 and P2 with 1.
        auto [found, inserted] = indexOf.try_emplace(route.printerId, printers.size());
        // Name and address come from the printer's first shown route; later routes only raise the
        // count.
        if (inserted) printers.push_back({route.printerId, route.printerName, route.ipAddress, 0});
        ++printers[found->second].productCount;
    }
    // Sorting must wait until the counting is done, because it makes the positions in indexOf
    // invalid. Printers with equal names stay in the order they were first met. Upper case sorts
    // before lower case, so "Kitchen" precedes "bar".
    std::stable_sort(printers.begin(), printers.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return printers;
}

void TableSellerPicked::add(const QString& orderId) {
    std::set<QString> next = _state;
    next.insert(orderId);
    _state = std::move(next);
    emit changed();
}

void TableSellerPicked::clear() {
    // Clearing an empty set stays silent, so a session change with nothing picked does not wake
    // the listeners.
    if (_state.empty()) return;
    _state.clear();
    emit changed();
}

// The value is a JSON array of printer ids that are switched off. A missing or empty value means
// none is, so a new printer starts enabled.
const QString DisabledKitchenPrintersNotifier::kSettingKey = QStringLiteral("kitchen.printers.disabled");

// Replaces the whole state and drops an earlier error. Without a settings store the set stays
// empty, and changed() is emitted in each case.
void DisabledKitchenPrintersNotifier::load(std::shared_ptr<SettingsRepository> settings) {
    _settings = std::move(settings);
    _state.clear();
    _error.clear();
    const auto stored = _settings ? _settings->get(kSettingKey) : std::nullopt;
    if (stored && !stored->isEmpty()) {
        // With exceptions switched off, malformed text yields a discarded value, which is not an
        // array either, so the one check below covers broken JSON and JSON of another type.
        const auto json = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, false);
        if (!json.is_array()) {
            // The set stays empty here, so no printer counts as disabled until a later setEnabled
            // writes a good array and clears the error.
            _error = QStringLiteral("kitchen.printers.disabled is not a JSON array");
        } else {
            for (const auto& item : json) {
                // An entry that is not text is kept in its JSON form: [12, "P3"] loads as "12" and
                // "P3", and the next save writes both as text.
                _state.insert(item.is_string() ? QString::fromStdString(item.get<std::string>())
                                               : QString::fromStdString(item.dump()));
            }
        }
    }
    emit changed();
}

QCoro::Task<void> DisabledKitchenPrintersNotifier::setEnabled(QString printerId, bool enabled) {
    // Works on a copy, so a failure on the way to the settings leaves the state untouched.
    std::set<QString> next = _state;
    if (enabled) {
        next.erase(printerId);
    } else {
        next.insert(printerId);
    }
    auto array = nlohmann::ordered_json::array();
    // The set is ordered, so the same printers give the same text whatever the order of clicks:
    // disabling P2 and then P1 stores ["P1","P2"].
    for (const auto& id : next) array.push_back(id.toStdString());
    if (!_settings) throw std::runtime_error("no settings store");
    // Saved before the state changes: if this throws, listeners are not told of a choice that was
    // never stored.
    _settings->set(kSettingKey, QString::fromStdString(array.dump()));
    _state = std::move(next);
    _error.clear();
    emit changed();
    // Nothing is awaited above; this makes the function a coroutine, so its exceptions reach the
    // caller through the task.
    co_return;
}

const Cell<LanChoice> lanChoiceProvider("lanChoiceProvider", [](const Ref& ref) {
    // The last known pair outlives a reload of the settings.
    static const Cell<std::shared_ptr<LanChoice>> lastChoice("lanChoiceProvider.last",
                                                             [](const Ref&) { return std::make_shared<LanChoice>(); });
    // Read and not watched, since this cell itself writes to the holder just below.
    const auto last = ref.read(lastChoice);
    const PosSettingsNotifier& settings = ref.watch(posSettingsProvider);
    // There is no value while the settings load. The earlier pair is then returned, so a client
    // terminal does not fall back to the local store for a moment; before the first load it is a
    // default LanChoice.
    if (const PosSettings* value = settings.value()) *last = LanChoice{value->lanMode, value->lanServerHost};
    return *last;
});

const Cell<std::shared_ptr<TableOrderStore>> tableOrderStoreProvider(
    "tableOrderStoreProvider", [](const Ref& ref) -> std::shared_ptr<TableOrderStore> {
        const LanChoice choice = ref.watch(lanChoiceProvider);
        // Client mode counts only with a host: one made of blanks falls through to the local
        // store.
        if (choice.mode == LanMode::client && !choice.host.trimmed().isEmpty()) {
            log::info(QStringLiteral("lan"), QStringLiteral("table orders via LAN server ") + choice.host);
            // Watched only in this branch, so a change of the client options does not rebuild a
            // local store.
            const LanClientOptions client = ref.watch(lanClientOptionsProvider);
            return std::make_shared<LanTableOrderStore>(ref.watch(databaseProvider),
                                                        LanTableOrderStore::Options{
                                                            .host = choice.host.trimmed(),
                                                            .port = client.port,
                                                            .pollInterval = client.pollInterval,
                                                            .connectTimeout = client.connectTimeout,
                                                            .receiveTimeout = client.receiveTimeout,
                                                        });
        }
        return makeLocalStore(ref);
    });

const Cell<LanServer::Options> lanServerOptionsProvider("lanServerOptionsProvider",
                                                        [](const Ref&) { return LanServer::Options{}; });

const Cell<std::shared_ptr<LanServer>> lanServerProvider(
    "lanServerProvider", [](const Ref& ref) -> std::shared_ptr<LanServer> {
        // Both conditions are watched before either is tested, so switching to server mode or
        // signing in later rebuilds a cell that gave none.
        const bool serving =
            ref.watch(lanChoiceProvider.select([](const LanChoice& c) { return c.mode; })) == LanMode::server;
        const bool signedIn =
            ref.watch(sessionProvider.select([](const SessionNotifier& n) { return n.state().has_value(); }));
        if (!serving || !signedIn) return nullptr;
        // The screen's own store: what the clients write reaches its feed
        // already decoded.
        auto store = std::dynamic_pointer_cast<LocalTableOrderStore>(ref.watch(tableOrderStoreProvider));
        // The cast gives null for another kind of store; the server then works on a local store of
        // its own.
        if (!store) store = makeLocalStore(ref);
        const LanServer::Options options = ref.watch(lanServerOptionsProvider);
        // The store is shared by server and worker. The worker is null for a database that is only
        // in memory.
        auto server = std::make_shared<LanServer>(store, tokenSource(ref), options, makeLanRequestWorker(ref, store, options));
        // Registered before the start, so a cell disposed while the server is still starting stops
        // it too.
        ref.onDispose([server] { server->stop(); });
        startServer(server);  // not awaited: a failed start is only logged
        return server;
    });

// The client store and the probe both take their port from here, so a search looks on the port
// that a client would use.
const Cell<LanClientOptions> lanClientOptionsProvider("lanClientOptionsProvider",
                                                      [](const Ref&) { return LanClientOptions{}; });

const Cell<LanDiscoveryOptions> lanDiscoveryOptionsProvider("lanDiscoveryOptionsProvider",
                                                            [](const Ref&) { return LanDiscoveryOptions{}; });

const Cell<std::shared_ptr<const LanProbe>> lanProbeProvider("lanProbeProvider", [](const Ref& ref) {
    return std::make_shared<const LanProbe>(ref.watch(lanClientOptionsProvider).port,
                                            ref.watch(lanDiscoveryOptionsProvider));
});

const Cell<std::shared_ptr<RestaurantController>> restaurantControllerProvider(
    "restaurantControllerProvider", [](const Ref& ref) {
        ProviderContainer* container = &ref.container();
        const auto alive = container->aliveToken();
        // This cell watches nothing: the readers fetch store, session and calculator at each call.
        // One controller therefore lives through a change of session or LAN mode and meets the new
        // objects on its next call.
        RestaurantController::Readers readers{
            .store = [container] { return container->read(tableOrderStoreProvider); },
            .session = [container] { return container->read(sessionProvider).state(); },
            .calculator = [container] { return container->read(orderCalculatorProvider); },
            .counterOperator = [container] { return container->read(counterOperatorProvider); },
            .sellerPicked = [container] { return container->read(tableSellerPickedProvider).state(); },
            .stampWorkSession = [container](SaleDocument& doc) { stampWorkSessionOf(*container, doc); },
            .clock = &DateTime::now,
            .newId = {},
        };
        // Every reader is guarded: a controller kept past the container throws.
        const auto guard = [alive](auto read) {
            // Variadic because the readers differ: most take no argument, while stampWorkSession
            // takes a document it changes, which the forwarding passes on as the same object.
            return [alive, read](auto&&... args) {
                if (!alive.lock()) throw std::runtime_error("the application is closing");
                return read(std::forward<decltype(args)>(args)...);
            };
        };
        // Each assignment wraps a copy of the reader and puts the result back. The clock needs no
        // guard, as it does not touch the container, and newId is left empty.
        readers.store = guard(readers.store);
        readers.session = guard(readers.session);
        readers.calculator = guard(readers.calculator);
        readers.counterOperator = guard(readers.counterOperator);
        readers.sellerPicked = guard(readers.sellerPicked);
        readers.stampWorkSession = guard(readers.stampWorkSession);
        return std::make_shared<RestaurantController>(std::move(readers));
    });

const Cell<std::shared_ptr<TableOrderWriter>> tableOrderWriterProvider(
    "tableOrderWriterProvider", [](const Ref& ref) {
        ProviderContainer* container = &ref.container();
        const auto alive = container->aliveToken();
        // Unlike the controller's readers these do not throw once the container is gone; they
        // answer with no controller, no tables and an empty store.
        TableOrderWriter::Readers readers{
            .controller = [container, alive]() -> std::shared_ptr<RestaurantController> {
                return alive.lock() ? container->read(restaurantControllerProvider) : nullptr;
            },
            .occupiedTables = [container, alive]() -> std::set<QString> {
                if (!alive.lock()) return {};
                const auto& occupied = container->read(occupiedTablesProvider);
                // Until the stream has delivered its first set, no table is reported as occupied.
                return occupied.value ? *occupied.value : std::set<QString>{};
            },
            .signedIn = [container, alive]() -> TableOrderWriter::Store {
                if (!alive.lock()) return {};
                const auto& session = container->read(sessionProvider).state();
                // This is the store signed in at the moment of the call, whereas the one passed to
                // the writer below is fixed when it is built; the two differ once another store
                // signs in.
                return session ? TableOrderWriter::Store{session->accountId, session->locationId}
                               : TableOrderWriter::Store{};
            },
        };
        // A writer per store signed in: what it keeps for a restart is that store's.
        const StoreScope scope = watchStoreScope(ref);
        return std::make_shared<TableOrderWriter>(ref.watch(databaseProvider),
                                                  TableOrderWriter::Store{scope.accountId, scope.locationId},
                                                  std::move(readers));
    });

const Cell<std::shared_ptr<RestaurantRepository>> restaurantRepositoryProvider(
    "restaurantRepositoryProvider", [](const Ref& ref) -> std::shared_ptr<RestaurantRepository> {
        auto database = ref.watch(databaseProvider);
        // The repository keeps a reference: hold the database for as long as it lives.
        auto repository = std::make_shared<LocalRestaurantRepository>(*database, watchLocationId(ref));
        // The deleter owns both objects and releases them by hand, repository first, because the
        // order in which a lambda's captures are destroyed is not specified. Destroying the
        // database first would leave the repository with a dangling reference.
        return std::shared_ptr<RestaurantRepository>(repository.get(),
                                                     [repository, database](RestaurantRepository*) mutable {
                                                         repository.reset();
                                                         database.reset();
                                                     });
    });

const StreamCell<std::vector<Area>> areasProvider("areasProvider", [](const Ref& ref) {
    auto database = ref.watch(databaseProvider);
    const QString locationId = watchLocationId(ref);
    const auto& areas = database->areas();
    return database
        ->watch<db::Area>(areas, {.where = areas.column(u"disp_status").equals(QStringLiteral("1")) &&
                                           areas.column(u"location_id").equals(locationId)})
        .map([](const std::vector<db::Area>& rows) {
            std::vector<Area> list;
            list.reserve(rows.size());
            // The query lets through only rows with status "1", so the literal repeats a known
            // value.
            for (const auto& row : rows) list.push_back(Area{row.areaId, row.areaName, QStringLiteral("1")});
            return list;
        });
});

const StreamCell<std::vector<DiningTable>> tablesProvider("tablesProvider", [](const Ref& ref) {
    auto database = ref.watch(databaseProvider);
    const QString locationId = watchLocationId(ref);
    const auto& tables = database->diningTables();
    return database
        ->watch<db::DiningTable>(tables, {.where = tables.column(u"disp_status").equals(QStringLiteral("1")) &&
                                                   tables.column(u"location_id").equals(locationId)})
        .map([](const std::vector<db::DiningTable>& rows) {
            std::vector<DiningTable> list;
            list.reserve(rows.size());
            for (const auto& row : rows) {
                // As with the areas, the status is known from the filter.
                list.push_back(DiningTable{row.tableId, row.areaId, row.tableLabel, row.capacity, QStringLiteral("1")});
            }
            return list;
        });
});

const StreamCell<std::vector<ProductPrinter>> productPrintersProvider("productPrintersProvider", [](const Ref& ref) {
    auto database = ref.watch(databaseProvider);
    const QString locationId = watchLocationId(ref);
    const auto& routes = database->productPrinters();
    // No status filter here, unlike areas and tables: the rows keep their own status, and
    // kitchenPrintersOf skips the hidden ones.
    return database->watch<db::ProductPrinter>(routes, {.where = routes.column(u"location_id").equals(locationId)})
        .map([](const std::vector<db::ProductPrinter>& rows) {
            std::vector<ProductPrinter> list;
            list.reserve(rows.size());
            for (const auto& row : rows) {
                list.push_back(ProductPrinter{row.printerId, row.printerName, row.ipAddress, row.paperSize,
                                              row.productId, row.dispStatus});
            }
            return list;
        });
});

// This stream and the three after it follow the store in force: in client mode they show the LAN
// server's tables, otherwise the local ones.
const StreamCell<std::set<QString>> occupiedTablesProvider =
    storeStream("occupiedTablesProvider", &TableOrderStore::occupiedTables);
const StreamCell<std::set<QString>> reservedTablesProvider =
    storeStream("reservedTablesProvider", &TableOrderStore::reservedTables);
const StreamCell<std::set<QString>> provisionalPrintedTablesProvider =
    storeStream("provisionalPrintedTablesProvider", &TableOrderStore::printedTables);
const StreamCell<std::map<QString, OpenTableSummary>> openTableSummariesProvider =
    storeStream("openTableSummariesProvider", &TableOrderStore::openTableSummaries);

const NotifierCell<TableSellerPicked> tableSellerPickedProvider(
    "tableSellerPickedProvider", [](const Ref&) { return std::make_unique<TableSellerPicked>(); },
    [](TableSellerPicked& picked, const Ref& ref) {
        // The value is not used; the watch makes this step run again when the session scope
        // changes, so picks made under the earlier one are dropped.
        ref.watch(sessionScopeProvider);
        picked.clear();
    });

const Cell<std::vector<KitchenPrinterInfo>> kitchenPrintersProvider("kitchenPrintersProvider", [](const Ref& ref) {
    const auto& routes = ref.watch(productPrintersProvider);
    // Gives an empty list until the routes have been read for the first time.
    return routes.value ? kitchenPrintersOf(*routes.value) : std::vector<KitchenPrinterInfo>{};
});

const NotifierCell<DisabledKitchenPrintersNotifier> disabledKitchenPrintersProvider(
    "disabledKitchenPrintersProvider", [](const Ref& ref) {
        auto notifier = std::make_unique<DisabledKitchenPrintersNotifier>();
        // Read once, not watched: later changes go through setEnabled, which updates the stored
        // value and the state together.
        notifier->load(ref.read(settingsRepositoryProvider));
        return notifier;
    });

}  // namespace vyk
