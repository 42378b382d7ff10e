// The provider container on the session graph with trivial factories: one
// sign-in or sign-out and its cascade, and the read of a built cell beside a
// plain hash-map lookup (the floor).
#include <benchmark/benchmark.h>

#include <QObject>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "application/container/provider_container.h"
#include "core/session.h"

namespace provider_container_bench {

using namespace vyk;

namespace {

// The root of the graph: every other cell here reads it, directly or through cells in between. The
// cells are told apart by address, as the listeners and the floor's map show, so they live at
// namespace scope and are shared by all benchmarks, while the built values belong to each
// container.
const NotifierCell<SessionNotifier> session("session");
// Watches the scope string worked out from the session, not the session as a whole, so cart and
// held hang on that string alone.
const Cell<QString> scope("scope", [](const Ref& ref) {
    return ref.watch(session.select([](const SessionNotifier& n) { return sessionScopeOf(n.state()); }));
});
// Signed out counts as an empty account, so defaultCustomer, which takes the length, moves between
// 2 for "A1" and 0.
const Cell<QString> account("account", [](const Ref& ref) {
    return ref.watch(
        session.select([](const SessionNotifier& n) { return n.state() ? n.state()->accountId : QString(); }));
});

/// A trivial service rebuilt on every session change.
Cell<int> onSession(const char* name) {
    // Yields 1 when signed in and 0 when signed out, so its value really changes at each toggle
    // and the cells that depend on it have to follow.
    return Cell<int>(name, [](const Ref& ref) { return ref.watch(session).state() ? 1 : 0; });
}

const Cell<int> loyalty = onSession("loyalty");
const Cell<int> uploader = onSession("uploader");
const Cell<int> memberPoints = onSession("memberPoints");
const Cell<int> workSession = onSession("currentWorkSession");
const Cell<int> pendingSync = onSession("pendingSync");
const Cell<int> role = onSession("role");
// Reaches the session by two paths, directly and through loyalty, so one sign-in touches it from
// both sides. It goes from 0 + 0 to 1 + 1 = 2.
const Cell<int> calculator("calculator",
                           [](const Ref& ref) { return ref.watch(loyalty) + ref.watch(session).state().has_value(); });
const Cell<int> syncEngine("syncEngine", [](const Ref& ref) { return ref.watch(uploader) + 1; });
const Cell<int> masterData("masterData", [](const Ref& ref) { return ref.watch(uploader) + 2; });
// The end of the longest chain: session, uploader, syncEngine, paused. Signed in, the values are
// 1, 2 and 3 after the session; signed out, 0, 1 and 2.
const Cell<int> paused("paused", [](const Ref& ref) { return ref.watch(syncEngine) + 1; });
const Cell<int> cart("cart", [](const Ref& ref) { return static_cast<int>(ref.watch(scope).size()); });
const Cell<int> held("held", [](const Ref& ref) { return static_cast<int>(ref.watch(scope).size()) + 1; });
const Cell<int> defaultCustomer("defaultCustomer",
                                [](const Ref& ref) { return static_cast<int>(ref.watch(account).size()); });
const Cell<int> canSell("canSell", [](const Ref& ref) { return ref.watch(role); });
const Cell<int> canDiscount("canDiscount", [](const Ref& ref) { return ref.watch(role) + 1; });

Session signedIn() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.userId = QStringLiteral("u7");
    s.locationId = QStringLiteral("L1");
    return s;
}

void SessionCascade(benchmark::State& state) {
    ProviderContainer container;
    std::vector<Subscription> subscriptions;
    int heard = 0;
    // Listens to the eleven outer cells only. The inner ones, such as uploader, role and scope,
    // are pulled in because these read them.
    for (const Cell<int>* cell : {&calculator, &paused, &masterData, &memberPoints, &workSession, &pendingSync, &cart,
                                  &held, &defaultCustomer, &canSell, &canDiscount}) {
        subscriptions.push_back(container.listen(*cell, [&heard](int) { ++heard; }));
    }
    // The reference is taken once and used for the whole loop, so the timing holds the change and
    // its cascade but not the look-up of the notifier.
    SessionNotifier& notifier = container.read(session);
    const Session value = signedIn();
    bool in = false;
    for (auto _ : state) {
        in = !in;
        // The flag starts as false and is flipped first, so odd rounds sign in and even rounds
        // sign out. Each round is therefore a real change, and the reported time is the mean of
        // the two directions.
        if (in) {
            notifier.set(value);
        } else {
            notifier.set(std::nullopt);
        }
    }
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(SessionCascade);

void ReadBuiltCell(benchmark::State& state) {
    ProviderContainer container;
    // The first read builds paused and the chain beneath it; the timed reads find it built.
    // Nothing changes the session here, so it is not rebuilt.
    container.read(paused);
    for (auto _ : state) benchmark::DoNotOptimize(container.read(paused));
}
BENCHMARK(ReadBuiltCell);

void HashMapLookupFloor(benchmark::State& state) {
    std::unordered_map<const void*, int> map;
    for (const Cell<int>* cell : {&loyalty, &uploader, &memberPoints, &workSession, &pendingSync, &role, &calculator,
                                  &syncEngine, &masterData, &paused, &cart, &held}) {
        // Keyed by the cell's address, so the floor hashes one pointer. paused must stay in the
        // list, because the timed line dereferences the result of find without comparing it to
        // end().
        map.emplace(cell, 1);
    }
    for (auto _ : state) benchmark::DoNotOptimize(map.find(&paused)->second);
}
BENCHMARK(HashMapLookupFloor);

}  // namespace

}  // namespace provider_container_bench
