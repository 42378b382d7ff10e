// The product list's first read of a store: rows read, mapped and indexed on
// a worker over a connection of its own, the screen loading meanwhile.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/product_manage_list_model.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/product_list_cache.h"
#include "data/sync/customer_uploader.h"
#include "domain/gateway/product_write_gateway.h"
#include "l10n/app_localizations.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/screens/manage/product_manage_screen.h"
#include "manage/manage_test_container.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

Product storeProduct(int i, const QString& name) {
    Product p{.productId = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
              .productCode = QStringLiteral("C%1").arg(i),
              .productName = name,
              .price = Decimal(1000 + i)};
    p.locationId = QStringLiteral("L1");
    return p;
}

QStringList listedIds(const ProductManageListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) ids << model.product(row).productId;
    return ids;
}

class ProductListLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // A store large enough that its read on a worker is still running
        // while the test acts on the screen.
        LocalProductRepository seed(*database);
        database->transaction([&] {
            for (int i = 0; i < 3000; ++i)
                seed.upsert(storeProduct(i, (i % 3 == 0 ? QStringLiteral("Bánh mì %1") : QStringLiteral("Trà đá %1")).arg(i)));
        });
        container = makeManageTestContainer(database);
        signInManageTestUser(*container, UserRole::manager);
        repository = std::dynamic_pointer_cast<LocalProductRepository>(container->read(productRepositoryProvider));
        ASSERT_TRUE(repository);
    }
    void TearDown() override {
        // Nothing read on a worker outlives the database file.
        QThreadPool::globalInstance()->waitForDone(10000);
        pump();
    }
    std::unique_ptr<QWidget> framed(ProductManageScreen* screen) {
        auto frame = std::make_unique<QWidget>();
        frame->resize(900, 600);
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        frame->show();
        return frame;
    }
    /// The ids of the store's products in list order, from a fresh read.
    QStringList storedIds() {
        LocalProductRepository fresh(*database);
        QStringList ids;
        for (const Product& p : fresh.allProducts(QStringLiteral("L1"))) ids << p.productId;
        return ids;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<LocalProductRepository> repository;
};

TEST_F(ProductListLoadingTest, ShowsLoadingThenEveryRowOnceTheWorkerReadIsKept) {
    LanguageScope scope(QStringLiteral("en"));
    auto* screen = new ProductManageScreen(*container, {});
    auto frame = framed(screen);
    // Nothing was read on the UI thread: the screen says it is loading.
    EXPECT_TRUE(screen->loading());
    EXPECT_EQ(screen->model()->rowCount(), 0);
    EXPECT_EQ(repository->listCache().loads(), 0);
    auto* label = screen->findChild<QLabel*>(QStringLiteral("productManageEmpty"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Loading products…"));

    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && screen->model()->showsWholeIndex(); }, 20000));
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(listedIds(*screen->model()), storedIds());
    EXPECT_EQ(repository->listCache().loads(), 1);
    EXPECT_TRUE(repository->listCache().hasAllIndex(QStringLiteral("L1")));
    // The list has the keys once it has rows, and moves through them as a list.
    EXPECT_EQ(screen->focusProxy(), screen->list());
    screen->list()->setFocus();
    press(screen->list(), Qt::Key_End);
    EXPECT_EQ(screen->list()->currentIndex().row(), 2999);
    press(screen->list(), Qt::Key_Up);
    EXPECT_EQ(screen->list()->currentIndex().row(), 2998);
    press(screen->list(), Qt::Key_Home);
    EXPECT_EQ(screen->list()->currentIndex().row(), 0);
}

TEST_F(ProductListLoadingTest, AFilterTypedWhileLoadingAppliesWhenTheRowsArrive) {
    auto* screen = new ProductManageScreen(*container, {});
    auto frame = framed(screen);
    ASSERT_TRUE(screen->loading());
    // The keys reach the screen through whatever holds the focus meanwhile.
    typeText(screen->focusProxy() ? screen->focusProxy() : screen, QStringLiteral("banh"));
    EXPECT_EQ(screen->filter()->text(), QStringLiteral("banh"));
    EXPECT_EQ(screen->model()->rowCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }, 20000));
    ASSERT_EQ(screen->model()->rowCount(), 1000);
    for (int row = 0; row < screen->model()->rowCount(); ++row)
        ASSERT_TRUE(screen->model()->product(row).productName.startsWith(QStringLiteral("Bánh mì"))) << row;
    // Clearing the filter shows the whole store.
    screen->filter()->field()->setText(QString());
    EXPECT_EQ(screen->model()->rowCount(), 3000);
}

TEST_F(ProductListLoadingTest, AnUnannouncedWriteAfterTheWorkerReadIsReadAgain) {
    auto* screen = new ProductManageScreen(*container, {});
    auto frame = framed(screen);
    ASSERT_TRUE(screen->loading());
    // The worker has read the store; the write lands before its read is kept.
    QThreadPool::globalInstance()->waitForDone(20000);
    database->rawUpdate(QStringLiteral("UPDATE products SET product_name = 'Aa first' WHERE product_id = 'P2999'"), {},
                        {QStringLiteral("products")});
    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && screen->model()->showsWholeIndex(); }, 20000));
    EXPECT_EQ(screen->model()->product(0).productId, QStringLiteral("P2999"));
    EXPECT_EQ(screen->model()->product(0).productName, QStringLiteral("Aa first"));
    EXPECT_EQ(listedIds(*screen->model()), storedIds());
    EXPECT_EQ(repository->listCache().loads(), 2);  // read again
}

TEST_F(ProductListLoadingTest, AnAnnouncedWriteAfterTheWorkerReadIsPatchedIn) {
    auto* screen = new ProductManageScreen(*container, {});
    auto frame = framed(screen);
    ASSERT_TRUE(screen->loading());
    QThreadPool::globalInstance()->waitForDone(20000);
    repository->upsert(storeProduct(5000, QStringLiteral("Aa new")));
    repository->remove(QStringLiteral("P0001"));
    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && screen->model()->showsWholeIndex(); }, 20000));
    EXPECT_EQ(screen->model()->product(0).productId, QStringLiteral("P5000"));
    EXPECT_EQ(listedIds(*screen->model()), storedIds());
    EXPECT_EQ(repository->listCache().loads(), 1);
    EXPECT_GE(repository->listCache().patches(), 1);
    // The index patched in searches as a fresh one.
    const ProductSearchIndex index = repository->allIndex(QStringLiteral("L1"));
    EXPECT_EQ(index.matching(QStringLiteral("aa new")).size(), 1u);
    EXPECT_TRUE(index.matching(QStringLiteral("tra da 1")).size() > 0);
    EXPECT_EQ(index.size(), 3000u);
}

TEST_F(ProductListLoadingTest, AScreenOrCacheGoneBeforeTheWorkerReturnsIsLeftAlone) {
    auto* screen = new ProductManageScreen(*container, {});
    auto frame = framed(screen);
    ASSERT_TRUE(screen->loading());
    frame.reset();  // the screen goes with its frame
    {
        LocalProductRepository alone(*database);
        auto reading = alone.listCache().keepOnWorker(QStringLiteral("L1"));
    }
    QThreadPool::globalInstance()->waitForDone(20000);
    pump(20);
    // The container's cache kept what the screen's read brought.
    EXPECT_TRUE(repository->listCache().keeps(QStringLiteral("L1")));
    EXPECT_TRUE(repository->listCache().hasAllIndex(QStringLiteral("L1")));
    EXPECT_EQ(repository->listCache().loads(), 1);
}

TEST_F(ProductListLoadingTest, TheSaleListsReadAsBeforeWhileTheWorkerReads) {
    auto* screen = new ProductManageScreen(*container, {});
    auto frame = framed(screen);
    ASSERT_TRUE(screen->loading());
    // The sale screen reads on the UI thread at once, as it always did; the
    // worker's read then gives way to the list kept.
    const std::vector<Product> sale = repository->saleList(QStringLiteral("L1"));
    EXPECT_EQ(sale.size(), 3000u);
    EXPECT_EQ(repository->listCache().loads(), 1);
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }, 20000));
    EXPECT_EQ(listedIds(*screen->model()), storedIds());
    EXPECT_EQ(repository->listCache().loads(), 2);  // the worker's read, not kept
    ASSERT_TRUE(waitUntil([&] { return screen->model()->showsWholeIndex(); }, 20000));
}

}  // namespace
}  // namespace vyk::test
