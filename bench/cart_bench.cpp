// The cart and paused sales beside their floors, in the same run:
// - CurrentSale::addProduct onto a 200-line cart with one listener reading the
//   state (recalculation and publishing included) beside
//   OrderCalculator::addProduct alone on the same cart;
// - PausedInvoices::persist of a 200-line sale beside a bare save plus
//   enqueueSync of it in one transaction.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_sale_catalogue.h"
#include "core/current_sale.h"
#include "core/local_sale_uploads.h"
#include "core/paused_invoices.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"

namespace cart_bench {

using namespace vyk;
using namespace vyk::bench;

namespace {

Session benchSession() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.username = QStringLiteral("lan");
    s.locationId = QStringLiteral("L1");
    return s;
}

/// Each round adds the same product and takes it out again, so the cart
/// stays at its size.
void CartAddProduct(benchmark::State& state) {
    auto calculator = std::make_shared<const OrderCalculator>(makeCalculator());
    CurrentSale::Services services;
    // The lambda shares one ready calculator, so asking for it does not rebuild the 1000 programs
    // during the timed rounds.
    services.calculator = [calculator] { return calculator; };
    services.session = [] { return std::optional<Session>(benchSession()); };
    CurrentSale cart(services);
    cart.load(cartOf(*calculator, 200));
    Decimal seen;
    // Reading the amount on each change stands for a view that follows the cart, so the round
    // includes the cost of a listener.
    QObject::connect(&cart, &CurrentSale::changed, [&] { seen = cart.state().amount; });
    // Product 2999 is not among the cart's products 0 to 199, so it cannot meet a line of its own
    // kind there.
    const Product added = product(kCatalogue - 1);
    for (auto _ : state) {
        cart.addProduct(added, false, Decimal(1));
        // Counts on a new line being placed at the front. If lines were appended, this would drop
        // an original line each round and the cart's content would drift.
        cart.document().details.erase(cart.document().details.begin());
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(CartAddProduct)->Unit(benchmark::kMicrosecond);

// The same cart, product and removal as CartAddProduct, but on a bare document. The difference
// between the two is what CurrentSale adds around the calculator.
void CalculatorAddProductFloor(benchmark::State& state) {
    const OrderCalculator calculator = makeCalculator();
    SaleDocument doc = cartOf(calculator, 200);
    const Product added = product(kCatalogue - 1);
    for (auto _ : state) {
        calculator.addProduct(doc, added, std::nullopt, Decimal(1));
        doc.details.erase(doc.details.begin());
    }
}
BENCHMARK(CalculatorAddProductFloor)->Unit(benchmark::kMicrosecond);

// The member order matters: the database file lives in dir, and orders is built from the database.
// Members are destroyed in reverse, so the fixture lets go of the database before the temporary
// directory is removed.
struct PausedFixture {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("bench.sqlite")));
    std::shared_ptr<LocalOrderRepository> orders = std::make_shared<LocalOrderRepository>(*database, "A1");
    // The id is fixed, so rounds after the first write a sale that has been stored before.
    SaleDocument sale = [] {
        SaleDocument doc = cartOf(makeCalculator(), 200);
        doc.id = QStringLiteral("bench-sale");
        doc.code = QStringLiteral("BL.251213.7.00001");
        doc.accountId = QStringLiteral("A1");
        doc.locationId = QStringLiteral("L1");
        return doc;
    }();
};

// Repository, uploads and paused sales all work on the fixture's one database, as the floor below
// does.
void PausedPersist(benchmark::State& state) {
    PausedFixture fixture;
    PausedInvoices::Parts parts;
    parts.database = fixture.database;
    parts.orders = fixture.orders;
    parts.uploads =
        std::make_shared<LocalSaleUploads>(fixture.database, [] { return std::optional<Session>(benchSession()); });
    PausedInvoices paused(parts);
    for (auto _ : state) benchmark::DoNotOptimize(paused.persist(fixture.sale));
}
BENCHMARK(PausedPersist)->Unit(benchmark::kMicrosecond);

void SaveAndEnqueueFloor(benchmark::State& state) {
    PausedFixture fixture;
    // Holds the same account, user and location as benchSession, so both benchmarks queue for the
    // same owner.
    const SyncOwner owner{QStringLiteral("A1"), QStringLiteral("lan"), QStringLiteral("L1")};
    for (auto _ : state) {
        // The JSON encoding happens inside the transaction and is timed along with the two writes.
        fixture.database->transaction([&] {
            fixture.orders->save(fixture.sale);
            SyncQueue(*fixture.database)
                .enqueueSync(QStringLiteral("Invoice"), fixture.sale.id, OrderJsonDto::encodeToString(fixture.sale),
                             owner);
        });
    }
}
BENCHMARK(SaveAndEnqueueFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace cart_bench
