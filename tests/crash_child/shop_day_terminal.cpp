// The shop day's counter terminal: a headless terminal of Tạp hóa Minh Anh
// on the demo store, with its own profile folder and database. It signs in,
// pulls the catalogue on its first start, then sells a seeded script of sales
// through the same finalisation and commit the sale screens use, printing
// "committed <id> <amount> <lines>" once each sale's transaction is done.
// Killed at random points by the test and started again; with a count of 0 it
// only drains its upload queue and prints "done".
//
//   shop_day_terminal <profile folder> <api base address> <seed> <first> <count>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "application/container/provider_container.h"
#include "application/pay/sale_commit.h"
#include "application/pay/sale_finalization.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/providers/sync_providers.h"
#include "application/sign_in/password_sign_in.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/remote/api_config.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/sync_engine.h"
#include "domain/ids.h"
#include "domain/money.h"
#include "domain/sale/order_calculator.h"
#include "support/child_task_main.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "ui/shell_test_support.h"

using namespace vyk;

namespace {

struct Product {
    QString id;
    QString name;
    Decimal price;
};

std::vector<Product> catalogue(db::PosDatabase& database) {
    std::vector<Product> products;
    for (const auto& row : database.rawSelect(
             QStringLiteral("SELECT product_id, product_name, price FROM products WHERE location_id = ? "
                            "AND CAST(price AS REAL) > 0 ORDER BY product_id"),
             {test::DemoStore::kMinimartId})) {
        products.push_back({row.text(u"product_id").value_or(QString()), row.text(u"product_name").value_or(QString()),
                            Decimal::tryParse(row.text(u"price").value_or(QStringLiteral("0"))).value_or(Decimal(0))});
    }
    return products;
}

/// Sale `number` of the day: the same lines and payment for one seed
/// whenever it is made.
SaleDocument scriptedSale(const std::vector<Product>& products, const Session& session, std::uint32_t seed,
                          int number, const OrderCalculator& calculator) {
    std::mt19937 random(seed * 1000003u + static_cast<std::uint32_t>(number));
    SaleDocument sale{.id = genNextId(session.accountNo),
                      .accountId = session.accountId,
                      .accountNo = session.accountNo,
                      .locationId = session.locationId,
                      .storeId = session.storeId,
                      .dispStatus = QStringLiteral("1")};
    sale.checkinDate = DateTime::now();
    const int lines = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < lines; ++i) {
        const Product& product = products[random() % products.size()];
        const int quantity = 1 + static_cast<int>(random() % 3);
        sale.details.push_back(SaleLine{.id = genNextId(QStringLiteral("L")),
                                        .productId = product.id,
                                        .productName = product.name,
                                        .quantity = quantity,
                                        .baseQuantity = quantity,
                                        .issueQuantity = quantity,
                                        .productPrice = product.price,
                                        .price = product.price});
    }
    calculator.calculateAmounts(sale);
    const Decimal amount = sale.amount;
    sale.paymentStatus = QStringLiteral("1");
    sale.payAmount = sale.receiveAmount = amount;
    switch (random() % 3) {
        case 0:  // cash, with change from a round note
            sale.paymentType = QStringLiteral("1");
            sale.cashAmount = amount;
            sale.paymentByCash = amount + Decimal(500);
            sale.changeAmount = Decimal(500);
            break;
        case 1:  // bank transfer
            sale.paymentType = QStringLiteral("2");
            sale.paymentByBank = amount;
            break;
        default: {  // mixed: part cash, the rest by transfer
            const Decimal cash = Money::roundDown(Money::div(amount, Decimal(2)), 0);
            sale.paymentType = QStringLiteral("1");
            sale.cashAmount = sale.paymentByCash = cash;
            sale.paymentByBank = amount - cash;
            break;
        }
    }
    return sale;
}

/// The command line, read once in main: g++ 12 frees a text handed to a
/// coroutine's parameter inside a co_await expression twice, so none is.
struct Arguments {
    QString folder;
    QString baseUrl;
    std::uint32_t seed = 0;
    int first = 0;
    int count = 0;
};
Arguments arguments;

QCoro::Task<int> run() {
    const QString folder = arguments.folder;
    const QString baseUrl = arguments.baseUrl;
    const std::uint32_t seed = arguments.seed;
    const int first = arguments.first;
    const int count = arguments.count;
    QDir().mkpath(folder);
    auto database = std::make_shared<db::PosDatabase>(QDir(folder).filePath(QStringLiteral("pos.sqlite")));
    test::RecordingNeighbours neighbours;
    ProviderContainer container({databaseProvider.overrideWithValue(database),
                                 shellNeighboursProvider.overrideWithValue(neighbours.hooks),
                                 productImageRootProvider.overrideWithValue(
                                     []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })});
    ApiConfig config = ApiConfig::defaults();
    config.v3BaseUrl = baseUrl;
    // Named, for the same reason as the arguments.
    const PosSettingsNotifier::Edit useDemoStore = [config](PosSettings s) {
        s.apiConfig = config;
        return s;
    };
    co_await container.read(posSettingsProvider).update(useDemoStore);
    container.read(apiConfigProvider).setState(config);

    const Credentials cashier{QStringLiteral("demo"), QStringLiteral("thungan"), QStringLiteral("demo1234")};
    Session session = co_await signInWithPassword(container, cashier);
    session.locationId = test::DemoStore::kMinimartId;
    session.locationName = QStringLiteral("Tạp hóa Minh Anh");
    container.read(sessionProvider).set(session);
    if (catalogue(*database).empty()) co_await container.read(masterDataSyncProvider)->syncAll(true);
    const std::vector<Product> products = catalogue(*database);
    if (count > 0 && products.empty()) throw std::runtime_error("no catalogue");

    const std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
    engine->start();
    const auto calculator = container.read(orderCalculatorProvider);
    ProviderContainer* c = &container;
    SaleFinalizeServices services;
    services.assignInvoiceCode = [c](SaleDocument& d) { return assignInvoiceCode(*c, d); };
    services.stampWorkSession = [c](SaleDocument& d) { stampWorkSessionOf(*c, d); };
    services.saveAndQueue = [c](SaleDocument& d) {
        commitSaleDocument(*c->read(saleUploadsProvider), *c->read(orderRepositoryProvider), nullptr, d,
                           SaleCommitKind::invoice);
        std::printf("committed %s %s %d\n", qPrintable(d.id), qPrintable(d.amount.toString()),
                    static_cast<int>(d.details.size()));
        std::fflush(stdout);
    };
    services.now = [] { return DateTime::now(); };

    // Named: g++ 12 destroys a temporary converted to a coroutine's parameter
    // inside a co_await expression twice.
    const std::function<void()> newSale = [] {};
    const std::function<void(QString)> rejected = [](QString) {};
    for (int number = first; number < first + count; ++number) {
        SaleDocument sale = scriptedSale(products, *c->read(sessionProvider).state(), seed, number, *calculator);
        co_await finalizeSale(services, sale, newSale, rejected, std::nullopt);
    }
    // Whatever is left, including rows of earlier runs waiting on back-off.
    // While the store refuses everything the rest stays queued, as on a
    // counter; the closing drain (a count of 0) keeps trying.
    for (int pass = 0; pass < 200; ++pass) {
        const SyncPushResult result = co_await engine->pushPending(true, true);
        if (result.idle) break;
        if (count > 0 && result.pushed == 0 && (result.failed > 0 || result.offline)) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    engine->stop();
    std::printf("done\n");
    std::fflush(stdout);
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: shop_day_terminal <profile folder> <base address> <seed> <first> <count>\n");
        return 2;
    }
    arguments = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                 static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)), std::atoi(argv[4]),
                 std::atoi(argv[5])};
    return vyk::test::execTaskToExit(app, [] { return run(); });
}
