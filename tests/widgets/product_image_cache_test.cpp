// Product pictures: inline decoding once per text, the bounded caches, and
// server addresses answered by a real local web service.
#include <gtest/gtest.h>

#include <QBuffer>
#include <array>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "application/images/product_image_store_bridge.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "application/sale/quick/quick_catalogue.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "cart/cart_test_support.h"
#include "data/images/product_image_file_store.h"
#include "data/images/product_image_store.h"
#include "kit_test_support.h"
#include "support/fake_web_service.h"
#include "ui/screens/pos/quick_product_grid.h"
#include "ui/screens/restaurant/dish_grid.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/product_tile.h"
#include "ui/widgets/tile_grid_view.h"

namespace vyk {
namespace {

using test::FakeReply;
using test::FakeWebService;

// A picture of one colour encoded in memory. PNG loses nothing, so a pixel drawn from it can be
// compared with the exact colour.
QByteArray pngBytes(QColor colour, QSize size = QSize(8, 8)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The cache under test is a single instance for the whole process, so each test starts and ends
// with a reset; otherwise pictures, counters and remembered failures would leak into the next one.
class ProductImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads the member at every call, so a test moves the cache's time by adding to
        // `clock` and need not wait.
        cache().reset([this] { return clock; });
    }
    void TearDown() override {
        // The cache outlives this fixture, while the clock lambda from SetUp refers to it, so the
        // cache is reset once more. The open store is cleared because tests open stores that live
        // in their own body.
        cache().reset();
        ProductImageStore::setOpen(nullptr);
    }
    static ProductImageCache& cache() { return ProductImageCache::instance(); }

    // Asks for the address and waits until its load settles.
    void load(const QString& url) {
        // Connected before the address is asked for, so that a quick answer cannot be missed.
        int settled = 0;
        auto connection = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
            if (u == url) ++settled;
        });
        // The first ask has to come back empty, since the answer arrives later through the signal.
        // Calling this for an address whose picture is already in memory therefore fails the test.
        EXPECT_TRUE(cache().addressPixmap(url, QSize(32, 32)).isNull());
        EXPECT_TRUE(test::waitUntil([&] { return settled > 0; })) << url.toStdString();
        // The lambda holds a reference to the local counter and must not stay connected after this
        // returns.
        QObject::disconnect(connection);
    }

    // In milliseconds, and standing still unless a test moves it.
    qint64 clock = 1'000'000;
    FakeWebService web;
};

TEST_F(ProductImageCacheTest, InlineTextsDecodeOnceIncludingFailures) {
    const QString base64 = QString::fromLatin1(pngBytes(Qt::red).toBase64());
    const QString withPrefix = QStringLiteral("data:image/png;base64,") + base64;
    EXPECT_EQ(cache().decode(withPrefix), cache().decode(base64)) << "the prefix is dropped";
    EXPECT_FALSE(cache().inlinePixmap(withPrefix, QSize(16, 16)).isNull());
    EXPECT_FALSE(cache().decode(QStringLiteral("not*base64!")).has_value());
    // Taken after the first failure, so the second attempt on the same text must leave it
    // unchanged.
    const int decodes = cache().decodeCount();
    EXPECT_FALSE(cache().decode(QStringLiteral("not*base64!")).has_value());
    EXPECT_EQ(cache().decodeCount(), decodes) << "the failure is cached";
}

TEST_F(ProductImageCacheTest, SecondDrawOfAGridDecodesNothing) {
    std::vector<QString> images;
    // Hues run from 0 to 348 in steps of 12, which makes 30 different pictures and so 30 different
    // texts.
    for (int i = 0; i < 30; ++i)
        images.push_back(QString::fromLatin1(pngBytes(QColor::fromHsv(i * 12, 200, 200)).toBase64()));
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    auto draw = [&] {
        QPainter painter(&canvas);
        // Forty tiles fill the canvas, 8 across at 75 and 5 down at 80. The last ten have no
        // picture text, which is why 30 decodes are expected and not 40.
        for (int i = 0; i < 40; ++i)
            paintProductTile(painter, QRectF((i % 8) * 75, (i / 8) * 80, 70, 75),
                             i < 30 ? images[std::size_t(i)] : QString(), QStringLiteral("1.000"), 1.0);
    };
    draw();
    const int decodes = cache().decodeCount();
    // Texts and pixels are counted apart, and the second draw must add to neither.
    const int pixels = cache().pixelDecodeCount();
    EXPECT_EQ(decodes, 30);
    draw();
    EXPECT_EQ(cache().decodeCount(), decodes);
    EXPECT_EQ(cache().pixelDecodeCount(), pixels);
}

TEST_F(ProductImageCacheTest, The301stTextEmptiesTheCacheOnce) {
    // The texts are the numbers 0 to 299 in base64: no pictures, but 300 distinct entries, which
    // is all the cache has to count.
    for (int i = 0; i < 300; ++i) cache().decode(QString::fromLatin1(QByteArray::number(i).toBase64()));
    EXPECT_EQ(cache().decodeCacheSize(), 300);
    // This is "301" in base64, a text the loop did not use, so it needs an entry of its own.
    cache().decode(QStringLiteral("MzAx"));
    // The full cache is dropped as a whole and then holds the new text alone: 300 entries become
    // 1, not 300 with the oldest replaced.
    EXPECT_EQ(cache().decodeCacheSize(), 1);
}

// Tells two kinds of failure apart. 403 and 404 settle that there is no picture; 408, 429 and 500
// may pass, so they merely hold back the next request for a while.
TEST_F(ProductImageCacheTest, DefinitiveAnswersAreRememberedOthersWait30Seconds) {
    const struct {
        const char* path;
        int status;
        bool definitive;
    } cases[] = {{"/img/404.png", 404, true},
                 {"/img/500.png", 500, false},
                 {"/img/408.png", 408, false},
                 {"/img/429.png", 429, false},
                 {"/img/403.png", 403, true}};
    for (const auto& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        web.route("GET", path, FakeReply::text("no", c.status));
        load(web.url(path));
        EXPECT_EQ(cache().knownWithoutImage(web.url(path)), c.definitive) << c.path;
        // Right after the answer both kinds are skipped: one because the answer is final, the
        // other because its pause has just begun.
        EXPECT_TRUE(cache().skipNetwork(web.url(path))) << c.path;
    }
    // 30 s later only the passing failures are asked again.
    clock += ProductImageCache::kRetryPauseMs;
    // The clock has moved by exactly the pause, so this also fixes the boundary: at that very
    // moment the pause is already over.
    for (const auto& c : cases)
        EXPECT_EQ(cache().skipNetwork(web.url(QString::fromLatin1(c.path))), c.definitive) << c.path;
    // Compared as a difference, so that the check asks for one further request whatever was sent
    // earlier.
    const int before = web.count("GET", QStringLiteral("/img/500.png"));
    web.route("GET", QStringLiteral("/img/500.png"), FakeReply::text(pngBytes(Qt::blue), 200, "image/png"));
    load(web.url(QStringLiteral("/img/500.png")));
    EXPECT_EQ(web.count("GET", QStringLiteral("/img/500.png")), before + 1);
    EXPECT_FALSE(cache().addressPixmap(web.url(QStringLiteral("/img/500.png")), QSize(32, 32)).isNull());
    // The one request counted below is the one from the loop; asking again must not add a second.
    cache().addressPixmap(web.url(QStringLiteral("/img/404.png")), QSize(32, 32));
    EXPECT_EQ(web.count("GET", QStringLiteral("/img/404.png")), 1) << "never requested again";
}

TEST_F(ProductImageCacheTest, AForgottenAddressIsLoadedAgainWithItsNewPicture) {
    const QString path = QStringLiteral("/img/p1.png");
    web.route("GET", path, FakeReply::text(pngBytes(Qt::red), 200, "image/png"));
    load(web.url(path));
    EXPECT_EQ(cache().addressPixmap(web.url(path), QSize(8, 8)).toImage().pixelColor(4, 4), QColor(Qt::red));
    // The server now holds another picture under the same address.
    web.route("GET", path, FakeReply::text(pngBytes(Qt::green), 200, "image/png"));
    // Counts the signal that forgetting sends by itself. It is checked without running the event
    // loop, so the signal has to be emitted inside forget().
    int redraws = 0;
    auto connection = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
        if (u == web.url(path)) ++redraws;
    });
    cache().forget(web.url(path));
    EXPECT_EQ(redraws, 1) << "tiles showing it redraw at once";
    QObject::disconnect(connection);
    // The helper insists that the first ask returns nothing, so passing it shows that the old red
    // pixmap is really gone.
    load(web.url(path));
    // One request for the red picture and one for the green: forgetting leads to exactly one new
    // download.
    EXPECT_EQ(web.count("GET", path), 2);
    EXPECT_EQ(cache().addressPixmap(web.url(path), QSize(8, 8)).toImage().pixelColor(4, 4), QColor(Qt::green));

    // A remembered "no picture" is forgotten too.
    web.route("GET", QStringLiteral("/img/none.png"), FakeReply::text("no", 404));
    load(web.url(QStringLiteral("/img/none.png")));
    ASSERT_TRUE(cache().knownWithoutImage(web.url(QStringLiteral("/img/none.png"))));
    cache().forget(web.url(QStringLiteral("/img/none.png")));
    // Neither the final "no picture" nor a retry pause may survive, so the address is free to be
    // asked for at once.
    EXPECT_FALSE(cache().skipNetwork(web.url(QStringLiteral("/img/none.png"))));
}

TEST_F(ProductImageCacheTest, DownloadsAreCappedAndOnlyWebAddressesAreFetched) {
    web.route("GET", QStringLiteral("/img/huge.png"),
              FakeReply::text(QByteArray(ProductImageCache::kMaxDownloadBytes + 1024, 'x'), 200, "image/png"));
    load(web.url(QStringLiteral("/img/huge.png")));
    // A body over the size limit counts as a final answer, just like the empty body below,
    // although the status is 200 in both cases.
    EXPECT_TRUE(cache().knownWithoutImage(web.url(QStringLiteral("/img/huge.png"))));
    web.route("GET", QStringLiteral("/img/empty.png"), FakeReply::text(QByteArray(), 200, "image/png"));
    load(web.url(QStringLiteral("/img/empty.png")));
    EXPECT_TRUE(cache().knownWithoutImage(web.url(QStringLiteral("/img/empty.png"))));

    // Taken after the two downloads, so that a request made for either of the next two addresses
    // would show: one is a local file, the other has no host.
    const int requests = cache().networkRequestCount();
    EXPECT_TRUE(cache().picture(QStringLiteral("file:///etc/passwd"), QSize(8, 8)).isNull());
    cache().addressPixmap(QStringLiteral("http://"), QSize(8, 8));
    EXPECT_EQ(cache().networkRequestCount(), requests);
    EXPECT_FALSE(web.requestsTo("GET", QStringLiteral("/img/huge.png")).first().hasHeader("Authorization"));
}

// A store whose answers a test sets by hand. Changing the maps alone announces nothing: the test
// also raises `counter` and emits changed(), as the real store's users would see it.
class FakeStore : public ProductImageStore {
public:
    std::optional<QString> fileFor(const QString& id) const override {
        return files.contains(id) ? std::optional(files.value(id)) : std::nullopt;
    }
    bool knownWithoutImage(const QString& id) const override { return without.contains(id); }
    // The id is the last part of the path up to its first dot: "/img/p1.png" gives "p1.png" and
    // then "p1". An address without a slash has no id.
    std::optional<QString> productIdFromImageUrl(const QString& url) const override {
        const auto at = url.lastIndexOf(QLatin1Char('/'));
        return at < 0 ? std::nullopt : std::optional(url.mid(at + 1).section(QLatin1Char('.'), 0, 0));
    }
    int changeCounter() const override { return counter; }
    // An id without an entry has stamp 0.
    int fileStamp(const QString& id) const override { return stamps.value(id); }
    QHash<QString, QString> files;
    QHash<QString, int> stamps;
    QSet<QString> without;
    int counter = 0;
};

// The store's file of a product: a green square.
QString greenFile(const QTemporaryDir& dir, const QString& name) {
    // The file lies in the test's temporary folder, so the path is good for as long as `dir`
    // lives.
    const QString file = dir.filePath(name + QStringLiteral(".png"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(pngBytes(Qt::green, QSize(40, 40)));
    return file;
}

// A grid of the sale screens over three products g1, g2, g3 whose pictures
// are web addresses, with the point of each tile where its picture shows.
struct PictureGrid {
    // Shown in the failure trace; its first five letters also become the prefix of the product ids
    // in the redraw test.
    const char* name;
    // Builds a grid with one tile per address. The caller owns the grid, and the grid owns its
    // model.
    std::function<KitTileGrid*(const QStringList& addresses)> make;
    // Has to point inside the picture, away from the texts of the tile, because tests compare the
    // colour found there.
    std::function<QPoint(QRect tile)> pictureAt;
};

// Lets one test body run over both kinds of sale screen. The order matters: the small-picture test
// takes the dishes by index 1.
std::vector<PictureGrid> pictureGrids() {
    return {
        {"quick sale catalogue",
         [](const QStringList& addresses) -> KitTileGrid* {
             std::vector<Product> products;
             for (int i = 0; i < addresses.size(); ++i) {
                 products.push_back(test::cartProduct(i + 1));
                 products.back().imageData = addresses[i];
             }
             ProductSearchIndex index{std::move(products)};
             QuickCatalogue catalogue;
             catalogue.setInputs(index, std::make_shared<std::vector<ProductCategory>>(), QStringLiteral("Other"));
             auto* model = new QuickCatalogueModel;
             model->setRows(index, catalogue.listRows(QString()));
             TileGridView* grid = newQuickProductGrid(model, 1.0, 45);
             // The model had to exist before the grid that shows it, so it gets its parent
             // afterwards and is deleted along with the grid.
             model->setParent(grid);
             return grid;
         },
         [](QRect tile) { return QPoint(tile.center().x(), tile.top() + 40); }},
        {"restaurant dishes",
         [](const QStringList& addresses) -> KitTileGrid* {
             std::vector<DishTileView> dishes;
             for (int i = 0; i < addresses.size(); ++i)
                 dishes.push_back(DishTileView{.id = QStringLiteral("d%1").arg(i),
                                               .name = QStringLiteral("Phở %1").arg(i),
                                               .priceText = QStringLiteral("45.000"),
                                               .imageData = addresses[i]});
             auto* model = new DishTilesModel;
             model->setDishes(std::move(dishes), int(addresses.size()));
             DelegateTileGrid* grid = newDishGrid(model, false);
             // Same ownership as above: deleting the grid is enough to release the model.
             model->setParent(grid);
             return grid;
         },
         [](QRect tile) { return QPoint(tile.center().x(), tile.top() + 33); }},
    };
}

// Follows a tile from the server's refusal to the store's file, first on a single tile and then on
// both grids. For the grids it also records which areas are painted, so a change that redraws more
// than its own tile fails.
TEST_F(ProductImageCacheTest, StoreFileWinsAndTilesRedrawWhenItArrives) {
    FakeStore store;
    ProductImageStore::setOpen(&store);
    store.without.insert(QStringLiteral("p9"));
    // The store alone settles this one: it knows the product has no picture, and nothing was ever
    // requested.
    EXPECT_TRUE(cache().skipNetwork(web.url(QStringLiteral("/img/p9.png"))));

    const QString url = web.url(QStringLiteral("/img/p1.png"));
    web.route("GET", QStringLiteral("/img/p1.png"), FakeReply::text("gone", 404));
    // Made before the address is loaded, so it has to learn of both the refusal and the later file
    // through signals.
    ProductTileImage tile(url, QStringLiteral("25.000"));
    tile.resize(120, 120);
    load(url);
    // No picture yet: the point is either transparent or some colour other than the green to come.
    EXPECT_TRUE(tile.grab().toImage().pixelColor(60, 40).alpha() == 0 ||
                tile.grab().toImage().pixelColor(60, 40) != QColor(Qt::green));

    QTemporaryDir dir;
    store.files.insert(QStringLiteral("p1"), greenFile(dir, QStringLiteral("p1")));
    // A change of the store takes three steps here: the file, the counter, then the signal. The
    // signal goes last so that whoever reacts to it finds the new state.
    ++store.counter;
    emit store.changed();
    // The file is decoded off the paint; the tile shows it once it is in.
    EXPECT_TRUE(test::waitUntil([&] { return tile.grab().toImage().pixelColor(60, 40) == QColor(Qt::green); }))
        << "the store's file is shown";

    // The grids the sale screens show: the tile whose picture lands repaints,
    // and only that one; the screen rebuilds nothing.
    const QByteArray green = pngBytes(Qt::green, QSize(40, 40));
    for (const PictureGrid& kind : pictureGrids()) {
        SCOPED_TRACE(kind.name);
        // Each grid starts with an empty cache, so nothing decoded or remembered for the previous
        // one can answer for it.
        cache().reset([this] { return clock; });
        store.files.clear();
        // Gives "quick" and "resta", hence ids such as "quickg1". The two rounds thus share
        // neither addresses nor entries in the store.
        const QString prefix = QString::fromLatin1(kind.name).left(5).trimmed();
        QStringList addresses;
        for (const char* id : {"g1", "g2", "g3"}) {
            const QString path = QStringLiteral("/img/%1%2.png").arg(prefix, QString::fromLatin1(id));
            addresses << web.url(path);
            store.without.insert(prefix + QString::fromLatin1(id));
        }
        // g3 is downloaded; g1 and g2 the server has none of (until the store gains g2's).
        store.without.remove(prefix + QStringLiteral("g3"));
        web.route("GET", QStringLiteral("/img/%1g3.png").arg(prefix), FakeReply::text(green, 200, "image/png"));
        std::unique_ptr<KitTileGrid> grid(kind.make(addresses));
        grid->resize(600, 400);
        // Collects the areas of the viewport that get painted; tests empty it just before the step
        // they want to observe.
        test::PaintedRegion painted(grid->viewport());
        int settled = 0;
        auto connection = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
            if (u != addresses[2]) return;
            ++settled;
            // Forgets everything painted up to the moment g3 settles, the first full paint
            // included, so that what remains was caused by its arrival.
            painted.region = QRegion();
        });
        grid->show();
        ASSERT_TRUE(test::waitUntil([&] { return settled > 0; }));
        // The signal merely schedules a repaint; the event loop has to run for it to reach the
        // region.
        test::pump(5);
        // Left connected, the lambda could empty the region in the middle of a later step.
        QObject::disconnect(connection);
        const auto tile = [&](int i) { return grid->tileRect(i); };
        EXPECT_TRUE(painted.region.contains(kind.pictureAt(tile(2)))) << "the downloaded tile repaints";
        EXPECT_FALSE(painted.region.intersects(tile(0)));
        EXPECT_FALSE(painted.region.intersects(tile(1)));
        EXPECT_EQ(grid->viewport()->grab().toImage().pixelColor(kind.pictureAt(tile(2))), QColor(Qt::green));
        // The second tile still has no picture, so the green found on the third cannot come from
        // something that all tiles share.
        EXPECT_NE(grid->viewport()->grab().toImage().pixelColor(kind.pictureAt(tile(1))), QColor(Qt::green));

        // The store gains g2's file.
        painted.region = QRegion();
        // Both entries have to change together: the product leaves the set without pictures and
        // gains a file.
        store.without.remove(prefix + QStringLiteral("g2"));
        store.files.insert(prefix + QStringLiteral("g2"), greenFile(dir, prefix + QStringLiteral("g2")));
        // Its file is decoded off the paint; the tile repaints when it is in.
        int g2Settled = 0;
        // Connected before the store announces the change, so the end of the decoding cannot slip
        // by.
        auto g2 = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
            if (u == addresses[1]) ++g2Settled;
        });
        ++store.counter;
        emit store.changed();
        EXPECT_TRUE(test::waitUntil([&] { return g2Settled > 0; }));
        QObject::disconnect(g2);
        test::pump(5);
        EXPECT_TRUE(painted.region.contains(kind.pictureAt(tile(1)))) << "the tile whose file arrived repaints";
        // The neighbours have nothing new to show: g1 is still without a picture and g3 keeps its
        // download.
        EXPECT_FALSE(painted.region.intersects(tile(0)));
        EXPECT_FALSE(painted.region.intersects(tile(2)));
        EXPECT_EQ(grid->viewport()->grab().toImage().pixelColor(kind.pictureAt(tile(1))), QColor(Qt::green));

        // Another change of the store that none of them shows repaints nothing.
        painted.region = QRegion();
        store.files.insert(QStringLiteral("elsewhere"), greenFile(dir, QStringLiteral("elsewhere")));
        ++store.counter;
        emit store.changed();
        test::pump(5);
        EXPECT_TRUE(painted.region.isEmpty());

        // The account's store closes, and opens again: only the tile showing
        // one of its files follows.
        const std::array<ProductImageStore*, 2> closedThenOpen{nullptr, &store};
        for (ProductImageStore* open : closedThenOpen) {
            painted.region = QRegion();
            ProductImageStore::setOpen(open);
            test::pump(5);
            EXPECT_TRUE(painted.region.contains(kind.pictureAt(tile(1)))) << (open ? "opened" : "closed");
            // g1 shows no picture and g3 shows one from the server, so neither depends on the
            // store being open.
            EXPECT_FALSE(painted.region.intersects(tile(0)));
            EXPECT_FALSE(painted.region.intersects(tile(2)));
        }
    }
}

TEST_F(ProductImageCacheTest, AStoreFileIsDecodedOffThePaintAndTheAddressSettlesWhenItIsIn) {
    FakeStore store;
    ProductImageStore::setOpen(&store);
    QTemporaryDir dir;
    store.files.insert(QStringLiteral("p7"), greenFile(dir, QStringLiteral("p7")));
    const QString url = web.url(QStringLiteral("/img/p7.png"));
    int settled = 0;
    auto connection = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
        if (u == url) ++settled;
    });
    // The file is there from the start, yet the first ask returns nothing: decoding inside a paint
    // would hold up the screen.
    EXPECT_TRUE(cache().addressPixmap(url, QSize(20, 20)).isNull()) << "the paint that asks does not decode";
    // Asked again while the first decode may still be under way; this must join it rather than
    // start another.
    EXPECT_TRUE(cache().addressPixmap(url, QSize(20, 20)).isNull());
    ASSERT_TRUE(test::waitUntil([&] { return settled > 0; }));
    QObject::disconnect(connection);
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(cache().pixelDecodeCount(), 1) << "asked twice, decoded once";
    // Now the picture comes from memory at the size asked for, 20 x 20 from a file of 40 x 40.
    const QPixmap shown = cache().addressPixmap(url, QSize(20, 20));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(20, 20));
    EXPECT_EQ(shown.toImage().pixelColor(10, 10), QColor(Qt::green));
    EXPECT_TRUE(web.requests().empty()) << "the store's file, not the network";
}

// Uses the real file store and its bridge, so the change signals and stamps come from the code
// itself. It guards against a store change that drops every picture and leaves tiles blank until
// they are read again.
TEST_F(ProductImageCacheTest, APictureStaysShownUntilItsOwnFileChanges) {
    // The account's real picture store, as the prefetcher fills it.
    QTemporaryDir dir;
    const std::shared_ptr<ProductImageFileStore> files = ProductImageFileStore::open(dir.filePath("acc"));
    ProductImageStoreBridge bridge(files);
    ProductImageStore::setOpen(&bridge);
    files->put(QStringLiteral("11"), QStringLiteral("v1"), pngBytes(Qt::green, QSize(40, 40)));
    const QString a = web.url(QStringLiteral("/product/11/image"));
    const QString b = web.url(QStringLiteral("/product/12/image"));
    for (const PictureGrid& kind : pictureGrids()) {
        SCOPED_TRACE(kind.name);
        cache().reset([this] { return clock; });
        // Puts the store back to its starting state, because the previous grid left product 11 at
        // a yellow v2 and product 12 with a picture.
        files->put(QStringLiteral("11"), QStringLiteral("v1"), pngBytes(Qt::green, QSize(40, 40)));
        files->remove(QStringLiteral("12"));
        std::unique_ptr<KitTileGrid> grid(kind.make({a, b}));
        grid->resize(600, 400);
        grid->show();
        // Each call grabs the viewport and so paints it, which is also what makes the tiles ask
        // the cache for their pictures.
        const auto shownAt = [&](int tile) {
            return grid->viewport()->grab().toImage().pixelColor(kind.pictureAt(grid->tileRect(tile)));
        };
        ASSERT_TRUE(test::waitUntil([&] { return shownAt(0) == QColor(Qt::green); }));
        // Taken once A is on screen, so from here on the count shows what B's arrival costs.
        const int decodes = cache().pixelDecodeCount();

        // B's picture lands: A's stays on screen, from memory.
        files->put(QStringLiteral("12"), QStringLiteral("v1"), pngBytes(Qt::blue, QSize(40, 40)));
        EXPECT_EQ(shownAt(0), QColor(Qt::green)) << "no empty frame while B's file is read";
        // Read before B's picture is waited for and once more after it is shown: the total may
        // grow by one, so neither file is decoded twice.
        EXPECT_EQ(cache().pixelDecodeCount(), decodes + 1) << "B's file alone is decoded";
        EXPECT_TRUE(test::waitUntil([&] { return shownAt(1) == QColor(Qt::blue); }));
        EXPECT_EQ(shownAt(0), QColor(Qt::green));
        EXPECT_EQ(cache().pixelDecodeCount(), decodes + 1);

        // A's own file changes: a new version, then that version stored again.
        files->put(QStringLiteral("11"), QStringLiteral("v2"), pngBytes(Qt::red, QSize(40, 40)));
        EXPECT_TRUE(test::waitUntil([&] { return shownAt(0) == QColor(Qt::red); })) << "a new version";
        files->put(QStringLiteral("11"), QStringLiteral("v2"), pngBytes(Qt::yellow, QSize(40, 40)));
        // The version is still v2 and only the bytes differ, so the cache must not take an equal
        // version name as proof of an equal picture.
        EXPECT_TRUE(test::waitUntil([&] { return shownAt(0) == QColor(Qt::yellow); })) << "the same name again";
        EXPECT_EQ(shownAt(1), QColor(Qt::blue));
    }
}

TEST_F(ProductImageCacheTest, ASmallPictureCoversItsPlaceAndADishTileBand) {
    const QString small = QString::fromLatin1(pngBytes(Qt::red, QSize(8, 8)).toBase64());
    // The third argument asks for covering. The sides need factors of 100 / 8 = 12.5 and 64 / 8 =
    // 8; the larger one wins, so the height overshoots to 100.
    const QPixmap covering = cache().inlinePixmap(small, QSize(100, 64), true);
    EXPECT_EQ(covering.size(), QSize(100, 100)) << "a square covers 100 x 64 at 100 x 100";
    EXPECT_EQ(cache().inlinePixmap(small, QSize(100, 64), false).size(), QSize(8, 8)) << "fitting does not enlarge";

    // On a dish tile the small picture fills the band from edge to edge.
    const PictureGrid dishes = pictureGrids()[1];
    // The picture is passed as inline text instead of an address: the tiles accept either, and
    // this way no server or store is involved.
    std::unique_ptr<KitTileGrid> grid(dishes.make({small}));
    grid->resize(600, 400);
    grid->show();
    test::pump(5);
    const QRect tile = grid->tileRect(0);
    const QImage drawn = grid->viewport()->grab().toImage();
    // Two of the points lie 8 pixels from the left and right edges. A picture left at 8 x 8 in the
    // middle of the band would miss both.
    for (const QPoint at :
         {QPoint(tile.left() + 8, tile.top() + 20), QPoint(tile.right() - 8, tile.top() + 20), dishes.pictureAt(tile)})
        EXPECT_EQ(drawn.pixelColor(at), QColor(Qt::red)) << at.x() << "," << at.y();
}

TEST_F(ProductImageCacheTest, PhotoWithoutImageShowsItsFallback) {
    auto* fallback = new QWidget;
    ProductPhoto photo(QString(), fallback);
    photo.resize(100, 100);
    // isHidden asks about the widget's own state. The photos are never shown, so isVisible would
    // be false in both cases and tell nothing.
    EXPECT_FALSE(fallback->isHidden());
    const QString base64 = QString::fromLatin1(pngBytes(Qt::red).toBase64());
    auto* other = new QWidget;
    ProductPhoto withPicture(base64, other);
    withPicture.resize(100, 100);
    EXPECT_TRUE(other->isHidden());
}

}  // namespace
}  // namespace vyk
