// The data management lists at the size of a large store: 100 000 products
// and 100 000 customers in a temporary SQLite file. A character typed in the product list's filter
// or the favourites picker's search, repainted, should take at most 16 ms;
// the first key index of every product is built on a worker, and a
// one-product write patches it rather than building it again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/favorites/favorite_groups_notifier.h"
#include "application/favorites/favorite_picker_state.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_fonts.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/product_list_cache.h"
#include "domain/search/vn_search_key.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/widgets/v1_button.h"
#include "ui/screens/manage/customer_manage_screen.h"
#include "ui/screens/manage/product_manage_screen.h"
#include "data/repositories/local_customer_repository.h"
#include "ui/widgets/v1_text_input.h"

namespace manage_bench {

namespace {

using namespace vyk;

constexpr int kManageProducts = 100000;
constexpr int kManageCustomers = 100000;
const QString kManageLocation = QStringLiteral("L1");

void ensureManageApplication() {
    static int argc = 1;
    static char name[] = "manage_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        loadAppFonts();
    }
}

QString manageProductName(int i) {
    static const QStringList words = {QStringLiteral("Bánh"), QStringLiteral("Mì"),  QStringLiteral("Cà Phê"),
                                      QStringLiteral("Sữa"),  QStringLiteral("Đá"),  QStringLiteral("Trà"),
                                      QStringLiteral("Phở"),  QStringLiteral("Bò"),  QStringLiteral("Nước Ép"),
                                      QStringLiteral("Cam"),  QStringLiteral("Que"), QStringLiteral("Ngọt")};
    QString text;
    for (int w = 0; w < 3; ++w) text += words[(i * 7 + w * 5 + i / (w + 3)) % words.size()] + u' ';
    return text + QString::number(i);
}

Product manageProduct(int i) {
    Product product{.productId = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                    .productCode = QStringLiteral("SP%1").arg(i),
                    .productName = manageProductName(i),
                    .price = Decimal(1000 + (i % 97) * 500)};
    product.locationId = kManageLocation;
    product.dispStatus = i % 50 == 0 ? QStringLiteral("0") : QStringLiteral("1");
    return product;
}

/// One database file with the store, filled once for every benchmark.
struct ManageCatalogue {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;

    ManageCatalogue() {
        ensureManageApplication();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("manage.sqlite")));
        LocalProductRepository products(*database);
        LocalCustomerRepository customers(*database);
        database->transaction([&] {
            for (int i = 0; i < kManageProducts; ++i) products.upsert(manageProduct(i));
            for (int i = 0; i < kManageCustomers; ++i) {
                customers.upsert(Customer{.customerId = QStringLiteral("K%1").arg(i),
                                          .customerCode = QStringLiteral("KH%1").arg(i),
                                          .customerName = manageProductName(i * 3) + QStringLiteral(" Khách"),
                                          .customerPhone = QStringLiteral("09%1").arg(i, 8, 10, QLatin1Char('0'))});
            }
        });
    }
    static ManageCatalogue& instance() {
        static ManageCatalogue catalogue;
        return catalogue;
    }
};

/// A manager signed in to the catalogue's store, as the manage screens need.
void signInManageBenchManager(ProviderContainer& container) {
    Session session;
    session.accountId = QStringLiteral("acc");
    session.locationId = kManageLocation;
    session.role = UserRole::manager;
    container.read(sessionProvider).set(session);
}

void BM_AllProductsIndexFirstBuild(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    for (auto _ : state) {
        LocalProductRepository repository(*catalogue.database);
        benchmark::DoNotOptimize(repository.allIndex(kManageLocation).size());
    }
}
BENCHMARK(BM_AllProductsIndexFirstBuild)->Unit(benchmark::kMillisecond);

void BM_AllProductsIndexAfterOneProductWrite(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    LocalProductRepository repository(*catalogue.database);
    // The open list watches, so the write patches the kept lists.
    auto watch = repository.watchAll(kManageLocation).subscribe([](const std::vector<Product>&) {});
    repository.allIndex(kManageLocation);
    int round = 0;
    for (auto _ : state) {
        Product product = manageProduct(7);
        product.productName = QStringLiteral("Bánh mì que %1").arg(++round);
        repository.upsert(product);
        benchmark::DoNotOptimize(repository.allIndex(kManageLocation).size());
    }
    state.counters["loads"] = static_cast<double>(repository.listCache().loads());
    state.counters["patches"] = static_cast<double>(repository.listCache().patches());
}
BENCHMARK(BM_AllProductsIndexAfterOneProductWrite)->Unit(benchmark::kMillisecond);

void BM_ProductListTypedCharacter(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    ProviderContainer container({databaseProvider.overrideWithValue(catalogue.database)});
    signInManageBenchManager(container);
    ProductManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
    // Warm: the kept index exists before the cashier types.
    screen.filter()->field()->setText(QStringLiteral("b"));
    const QStringList steps = {QStringLiteral("ba"), QStringLiteral("ban"), QStringLiteral("banh"),
                               QStringLiteral("banh "), QStringLiteral("banh m"), QStringLiteral("banh mi")};
    int step = 0;
    for (auto _ : state) {
        screen.filter()->field()->setText(steps[step++ % steps.size()]);
        screen.list()->viewport()->repaint();
    }
}
BENCHMARK(BM_ProductListTypedCharacter)->Unit(benchmark::kMillisecond);

/// A product saved while the product list is open on a filter: the write,
/// the kept lists patched, the filtered rows laid anew and repainted.
void BM_ProductSavedWithFilteredListOpen(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    ProviderContainer container({databaseProvider.overrideWithValue(catalogue.database)});
    signInManageBenchManager(container);
    ProductManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    // The first key index is made on a worker: the list is warm once it is in.
    QElapsedTimer warming;
    warming.start();
    while (QThreadPool::globalInstance()->activeThreadCount() > 0 && warming.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    screen.filter()->field()->setText(QStringLiteral("banh mi"));
    auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container.read(productRepositoryProvider));
    int round = 0;
    for (auto _ : state) {
        Product product = manageProduct(11);
        product.productName = QStringLiteral("Bánh mì que %1").arg(++round);
        repository->upsert(product);
        screen.list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    if (repository) {
        state.counters["loads"] = static_cast<double>(repository->listCache().loads());
        state.counters["patches"] = static_cast<double>(repository->listCache().patches());
    }
}
BENCHMARK(BM_ProductSavedWithFilteredListOpen)->Unit(benchmark::kMillisecond);

void BM_CustomerListTypedCharacter(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    ProviderContainer container({databaseProvider.overrideWithValue(catalogue.database)});
    signInManageBenchManager(container);
    CustomerManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
    screen.filter()->field()->setText(QStringLiteral("0"));
    const QStringList steps = {QStringLiteral("ph"), QStringLiteral("pho"), QStringLiteral("pho "),
                               QStringLiteral("pho b"), QStringLiteral("0900"), QStringLiteral("09000")};
    int step = 0;
    for (auto _ : state) {
        screen.filter()->field()->setText(steps[step++ % steps.size()]);
        screen.list()->viewport()->repaint();
    }
}
BENCHMARK(BM_CustomerListTypedCharacter)->Unit(benchmark::kMillisecond);

void BM_FavoritePickerTypedCharacter(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    LocalProductRepository repository(*catalogue.database);
    const ProductSearchIndex index = repository.saleIndex(kManageLocation);
    FavoriteGroupsNotifier notifier;
    FavoritePickerState picker(notifier, 0, index, {});
    const QStringList steps = {QStringLiteral("p"), QStringLiteral("ph"), QStringLiteral("pho"),
                               QStringLiteral("pho "), QStringLiteral("pho b"), QStringLiteral("pho bo")};
    int step = 0;
    for (auto _ : state) {
        picker.setSearch(steps[step++ % steps.size()]);
        benchmark::DoNotOptimize(picker.shown().size());
    }
}
BENCHMARK(BM_FavoritePickerTypedCharacter)->Unit(benchmark::kMillisecond);

/// A 4000 × 3000 camera photo picked in the product dialog's picture field:
/// the read and shrink run on a worker, so the UI thread's longest stretch
/// between two turns of its event loop stays short. Reported as a counter.
void BM_PhotoPickedLongestUiStretch(benchmark::State& state) {
    ensureManageApplication();
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("camera.jpg"));
    {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(0xc8, 0x8a, 0x3c));
        gradient.setColorAt(1, QColor(0x3a, 0x6e, 0xd9));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        image.save(photo, "JPEG", 92);
    }
    qint64 longest = 0;
    for (auto _ : state) {
        ImagePickField field(std::nullopt, {}, QStringLiteral("assets/icons/v1/product_default_220x220.png"));
        field.setChooser([photo]() -> QCoro::Task<std::optional<QString>> { co_return photo; });
        field.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // the first paint is not the pick's
        field.pickButton()->click();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        for (int turns = 0; turns < 20000 && (field.state().busy() || !field.state().base64()); ++turns) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            QThread::usleep(200);
        }
        benchmark::DoNotOptimize(field.state().base64());
    }
    state.counters["longest_ui_stretch_ms"] = double(longest);
}
BENCHMARK(BM_PhotoPickedLongestUiStretch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace manage_bench
