/*
 * Runs the prefetcher against a scripted gateway and a real picture store in a temporary folder.
 * Tests describe the server and the catalogue through offer() or the fixture's fields, start a
 * run, and compare its counts with the downloads the gateway recorded and the files left in the
 * store. The fixture's clock moves only when a test moves it, which makes the pause between runs
 * testable. The last two tests call the budget rule and the shrinking function directly.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "data/images/product_image_file_store.h"
#include "data/images/product_image_prefetcher.h"
#include "data/images/shrink_product_image.h"
#include "data/remote/http_error.h"
#include "data/remote/http_request.h"
#include "data/remote/http_response.h"
#include "domain/gateway/product_image_gateway.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

QByteArray encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The address must have the form productIdFromImageUrl accepts, since the fake gateway finds the
// product's body by reading the id back from it.
QString addressOf(const QString& id) {
    return QStringLiteral("https://shop.test/api/product/%1/image?v=1").arg(id);
}

/// A gateway whose answers the test sets; "offline" ids fail without a reply.
class FakeImageGateway : public ProductImageGateway {
public:
    QCoro::Task<std::optional<std::map<QString, QString>>> listProductImageVersions(PosIdentity) override {
        // Thrown inside a coroutine, the error is held in the task and reaches the prefetcher when
        // it awaits the list.
        if (versionsOffline) throw HttpError(HttpErrorKind::connectionError, QStringLiteral("down"), HttpRequest{});
        // A copy: co_return of an lvalue moves it away.
        co_return std::optional<std::map<QString, QString>>(versions);
    }
    QCoro::Task<std::optional<QByteArray>> downloadProductImage(QString imageUrl) override {
        // Noted before the outcome is known, so failed and empty downloads appear in the list too.
        downloads.append(imageUrl);
        // Always yields, as a real download does: runs interleave here.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        const QString id = productIdFromImageUrl(imageUrl).value_or(QString());
        if (offlineIds.contains(id))
            throw HttpError(HttpErrorKind::connectionError, QStringLiteral("down"), HttpRequest{});
        auto body = bodies.find(id);
        // An empty answer means that the server has no picture, while the exception above means
        // that it was not reached. The prefetcher treats the two differently.
        if (body == bodies.end()) co_return std::nullopt;
        co_return QByteArray(body->second);
    }
    std::optional<std::map<QString, QString>> parseVersions(const Json&) const override { return std::nullopt; }

    // An empty map is a server without pictures; an empty optional is a server that offers no
    // version list.
    std::optional<std::map<QString, QString>> versions = std::map<QString, QString>{};
    std::map<QString, QByteArray> bodies;
    QSet<QString> offlineIds;
    bool versionsOffline = false;
    QStringList downloads;
};

class ProductImagePrefetcherTest : public ::testing::Test {
protected:
    void SetUp() override { store = ProductImageFileStore::open(dir.path()); }

    // The lambdas read the fixture's fields at each run, so a test can change them between runs,
    // but the prefetcher must not outlive the fixture.
    std::shared_ptr<ProductImagePrefetcher> make() {
        ProductImagePrefetcher::Dependencies deps;
        deps.gateway = gateway;
        deps.store = store;
        deps.identityOf = [] {
            return PosIdentity{.accountId = QStringLiteral("A1"), .locationId = QStringLiteral("7")};
        };
        deps.imageAddresses = [this]() -> QCoro::Task<std::map<QString, QString>> {
            co_return std::map<QString, QString>(addresses);
        };
        deps.localProductIds = [this]() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>(local); };
        deps.now = [this] { return now; };
        return std::make_shared<ProductImagePrefetcher>(std::move(deps));
    }
    // Sets up all that a download needs: a listed version, a body, an address and a local product.
    // The version list must be present, so this cannot be called after versions.reset().
    void offer(const QString& id, const QString& version, const QByteArray& body) {
        (*gateway->versions)[id] = version;
        gateway->bodies[id] = body;
        addresses[id] = addressOf(id);
        local.insert(id);
    }
    ProductImagePrefetchResult run(ProductImagePrefetcher& prefetcher, bool force = false) {
        auto result = test::awaitTask(prefetcher.run(force));
        EXPECT_TRUE(result.value);
        // The default result keeps a failed task from being dereferenced; the check above has
        // already reported it.
        return result.value.value_or(ProductImagePrefetchResult{});
    }

    QTemporaryDir dir;
    std::shared_ptr<ProductImageFileStore> store;
    std::shared_ptr<FakeImageGateway> gateway = std::make_shared<FakeImageGateway>();
    std::map<QString, QString> addresses;
    QSet<QString> local;
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
};

TEST_F(ProductImagePrefetcherTest, StoresShrunkPicturesAndThrottlesRuns) {
    const QByteArray small = encoded(300, 200, "png");
    offer(QStringLiteral("1"), QStringLiteral("v1"), small);
    offer(QStringLiteral("2"), QStringLiteral("v1"), encoded(1000, 2000, "png"));
    // Three MiB that no decoder can read: too large to be kept as it is, so it counts as failed.
    offer(QStringLiteral("3"), QStringLiteral("v1"), QByteArray(3 * 1024 * 1024, 'x'));
    // Listed, but its address names another product: never fetched.
    (*gateway->versions)[QStringLiteral("4")] = QStringLiteral("v1");
    addresses[QStringLiteral("4")] = addressOf(QStringLiteral("1"));
    auto prefetcher = make();

    const auto first = run(*prefetcher);
    EXPECT_EQ(first.toString(), QStringLiteral("done downloaded=2 removed=0 failed=1"));
    // Products 1, 2 and 3 were asked for. Product 4 was passed over without being counted as
    // failed.
    EXPECT_EQ(gateway->downloads.size(), 3);
    QFile smallFile(*store->fileFor(QStringLiteral("1")));
    ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
    // At 300 x 200 the picture is within the limit and is stored without being encoded again.
    EXPECT_EQ(smallFile.readAll(), small);
    const QImage shrunk(*store->fileFor(QStringLiteral("2")), "JPEG");
    // The longer side is brought down to 480: 2000 becomes 480 and 1000 becomes 240.
    EXPECT_EQ(shrunk.size(), QSize(240, 480));
    // Product 9 is not in the server's list, and after the run the store can say that it has no
    // picture.
    EXPECT_TRUE(store->knownWithoutImage(QStringLiteral("9")));
    // The run must leave auto flush on and its changes written, or a later put would stay in
    // memory.
    EXPECT_TRUE(store->autoFlush());
    EXPECT_FALSE(store->isDirty());

    // Ten minutes after a completed run is still too soon, unless the run is forced.
    now = now.addSecs(600);
    EXPECT_EQ(run(*prefetcher).status, ProductImagePrefetchStatus::skipped);
    gateway->downloads.clear();
    const auto forced = run(*prefetcher, true);
    EXPECT_EQ(forced.toString(), QStringLiteral("done downloaded=0 removed=0 failed=1"));
    // Products 1 and 2 already have the listed version. Only 3, which was never stored, is tried
    // again.
    EXPECT_EQ(gateway->downloads, QStringList{addressOf(QStringLiteral("3"))});

    // The next opening finds the pictures without any network.
    auto reopened = ProductImageFileStore::open(dir.path());
    EXPECT_TRUE(QFile::exists(*reopened->fileFor(QStringLiteral("2"))));
}

TEST_F(ProductImagePrefetcherTest, OfflineMidRunIsNotThrottledAndRemovalSweeps) {
    for (int i = 1; i <= 6; ++i) offer(QString::number(i), QStringLiteral("v1"), encoded(10, 10, "png"));
    gateway->offlineIds = {QStringLiteral("4")};
    auto prefetcher = make();
    const auto offline = run(*prefetcher);
    EXPECT_EQ(offline.status, ProductImagePrefetchStatus::offline);
    // The run ends early, so at least product 4 is missing; how many came before it is left open.
    EXPECT_LT(offline.downloaded, 6);

    gateway->offlineIds.clear();
    // The same ten minutes led to a skip after a completed run. An offline run must not start that
    // pause.
    now = now.addSecs(600);
    EXPECT_EQ(run(*prefetcher).status, ProductImagePrefetchStatus::done);
    EXPECT_EQ(store->productIds().size(), 6);

    // Product 1 left the catalogue, product 2 lost its picture on the server,
    // product 3's download answers nothing.
    local.remove(QStringLiteral("1"));
    addresses.erase(QStringLiteral("1"));
    gateway->versions->erase(QStringLiteral("2"));
    (*gateway->versions)[QStringLiteral("3")] = QStringLiteral("v2");
    // The new version makes the prefetcher ask for product 3, and the missing body makes the
    // answer empty.
    gateway->bodies.erase(QStringLiteral("3"));
    // Read before the run, because afterwards the store has no entry to give the path.
    const QString gone = *store->fileFor(QStringLiteral("1"));
    QFile stray(QDir(dir.path()).filePath(QStringLiteral("stray.jpg")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    const auto removal = run(*prefetcher, true);
    // The empty answer for product 3 is not a failure: the failed count stays 0, and its old
    // picture is dropped.
    EXPECT_EQ(removal.toString(), QStringLiteral("done downloaded=0 removed=2 failed=0"));
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_FALSE(stray.exists());
    EXPECT_FALSE(store->fileFor(QStringLiteral("3")));

    gateway->versionsOffline = true;
    EXPECT_EQ(run(*prefetcher, true).status, ProductImagePrefetchStatus::offline);
    gateway->versionsOffline = false;
    gateway->versions.reset();
    // Without a version list the run ends with no downloads and no removals, so a server lacking
    // the list does not empty the cache.
    EXPECT_EQ(run(*prefetcher, true).toString(), QStringLiteral("unsupported downloaded=0 removed=0 failed=0"));
}

TEST_F(ProductImagePrefetcherTest, SecondRunWhileRunningIsSkipped) {
    offer(QStringLiteral("1"), QStringLiteral("v1"), encoded(10, 10, "png"));
    auto prefetcher = make();
    // The task starts at once and stops at its first real wait, so the prefetcher is already
    // running before the event loop turns.
    auto first = prefetcher->run(true);
    EXPECT_TRUE(prefetcher->isRunning());
    EXPECT_EQ(test::awaitTask(prefetcher->run(true)).value->status, ProductImagePrefetchStatus::skipped);
    // The skipped call must not disturb the first run, which still finishes. The task is moved
    // because it cannot be copied.
    EXPECT_EQ(test::awaitTask(std::move(first)).value->status, ProductImagePrefetchStatus::done);
}

TEST(ProductImageBudget, StopsWhenTheNextPictureWouldReachTheBudget) {
    // The figures fit an average: 314000000 / 1000 is 314000 a picture, with 572800 bytes left.
    // Two more need 628000, which is too much, while one more still fits.
    EXPECT_TRUE(ProductImagePrefetcher::budgetReached(314000000, 1000, 2, 314572800));
    EXPECT_FALSE(ProductImagePrefetcher::budgetReached(314000000, 1000, 1, 314572800));
    // With nothing stored there is no average to work out, and the budget does not count as
    // reached.
    EXPECT_FALSE(ProductImagePrefetcher::budgetReached(0, 0, 3, 314572800));
}

TEST(ShrinkProductImage, SizesAndUndecodableBodies) {
    // A small body that cannot be decoded is passed on unchanged, while the 3 MiB one below gives
    // no result.
    EXPECT_EQ(shrinkProductImage(QByteArray("not a picture")), QByteArray("not a picture"));
    EXPECT_FALSE(shrinkProductImage(QByteArray(3 * 1024 * 1024, 'x')));
    const auto wide = shrinkProductImage(encoded(2000, 1000, "jpeg"));
    ASSERT_TRUE(wide);
    // A wide picture is held to the same 480 on its longer side: 2000 x 1000 becomes 480 x 240.
    EXPECT_EQ(QImage::fromData(*wide).size(), QSize(480, 240));
}

}  // namespace
}  // namespace vyk
