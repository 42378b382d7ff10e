// One prefetch from the demo store over the application's own client; the
// pictures are then found on disk with the server gone quiet.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../../remote/v3_gateway_fixture.h"
#include "data/images/product_image_file_store.h"
#include "data/images/product_image_prefetcher.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/product_image_gateway_v3.h"
#include "support/demo/demo_store.h"

namespace vyk {
namespace {

class DemoStorePrefetchTest : public test::V3GatewayTest {
protected:
    // Built after the base fixture, whose service it answers on.
    test::DemoStore demo{service, test::DemoStore::builtInSeed()};
};

TEST_F(DemoStorePrefetchTest, PrefetchedPicturesAreFoundOffline) {
    AuthGatewayV3 auth(client);
    const auto sign = demo.signIn();
    auto signedIn = test::awaitTask(
        auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
    ASSERT_TRUE(signedIn.value);
    // The gateways below share this client, so the access token is set before the first picture is
    // asked for.
    token.set(signedIn.value->accessToken);

    std::map<QString, QString> addresses;
    QSet<QString> local;
    const Json seed = test::DemoStore::builtInSeed();
    for (const Json& product : json::member(seed, "products")) {
        const QString id = json::textOr(json::member(product, "product_id"));
        local.insert(id);
        // Each product counts as local, but just the first 40 of the seed get an address, which is
        // where the 40 downloads expected below come from.
        if (addresses.size() < 40) addresses[id] = demo.baseUrl() + QStringLiteral("product/%1/image").arg(id);
    }

    QTemporaryDir dir;
    auto store = ProductImageFileStore::open(dir.path());
    ProductImagePrefetcher::Dependencies deps;
    deps.gateway = std::make_shared<ProductImageGatewayV3>(client);
    deps.store = store;
    deps.identityOf = [] { return identity(); };
    // The captured map lives in the lambda object, not in the coroutine's frame, so that object
    // has to outlast the task; the caller gets a copy.
    deps.imageAddresses = [addresses]() -> QCoro::Task<std::map<QString, QString>> {
        co_return std::map<QString, QString>(addresses);
    };
    deps.localProductIds = [local]() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>(local); };
    ProductImagePrefetcher prefetcher(deps);

    // Forty pictures are fetched one run long, so the wait is given a full minute.
    const auto first = test::awaitTask(prefetcher.run(true), std::chrono::seconds(60));
    ASSERT_TRUE(first.value);
    ASSERT_EQ(first.value->toString(), QStringLiteral("done downloaded=40 removed=0 failed=0"))
        << first.value->toString().toStdString();

    // The server goes quiet: the run is offline and the cache stays whole.
    // The network stack retries a dropped keep-alive request once by itself.
    for (int i = 0; i < 2; ++i) service.enqueue("GET", "/api/product/image-versions", test::FakeReply::drop());
    EXPECT_EQ(test::awaitTask(prefetcher.run(true)).value->status, ProductImagePrefetchStatus::offline);
    // Opened anew on the same folder, so what it finds comes from disk and not from the first
    // store's memory.
    auto reopened = ProductImageFileStore::open(dir.path());
    EXPECT_EQ(reopened->productIds().size(), 40);
    for (const auto& [id, address] : addresses) {
        const auto file = reopened->fileFor(id);
        ASSERT_TRUE(file) << id.toStdString();
        // Decoding the file shows that a whole picture was kept, not merely that a file exists.
        EXPECT_EQ(QImage(*file).size(), QSize(64, 64)) << id.toStdString();
    }
    // A product whose picture is stored must not also be marked as having none.
    EXPECT_FALSE(reopened->knownWithoutImage(addresses.begin()->first));
}

}  // namespace
}  // namespace vyk
