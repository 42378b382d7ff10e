// Product pictures: inline decoding once per text, the bounded caches, and
// server addresses answered by a real local web service.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "data/images/product_image_store.h"
#include "kit_test_support.h"
#include "support/fake_web_service.h"
#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/product_tile.h"

namespace vyk {
namespace {

using test::FakeReply;
using test::FakeWebService;

QByteArray pngBytes(QColor colour, QSize size = QSize(8, 8)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ProductImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache().reset([this] { return clock; });
    }
    void TearDown() override {
        cache().reset();
        ProductImageStore::setOpen(nullptr);
    }
    static ProductImageCache& cache() { return ProductImageCache::instance(); }

    // Asks for the address and waits until its load settles.
    void load(const QString& url) {
        int settled = 0;
        auto connection = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
            if (u == url) ++settled;
        });
        EXPECT_TRUE(cache().addressPixmap(url, QSize(32, 32)).isNull());
        EXPECT_TRUE(test::waitUntil([&] { return settled > 0; })) << url.toStdString();
        QObject::disconnect(connection);
    }

    qint64 clock = 1'000'000;
    FakeWebService web;
};

TEST_F(ProductImageCacheTest, InlineTextsDecodeOnceIncludingFailures) {
    const QString base64 = QString::fromLatin1(pngBytes(Qt::red).toBase64());
    const QString withPrefix = QStringLiteral("data:image/png;base64,") + base64;
    EXPECT_EQ(cache().decode(withPrefix), cache().decode(base64)) << "the prefix is dropped";
    EXPECT_FALSE(cache().inlinePixmap(withPrefix, QSize(16, 16)).isNull());
    EXPECT_FALSE(cache().decode(QStringLiteral("not*base64!")).has_value());
    const int decodes = cache().decodeCount();
    EXPECT_FALSE(cache().decode(QStringLiteral("not*base64!")).has_value());
    EXPECT_EQ(cache().decodeCount(), decodes) << "the failure is cached";
}

TEST_F(ProductImageCacheTest, SecondDrawOfAGridDecodesNothing) {
    std::vector<QString> images;
    for (int i = 0; i < 30; ++i)
        images.push_back(QString::fromLatin1(pngBytes(QColor::fromHsv(i * 12, 200, 200)).toBase64()));
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    auto draw = [&] {
        QPainter painter(&canvas);
        for (int i = 0; i < 40; ++i)
            paintProductTile(painter, QRectF((i % 8) * 75, (i / 8) * 80, 70, 75),
                             i < 30 ? images[std::size_t(i)] : QString(), QStringLiteral("1.000"), 1.0);
    };
    draw();
    const int decodes = cache().decodeCount();
    const int pixels = cache().pixelDecodeCount();
    EXPECT_EQ(decodes, 30);
    draw();
    EXPECT_EQ(cache().decodeCount(), decodes);
    EXPECT_EQ(cache().pixelDecodeCount(), pixels);
}

TEST_F(ProductImageCacheTest, The301stTextEmptiesTheCacheOnce) {
    for (int i = 0; i < 300; ++i) cache().decode(QString::fromLatin1(QByteArray::number(i).toBase64()));
    EXPECT_EQ(cache().decodeCacheSize(), 300);
    cache().decode(QStringLiteral("MzAx"));
    EXPECT_EQ(cache().decodeCacheSize(), 1);
}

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
        EXPECT_TRUE(cache().skipNetwork(web.url(path))) << c.path;
    }
    // 30 s later only the passing failures are asked again.
    clock += ProductImageCache::kRetryPauseMs;
    for (const auto& c : cases)
        EXPECT_EQ(cache().skipNetwork(web.url(QString::fromLatin1(c.path))), c.definitive) << c.path;
    const int before = web.count("GET", QStringLiteral("/img/500.png"));
    web.route("GET", QStringLiteral("/img/500.png"), FakeReply::text(pngBytes(Qt::blue), 200, "image/png"));
    load(web.url(QStringLiteral("/img/500.png")));
    EXPECT_EQ(web.count("GET", QStringLiteral("/img/500.png")), before + 1);
    EXPECT_FALSE(cache().addressPixmap(web.url(QStringLiteral("/img/500.png")), QSize(32, 32)).isNull());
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
    int redraws = 0;
    auto connection = QObject::connect(&cache(), &ProductImageCache::addressSettled, [&](const QString& u) {
        if (u == web.url(path)) ++redraws;
    });
    cache().forget(web.url(path));
    EXPECT_EQ(redraws, 1) << "tiles showing it redraw at once";
    QObject::disconnect(connection);
    load(web.url(path));
    EXPECT_EQ(web.count("GET", path), 2);
    EXPECT_EQ(cache().addressPixmap(web.url(path), QSize(8, 8)).toImage().pixelColor(4, 4), QColor(Qt::green));

    // A remembered "no picture" is forgotten too.
    web.route("GET", QStringLiteral("/img/none.png"), FakeReply::text("no", 404));
    load(web.url(QStringLiteral("/img/none.png")));
    ASSERT_TRUE(cache().knownWithoutImage(web.url(QStringLiteral("/img/none.png"))));
    cache().forget(web.url(QStringLiteral("/img/none.png")));
    EXPECT_FALSE(cache().skipNetwork(web.url(QStringLiteral("/img/none.png"))));
}

TEST_F(ProductImageCacheTest, DownloadsAreCappedAndOnlyWebAddressesAreFetched) {
    web.route("GET", QStringLiteral("/img/huge.png"),
              FakeReply::text(QByteArray(ProductImageCache::kMaxDownloadBytes + 1024, 'x'), 200, "image/png"));
    load(web.url(QStringLiteral("/img/huge.png")));
    EXPECT_TRUE(cache().knownWithoutImage(web.url(QStringLiteral("/img/huge.png"))));
    web.route("GET", QStringLiteral("/img/empty.png"), FakeReply::text(QByteArray(), 200, "image/png"));
    load(web.url(QStringLiteral("/img/empty.png")));
    EXPECT_TRUE(cache().knownWithoutImage(web.url(QStringLiteral("/img/empty.png"))));

    const int requests = cache().networkRequestCount();
    EXPECT_TRUE(cache().picture(QStringLiteral("file:///etc/passwd"), QSize(8, 8)).isNull());
    cache().addressPixmap(QStringLiteral("http://"), QSize(8, 8));
    EXPECT_EQ(cache().networkRequestCount(), requests);
    EXPECT_FALSE(web.requestsTo("GET", QStringLiteral("/img/huge.png")).first().hasHeader("Authorization"));
}

class FakeStore : public ProductImageStore {
public:
    std::optional<QString> fileFor(const QString& id) const override {
        return files.contains(id) ? std::optional(files.value(id)) : std::nullopt;
    }
    bool knownWithoutImage(const QString& id) const override { return without.contains(id); }
    std::optional<QString> productIdFromImageUrl(const QString& url) const override {
        const auto at = url.lastIndexOf(QLatin1Char('/'));
        return at < 0 ? std::nullopt : std::optional(url.mid(at + 1).section(QLatin1Char('.'), 0, 0));
    }
    int changeCounter() const override { return counter; }
    QHash<QString, QString> files;
    QSet<QString> without;
    int counter = 0;
};

TEST_F(ProductImageCacheTest, StoreFileWinsAndTilesRedrawWhenItArrives) {
    FakeStore store;
    ProductImageStore::setOpen(&store);
    store.without.insert(QStringLiteral("p9"));
    EXPECT_TRUE(cache().skipNetwork(web.url(QStringLiteral("/img/p9.png"))));

    const QString url = web.url(QStringLiteral("/img/p1.png"));
    web.route("GET", QStringLiteral("/img/p1.png"), FakeReply::text("gone", 404));
    ProductTileImage tile(url, QStringLiteral("25.000"));
    tile.resize(120, 120);
    load(url);
    EXPECT_TRUE(tile.grab().toImage().pixelColor(60, 40).alpha() == 0 ||
                tile.grab().toImage().pixelColor(60, 40) != QColor(Qt::green));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p1.png"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pngBytes(Qt::green, QSize(40, 40)));
    out.close();
    store.files.insert(QStringLiteral("p1"), file);
    ++store.counter;
    emit store.changed();
    EXPECT_EQ(tile.grab().toImage().pixelColor(60, 40), QColor(Qt::green)) << "the store's file is shown";
}

TEST_F(ProductImageCacheTest, PhotoWithoutImageShowsItsFallback) {
    auto* fallback = new QWidget;
    ProductPhoto photo(QString(), fallback);
    photo.resize(100, 100);
    EXPECT_FALSE(fallback->isHidden());
    const QString base64 = QString::fromLatin1(pngBytes(Qt::red).toBase64());
    auto* other = new QWidget;
    ProductPhoto withPicture(base64, other);
    withPicture.resize(100, 100);
    EXPECT_TRUE(other->isHidden());
}

}  // namespace
}  // namespace vyk
