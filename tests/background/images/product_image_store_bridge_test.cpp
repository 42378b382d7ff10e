/*
 * Checks that a bridge built over an account's image store answers tile queries from that store
 * and passes on its change signal: one put gives one signal and a counter of 1.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/images/product_image_store_bridge.h"
#include "data/images/product_image_file_store.h"

namespace vyk {
namespace {

TEST(ProductImageStoreBridge, TilesSeeTheAccountCache) {
    QTemporaryDir dir;
    auto store = ProductImageFileStore::open(dir.path());
    store->setKnownWithImage({QStringLiteral("1")});
    ProductImageStoreBridge bridge(store);
    int changes = 0;
    QObject::connect(&bridge, &ProductImageStore::changed, [&] { ++changes; });

    store->put(QStringLiteral("1"), QStringLiteral("v"), "jpeg");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bridge.changeCounter(), 1);
    EXPECT_EQ(bridge.fileFor(QStringLiteral("1")), store->fileFor(QStringLiteral("1")));
    // The store was told that only product 1 has an image, so product 2 is known to have none.
    EXPECT_TRUE(bridge.knownWithoutImage(QStringLiteral("2")));
    EXPECT_EQ(bridge.productIdFromImageUrl(QStringLiteral("https://h/api/product/9/image")), QStringLiteral("9"));
}

}  // namespace
}  // namespace vyk
