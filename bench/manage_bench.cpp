// The data management lists at the size of a large store: 100 000 products
// and 100 000 customers in a temporary SQLite file. A character typed in the product list's filter
// or the favourites picker's search, repainted, should take at most 16 ms;
// so should a list opened warm, the product, customer and promotion dialogs
// opened, and a product or customer saved or deleted with its list open,
// repainted. A list opened cold
// and a photo picked report their longest stretch on the UI thread. The
// first key index of every product is built on a worker, and a one-product
// write patches it rather than building it again; the customers of a store
// are first read on a worker too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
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
#include "application/manage/manage_writes.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "data/remote/api_config.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "data/sync/customer_uploader.h"
#include "domain/gateway/product_write_gateway.h"
#include "ui/screens/manage/product_edit_dialog.h"
#include "core/app_fonts.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/product_list_cache.h"
#include "domain/search/vn_search_key.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/widgets/v1_button.h"
#include "application/manage/customer_manage_list_model.h"
#include "application/manage/product_manage_list_model.h"
#include "ui/screens/manage/customer_edit_dialog.h"
#include "ui/screens/manage/customer_manage_screen.h"
#include "ui/screens/manage/promotion_edit_dialog.h"
#include "ui/screens/manage/promotion_manage_screen.h"
#include "ui/screens/manage/product_manage_screen.h"
#include "data/repositories/local_customer_repository.h"
#include "ui/widgets/v1_text_input.h"
#include "bench_app.h"

namespace manage_bench {

namespace {

using namespace vyk;

constexpr int kManageProducts = 100000;
constexpr int kManageCustomers = 100000;
const QString kManageLocation = QStringLiteral("L1");

void ensureManageApplication() {
    vyk::bench::benchApplication();
    loadAppFonts();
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
/// Store parameters and the like are asked of a closed port on this machine:
/// the benchmark never looks up an outside name.
void signInManageBenchManager(ProviderContainer& container) {
    ApiConfig config = ApiConfig::defaults();
    config.v3BaseUrl = QStringLiteral("http://127.0.0.1:9/api/");
    config.legacyBaseUrl = QStringLiteral("http://127.0.0.1:9/legacy/");
    config.modernBaseUrl = QStringLiteral("http://127.0.0.1:9/modern/");
    container.read(apiConfigProvider).setState(config);
    Session session;
    session.accountId = QStringLiteral("acc");
    session.locationId = kManageLocation;
    session.role = UserRole::manager;
    container.read(sessionProvider).set(session);
}

/// The container of a manage screen: the catalogue's database, no product
/// write gateway and no customer uploader (nothing leaves 127.0.0.1).
std::vector<Override> manageBenchOverrides() {
    return {databaseProvider.overrideWithValue(ManageCatalogue::instance().database),
            productWriteGatewayProvider.overrideWithValue(std::shared_ptr<ProductWriteGateway>{}),
            customerUploaderProvider.overrideWithValue(std::shared_ptr<CustomerUploader>{})};
}

/// Turns the event loop until `done` or a minute has passed, and gives the
/// longest stretch between two turns, in milliseconds.
template <typename Done>
qint64 manageLongestStretchUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    while (!done() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        QThread::usleep(200);
    }
    return longest;
}

/// Waits for the product list's first key index (made on a worker).
void waitForManageIndex(ProviderContainer& container) {
    auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container.read(productRepositoryProvider));
    manageLongestStretchUntil([&] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 && repository->listCache().hasAllIndex(kManageLocation);
    });
    QCoreApplication::processEvents();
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
    auto watch = repository.listCache().watchChanges().subscribe([](const int&) {});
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
    // Warm: the store's rows and keys (read on a worker) are kept before the
    // cashier types.
    waitForManageIndex(container);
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
    waitForManageIndex(container);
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

/// A product saved with the whole product list open (no filter), through
/// the local path (no write gateway: stored as this terminal's own) or the
/// server's (its accepted copy stored with its units), deleted or added; the
/// list patched and repainted. The list shows the kept index, so the write moves
/// one row and the kept lists are patched, not loaded.
enum class ManageProductWrite { savedLocally, savedFromServer, deleted, added };

void runProductWriteWithWholeListOpen(benchmark::State& state, ManageProductWrite write) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    ProductManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    waitForManageIndex(container);
    screen.list()->setCurrentIndex(screen.model()->index(40));
    screen.list()->viewport()->repaint();
    auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container.read(productRepositoryProvider));
    const auto loads = repository->listCache().loads();
    const auto patches = repository->listCache().patches();
    const int resets = screen.model()->resets();
    int round = 0;
    for (auto _ : state) {
        ++round;
        if (write == ManageProductWrite::deleted) {
            const Product gone = manageProduct(20000 + round);
            manage_writes::deleteProduct(container, gone.productId);
            screen.list()->viewport()->repaint();
            QCoreApplication::processEvents();
            state.PauseTiming();
            manage_writes::storeServerProduct(container, gone);  // back for the next benchmark
            QCoreApplication::processEvents();
            state.ResumeTiming();
            continue;
        }
        if (write == ManageProductWrite::added) {
            // A new product named to land in the middle of the list.
            Product fresh = manageProduct(50000);
            fresh.productId = QStringLiteral("NEW%1").arg(round);
            fresh.productCode = QStringLiteral("NEW%1").arg(round);
            manage_writes::storeLocalProduct(container, fresh);
            screen.list()->viewport()->repaint();
            QCoreApplication::processEvents();
            state.PauseTiming();
            manage_writes::deleteProduct(container, fresh.productId);  // gone again for the next benchmark
            QCoreApplication::processEvents();
            state.ResumeTiming();
            continue;
        }
        Product product = manageProduct(13);
        product.productName = QStringLiteral("Bánh mì que %1").arg(round);
        if (write == ManageProductWrite::savedLocally) {
            manage_writes::storeLocalProduct(container, product);
        } else {
            manage_writes::storeServerProduct(container, product);
        }
        screen.list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    state.counters["loads"] = static_cast<double>(repository->listCache().loads() - loads);
    state.counters["patches"] = static_cast<double>(repository->listCache().patches() - patches);
    state.counters["list_resets"] = static_cast<double>(screen.model()->resets() - resets);
    manage_writes::storeServerProduct(container, manageProduct(13));
}

void BM_ProductSavedLocallyWithWholeListOpen(benchmark::State& state) {
    runProductWriteWithWholeListOpen(state, ManageProductWrite::savedLocally);
}
BENCHMARK(BM_ProductSavedLocallyWithWholeListOpen)->Unit(benchmark::kMillisecond);

void BM_ProductSavedFromServerWithWholeListOpen(benchmark::State& state) {
    runProductWriteWithWholeListOpen(state, ManageProductWrite::savedFromServer);
}
BENCHMARK(BM_ProductSavedFromServerWithWholeListOpen)->Unit(benchmark::kMillisecond);

void BM_ProductDeletedWithWholeListOpen(benchmark::State& state) {
    runProductWriteWithWholeListOpen(state, ManageProductWrite::deleted);
}
BENCHMARK(BM_ProductDeletedWithWholeListOpen)->Unit(benchmark::kMillisecond);

void BM_ProductAddedWithWholeListOpen(benchmark::State& state) {
    runProductWriteWithWholeListOpen(state, ManageProductWrite::added);
}
BENCHMARK(BM_ProductAddedWithWholeListOpen)->Unit(benchmark::kMillisecond);

/// One manage list built, shown at 1280 × 720 and painted.
template <typename Screen>
void openManageListShownAndPainted(ProviderContainer& container) {
    Screen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
    screen.repaint();
    benchmark::DoNotOptimize(screen.model()->rowCount());
}

/// The product list opened again while the store's lists and keys are kept
/// (the repository of a signed-in session): built, shown and painted.
void BM_ProductListOpenedWarm(benchmark::State& state) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    {
        ProductManageScreen first(container, {});
        first.show();
        waitForManageIndex(container);
    }
    for (auto _ : state) openManageListShownAndPainted<ProductManageScreen>(container);
}
BENCHMARK(BM_ProductListOpenedWarm)->Unit(benchmark::kMillisecond);

/// The product list opened with nothing kept (a fresh repository): the
/// longest stretch on the UI thread until the list shows the key index.
void BM_ProductListOpenedColdLongestUiStretch(benchmark::State& state) {
    ensureManageApplication();
    qint64 longest = 0;
    for (auto _ : state) {
        ProviderContainer container(manageBenchOverrides());
        signInManageBenchManager(container);
        QElapsedTimer opening;
        opening.start();
        ProductManageScreen screen(container, {});
        screen.resize(1280, 720);
        screen.show();
        QCoreApplication::processEvents();
        longest = std::max(longest, opening.elapsed());
        auto repository = std::dynamic_pointer_cast<LocalProductRepository>(container.read(productRepositoryProvider));
        longest = std::max(longest, manageLongestStretchUntil([&] {
                               return QThreadPool::globalInstance()->activeThreadCount() == 0 &&
                                      repository->listCache().hasAllIndex(kManageLocation) &&
                                      screen.model()->showsWholeIndex();
                           }));
    }
    state.counters["longest_ui_stretch_ms"] = double(longest);
}
BENCHMARK(BM_ProductListOpenedColdLongestUiStretch)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Waits until the customer list shows its rows (the first read of a store
/// is made on a worker); gives the longest UI stretch meanwhile.
qint64 waitForCustomerRows(CustomerManageScreen& screen) {
    const qint64 longest = manageLongestStretchUntil([&] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 && !screen.loading();
    });
    QCoreApplication::processEvents();
    return longest;
}

/// The customer list opened again while the store's customers and keys are
/// kept (the repository of a signed-in session): built, shown and painted.
void BM_CustomerListOpenedWarm(benchmark::State& state) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    {
        CustomerManageScreen first(container, {});
        first.show();
        waitForCustomerRows(first);
    }
    for (auto _ : state) openManageListShownAndPainted<CustomerManageScreen>(container);
}
BENCHMARK(BM_CustomerListOpenedWarm)->Unit(benchmark::kMillisecond);

/// The customer list opened with nothing kept (a fresh repository): the
/// longest stretch on the UI thread until the list shows the customers.
void BM_CustomerListOpenedColdLongestUiStretch(benchmark::State& state) {
    ensureManageApplication();
    {
        // The application has shown and painted before (fonts, window and
        // style caches); only the store's customers are new to it.
        ProviderContainer running(manageBenchOverrides());
        signInManageBenchManager(running);
        CustomerManageScreen before(running, {});
        before.resize(1280, 720);
        before.show();
        waitForCustomerRows(before);
    }
    qint64 longest = 0;
    for (auto _ : state) {
        ProviderContainer container(manageBenchOverrides());
        signInManageBenchManager(container);
        QElapsedTimer opening;
        opening.start();
        CustomerManageScreen screen(container, {});
        screen.resize(1280, 720);
        screen.show();
        QCoreApplication::processEvents();
        longest = std::max(longest, opening.elapsed());
        longest = std::max(longest, waitForCustomerRows(screen));
        if (screen.model()->rowCount() != kManageCustomers) state.SkipWithError("the customers were not shown");
    }
    state.counters["longest_ui_stretch_ms"] = double(longest);
}
BENCHMARK(BM_CustomerListOpenedColdLongestUiStretch)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A customer saved from its dialog with the whole customer list open: stored
/// (its upload is left to the engine here), the list patched and repainted.
void BM_CustomerSavedWithListOpen(benchmark::State& state) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    CustomerManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    waitForCustomerRows(screen);
    screen.list()->setCurrentIndex(screen.model()->index(40));
    screen.list()->viewport()->repaint();
    const int resets = screen.model()->resets();
    int round = 0;
    for (auto _ : state) {
        manage_writes::storeCustomer(container, Customer{.customerId = QStringLiteral("K17"),
                                                          .customerCode = QStringLiteral("KH17"),
                                                          .customerName = QStringLiteral("Chị Lan %1").arg(++round),
                                                          .customerPhone = QStringLiteral("0900000017")});
        screen.list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    state.counters["list_resets"] = static_cast<double>(screen.model()->resets() - resets);
}
BENCHMARK(BM_CustomerSavedWithListOpen)->Unit(benchmark::kMillisecond);

/// Closes the dialog that has the focus by Escape and waits for its task.
template <typename Task>
void closeManageDialogByEscape(Task& dialog) {
    if (QWidget* focused = QApplication::focusWidget()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(focused, &escape);
    }
    manageLongestStretchUntil([&] { return dialog.isReady(); });
}

/// Times `open` and the repaint of the window over `screen`; each dialog is
/// closed again outside the timing, and the window painted without it, as a
/// user finds it when opening the next one. The counters split the timed
/// part into building and showing (`build_ms`) and the repaint (`paint_ms`),
/// and give what the event loop does right after that frame (`after_ms`,
/// untimed: the barrier's live repaint once the opening frame is shown).
template <typename Open>
void timeManageDialogOpens(benchmark::State& state, QWidget& screen, Open open) {
    qint64 build = 0, paint = 0, after = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        auto dialog = open();
        build += clock.nsecsElapsed();
        clock.start();
        screen.window()->repaint();
        paint += clock.nsecsElapsed();
        state.PauseTiming();
        clock.start();
        QCoreApplication::processEvents();
        after += clock.nsecsElapsed();
        closeManageDialogByEscape(dialog);
        screen.window()->repaint();
        state.ResumeTiming();
    }
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["build_ms"] = double(build) / 1e6 / runs;
    state.counters["paint_ms"] = double(paint) / 1e6 / runs;
    state.counters["after_ms"] = double(after) / 1e6 / runs;
}

/// The product dialog opened on a product from the open list, repainted
/// (closed again by Escape outside the timing).
void BM_ProductDialogOpened(benchmark::State& state) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    ProductManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    waitForManageIndex(container);
    const Product product = screen.model()->product(40);
    timeManageDialogOpens(state, screen, [&] { return showProductEditDialog(&screen, container, product); });
}
BENCHMARK(BM_ProductDialogOpened)->Unit(benchmark::kMillisecond);

/// The customer dialog opened on a customer from the open 100 000-customer
/// list, repainted.
void BM_CustomerDialogOpened(benchmark::State& state) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    CustomerManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    waitForCustomerRows(screen);
    const Customer customer = screen.model()->customer(40);
    timeManageDialogOpens(state, screen, [&] { return showCustomerEditDialog(&screen, container, customer); });
}
BENCHMARK(BM_CustomerDialogOpened)->Unit(benchmark::kMillisecond);

/// The promotion dialog opened on a program over the promotion list,
/// repainted.
void BM_PromotionDialogOpened(benchmark::State& state) {
    ProviderContainer container(manageBenchOverrides());
    signInManageBenchManager(container);
    PromotionManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
    PromotionProgram program{.promotionId = QStringLiteral("KM1"),
                             .promotionName = QStringLiteral("Giảm 10 % cuối tuần"),
                             .discountType = QStringLiteral("0"),
                             .objectType = QStringLiteral("0"),
                             .beginDate = QStringLiteral("2026-01-01 00:00:00"),
                             .endDate = QStringLiteral("2026-12-31 00:00:00"),
                             .buyMinimumAmount = Decimal(100000),
                             .discountPercent = Decimal(10)};
    timeManageDialogOpens(state, screen, [&] { return showPromotionEditDialog(&screen, container, program); });
}
BENCHMARK(BM_PromotionDialogOpened)->Unit(benchmark::kMillisecond);

void BM_CustomerListTypedCharacter(benchmark::State& state) {
    auto& catalogue = ManageCatalogue::instance();
    ProviderContainer container({databaseProvider.overrideWithValue(catalogue.database)});
    signInManageBenchManager(container);
    CustomerManageScreen screen(container, {});
    screen.resize(1280, 720);
    screen.show();
    waitForCustomerRows(screen);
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
