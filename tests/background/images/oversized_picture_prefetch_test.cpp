// A picture that grows past the download cap on the server: the prefetch
// counts it as failed and keeps the picture already cached.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../../remote/v3_gateway_fixture.h"
#include "data/images/product_image_file_store.h"
#include "data/images/product_image_prefetcher.h"
#include "data/remote/v3/product_image_gateway_v3.h"
#include "support/escpos_decoder.h"

namespace vyk {
namespace {

// Adds the canned server replies for product 5 to the gateway fixture, which brings the fake
// service and the client.
class OversizedPicturePrefetchTest : public test::V3GatewayTest {
protected:
    // Queues a single version list that names only product 5. The test calls it once before each
    // run, because each run asks for the list again.
    void listVersion(const std::string& version) {
        const std::string body =
            R"({"success":true,"data":{"items":[{"product_id":"5","version":")" + version + R"("}]}})";
        service.enqueue("GET", "/api/product/image-versions", test::FakeReply::json(j(body.c_str())));
    }
    // The picture is small enough to be stored byte for byte, which the comparison at the end of
    // the test relies on.
    static QByteArray smallPng() {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        return test::pngBytes(image);
    }
};

TEST_F(OversizedPicturePrefetchTest, KeepsTheCachedPicture) {
    QTemporaryDir dir;
    auto store = ProductImageFileStore::open(dir.path());
    const QString address = service.url(QStringLiteral("/api/product/5/image"));
    ProductImagePrefetcher::Dependencies deps;
    deps.gateway = std::make_shared<ProductImageGatewayV3>(client);
    deps.store = store;
    deps.identityOf = [] { return identity(); };
    // A coroutine lambda keeps its captures in the lambda object and not in the coroutine, so the
    // address is captured by copy and the prefetcher holding the lambda has to outlive the run.
    deps.imageAddresses = [address]() -> QCoro::Task<std::map<QString, QString>> {
        co_return std::map<QString, QString>{{QStringLiteral("5"), address}};
    };
    deps.localProductIds = []() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>{QStringLiteral("5")}; };
    ProductImagePrefetcher prefetcher(deps);

    const QByteArray picture = smallPng();
    listVersion("v1");
    service.enqueue("GET", "/api/product/5/image", test::FakeReply::text(picture, 200, "image/png"));
    const auto first = test::awaitTask(prefetcher.run(true));
    ASSERT_TRUE(first.value);
    ASSERT_EQ(first.value->toString(), QStringLiteral("done downloaded=1 removed=0 failed=0"));
    // The path is taken before the second run, so that the same file can be checked afterwards.
    const QString cached = *store->fileFor(QStringLiteral("5"));

    // A version other than the cached v1 is what makes the prefetcher ask for the picture again.
    listVersion("v2");
    // The body is one byte over the cap, the smallest size that has to be refused.
    service.enqueue("GET", "/api/product/5/image",
                    test::FakeReply::text(QByteArray(ProductImageGatewayV3::kMaxPictureBytes + 1, 'x'), 200,
                                          "image/jpeg"));
    const auto second = test::awaitTask(prefetcher.run(true), std::chrono::seconds(30));
    ASSERT_TRUE(second.value);
    EXPECT_EQ(second.value->toString(), QStringLiteral("done downloaded=0 removed=0 failed=1"));
    // The entry must still say v1. Recording v2 here would pass the old picture off as the new
    // one.
    ASSERT_TRUE(store->entryFor(QStringLiteral("5")));
    EXPECT_EQ(store->entryFor(QStringLiteral("5"))->v, QStringLiteral("v1"));
    QFile file(cached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    // Opening the folder afresh shows that the index on disk still leads to the old file, not just
    // the store in memory.
    EXPECT_EQ(ProductImageFileStore::open(dir.path())->fileFor(QStringLiteral("5")), cached);
}

}  // namespace
}  // namespace vyk
