// A completed master-data pull fills the picture cache through the
// application's own providers, from the demo store on 127.0.0.1.
#include <QDir>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/sign_in/password_sign_in.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "data/images/product_image_file_store.h"
#include "data/images/product_image_prefetcher.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "data/sync/master_data_sync.h"
#include "domain/exception_text.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// The same id goes into the session and into the product count below. If the two differed, the
// count would not describe the shop that was pulled.
const QString kPrefetchShopId = QStringLiteral("2024120500010000001");

// Builds a container whose database and picture folder live in a temporary directory. The demo
// store takes the fake web service as an argument, so the service must stay declared before it.
class PrefetchAfterPullTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        const QString root = dir.filePath(QStringLiteral("product_images"));
        // Only the database, the shell neighbours and the picture root are replaced; the sync, the
        // prefetcher and the session come from the application's providers. The root is captured
        // by copy because the provider calls the lambda after SetUp has returned.
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{databaseProvider.overrideWithValue(database),
                                  shellNeighboursProvider.overrideWithValue(ShellNeighbours::inert()),
                                  productImageRootProvider.overrideWithValue(
                                      [root]() -> QCoro::Task<std::optional<QString>> { co_return root; })});
        // The address of the demo store has to be in place before signing in, since requests go
        // out from then on.
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = demo.baseUrl();
        container->read(apiConfigProvider).setState(config);
    }
    void TearDown() override {
        // The container goes first, while the database, the demo store and the folder still exist.
        // The current picture store is static and would otherwise carry over into the next test of
        // the process.
        container.reset();
        ProductImageFileStore::setCurrent(nullptr);
    }

    /// Signs in as the demo owner and enters the shop.
    void enterShop() {
        const auto sign = demo.signIn();
        const auto signedIn = test::awaitTask(
            signInWithPassword(*container, Credentials{sign.domain, QStringLiteral("owner"), sign.password}),
            std::chrono::seconds(30));
        ASSERT_TRUE(signedIn.value) << exceptionText(signedIn.error).toStdString();
        // The shop is put into a copy of the session before the provider gets it, so the session
        // set here already has its location.
        Session atShop = *signedIn.value;
        atShop.locationId = kPrefetchShopId;
        container->read(sessionProvider).set(atShop);
    }

    // Gives null while the provider has no value yet, so the waiting condition below can simply
    // ask again.
    std::shared_ptr<ProductImagePrefetcher> prefetcher() {
        const auto* made = container->read(productImagePrefetcherProvider).valueOrNull();
        return made ? *made : nullptr;
    }

    QTemporaryDir dir;
    test::FakeWebService service;
    test::DemoStore demo{service, test::DemoStore::builtInSeed()};
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(PrefetchAfterPullTest, AFullPullDownloadsTheShopsPictures) {
    enterShop();
    // An ASSERT inside enterShop leaves only that helper, so the test has to check for its failure
    // and stop by itself.
    ASSERT_FALSE(HasFatalFailure());
    auto sync = container->read(masterDataSyncProvider);
    ASSERT_TRUE(sync);
    const auto pulled = test::awaitTask(sync->syncAll(true), std::chrono::seconds(60));
    ASSERT_TRUE(pulled.value) << exceptionText(pulled.error).toStdString();

    // Works out the number of pictures from the pulled rows: products of this shop with
    // disp_status '1' and an image address beginning with http.
    const auto pictured = database->rawSelect(
        QStringLiteral("SELECT COUNT(*) AS n FROM products WHERE location_id = ? AND disp_status = '1' "
                       "AND image_data LIKE 'http%'"),
        {kPrefetchShopId});
    // A missing number becomes -1, which the next check rejects.
    const std::int64_t expected = pictured.front().integer(u"n").value_or(-1);
    // With nothing expected, an empty store would satisfy the wait below and prove nothing.
    ASSERT_GT(expected, 0);

    // The pull does not wait for the pictures; they arrive in the background.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The store and the prefetcher may not exist at first, hence the null checks. An idle
            // prefetcher alone is not enough, because it is also idle before its run begins; the
            // entry count tells the two apart.
            auto store = ProductImageFileStore::current();
            auto running = prefetcher();
            return store && running && !running->isRunning() && store->entryCount() == expected;
        },
        60000));
    // Pictures are kept in one folder for each account, named by the account id under the root.
    const QString accountFolder = QDir(dir.filePath(QStringLiteral("product_images")))
                                      .filePath(container->read(sessionProvider).state()->accountId);
    // A second store reads the index from disk, which shows that the run has written it out.
    auto reopened = ProductImageFileStore::open(accountFolder);
    EXPECT_EQ(reopened->entryCount(), expected);
    const QString first = reopened->productIds().front();
    ASSERT_TRUE(reopened->fileFor(first));
    EXPECT_TRUE(QFile::exists(*reopened->fileFor(first)));
}

}  // namespace
}  // namespace vyk
