// Held sales at a busy store: 100 000 stored documents, 31 of them held
// (paused) 50-line sales. Reloading the held list, and loading one held sale
// into the cart with a listener reading it.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench_sale_catalogue.h"
#include "core/current_sale.h"
#include "core/held_sales.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"
#include "domain/json.h"

namespace held_sales_bench {

using namespace vyk;
using namespace vyk::bench;

namespace {

constexpr int kStored = 100000;
constexpr int kHeld = 31;
constexpr int kHeldEvery = kStored / kHeld;

struct BusyStore {
    BusyStore() {
        const OrderCalculator calculator = makeCalculator();
        SaleDocument heldSale = cartOf(calculator, 50);
        heldSale.accountId = QStringLiteral("A1");
        heldSale.locationId = QStringLiteral("L1");
        heldSale.dispStatus = QStringLiteral("4");
        SaleDocument settled;
        settled.accountId = QStringLiteral("A1");
        settled.locationId = QStringLiteral("L1");
        settled.dispStatus = QStringLiteral("1");
        constexpr int kPage = 5000;
        for (int start = 0; start < kStored; start += kPage) {
            database->transaction([&] {
                for (int i = start; i < start + kPage; ++i) {
                    const bool isHeld = i % kHeldEvery == 0 && i / kHeldEvery < kHeld;
                    SaleDocument& document = isHeld ? heldSale : settled;
                    document.id = QStringLiteral("D%1").arg(i);
                    document.code = QStringLiteral("BL.251213.7.%1").arg(i, 6, 10, QLatin1Char('0'));
                    orders->save(document);
                }
            });
        }
    }
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("busy.sqlite")));
    std::shared_ptr<LocalOrderRepository> orders = std::make_shared<LocalOrderRepository>(*database, "A1");
};

BusyStore& busyStore() {
    static BusyStore store;
    return store;
}

void HeldSalesReload(benchmark::State& state) {
    BusyStore& store = busyStore();
    HeldSales held(std::make_shared<HeldSalesByStore>(), [&store] { return store.orders; });
    held.bind(QStringLiteral("A1"), QStringLiteral("L1"), Observable<InvoiceCodeAdopted>());
    for (auto _ : state) held.reload();
    state.counters["held"] = static_cast<double>(held.state().size());
}
BENCHMARK(HeldSalesReload)->Unit(benchmark::kMillisecond);

/// The decoding share of a reload: one held 50-line sale from its stored form.
void DecodeOneHeldSale(benchmark::State& state) {
    SaleDocument heldSale = cartOf(makeCalculator(), 50);
    const QByteArray payload = OrderJsonDto::encode(heldSale);
    for (auto _ : state) benchmark::DoNotOptimize(OrderJsonDto::decode(payload));
}
BENCHMARK(DecodeOneHeldSale)->Unit(benchmark::kMicrosecond);

/// The floor for the decode above: the same stored text read into a JSON
/// tree as every reader here reads it (json::parse), with no document built.
void BareJsonParseOfHeldSale(benchmark::State& state) {
    SaleDocument heldSale = cartOf(makeCalculator(), 50);
    const QByteArray payload = OrderJsonDto::encode(heldSale);
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(payload));
}
BENCHMARK(BareJsonParseOfHeldSale)->Unit(benchmark::kMicrosecond);

/// The JSON library's own reader on the same text, for comparison.
void LibraryJsonParseOfHeldSale(benchmark::State& state) {
    SaleDocument heldSale = cartOf(makeCalculator(), 50);
    const QByteArray payload = OrderJsonDto::encode(heldSale);
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false));
}
BENCHMARK(LibraryJsonParseOfHeldSale)->Unit(benchmark::kMicrosecond);

void LoadHeldSaleIntoCart(benchmark::State& state) {
    BusyStore& store = busyStore();
    HeldSales held(std::make_shared<HeldSalesByStore>(), [&store] { return store.orders; });
    held.bind(QStringLiteral("A1"), QStringLiteral("L1"), Observable<InvoiceCodeAdopted>());
    held.reload();
    auto calculator = std::make_shared<const OrderCalculator>(makeCalculator());
    CurrentSale::Services services;
    services.calculator = [calculator] { return calculator; };
    CurrentSale cart(services);
    Decimal seen;
    QObject::connect(&cart, &CurrentSale::changed, [&] { seen = cart.state().amount; });
    for (auto _ : state) cart.load(held.state().front());
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(LoadHeldSaleIntoCart)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace held_sales_bench
