#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/images/product_image_file_store.h"

namespace vyk {
namespace {

class ProductImageFileStoreTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ProductImageFileStoreTest, IndexReadingCases) {
    auto empty = ProductImageFileStore::open(dir.path());
    EXPECT_TRUE(empty->productIds().isEmpty());
    EXPECT_FALSE(empty->knownWithoutImage(QStringLiteral("1")));

    const QString good = ProductImageFileStore::fileNameFor(QStringLiteral("1"), QStringLiteral("v1"));
    write(QStringLiteral("index.json"), QStringLiteral(R"({"items":{"1":{"v":"v1","f":"%1","b":10},
        "2":{"v":"v","f":7,"b":1},"3":"x","4":{"v":"v","f":"../x.jpg"},"5":{"v":"v","f":"/etc/passwd"},
        "6":{"v":"v","f":"a/b.jpg"},"7":{"v":"v","f":"1_0123456789ab.jpg"},"8":{"v":"v","f":"8_0123456789ab.jpg","b":2.9}},
        "known":[]})")
                                            .arg(good)
                                            .toUtf8());
    auto store = ProductImageFileStore::open(dir.path());
    EXPECT_EQ(store->productIds(), (QStringList{QStringLiteral("1"), QStringLiteral("8")}));
    EXPECT_EQ(store->totalBytes(), 12);
    EXPECT_EQ(store->fileFor(QStringLiteral("1")), path(good));
    EXPECT_TRUE(store->knownWithoutImage(QStringLiteral("99")));
    EXPECT_FALSE(store->knownWithoutImage(QStringLiteral("1")));

    // A "b" that is text spoils the whole index.
    write(QStringLiteral("index.json"), R"({"items":{"1":{"v":"v1","f":"1_0123456789ab.jpg","b":"12"}},"known":[]})");
    auto spoiled = ProductImageFileStore::open(dir.path());
    EXPECT_TRUE(spoiled->productIds().isEmpty());
    EXPECT_FALSE(spoiled->knownWithoutImage(QStringLiteral("1")));
}

TEST_F(ProductImageFileStoreTest, IndexShapesReadAsTheWholeDocumentWould) {
    const QString one = QStringLiteral("1_0123456789ab.jpg");
    const QString two = QStringLiteral("2_0123456789ab.jpg");
    struct Case {
        const char* name;
        QString text;
        QStringList ids;
        QStringList versions;
        bool knowsOthers;
    };
    const Case cases[] = {
        {"a repeated id: the last one counts, even when unusable",
         QStringLiteral(R"({"items":{"2":{"v":"a","f":"%2"},"1":{"v":"a","f":"%1"},"2":{"v":"b","f":"%2"},)"
                        R"("1":{"v":"b","f":7}}})")
             .arg(one, two),
         {QStringLiteral("2")},
         {QStringLiteral("b")},
         false},
        {"a repeated field and nested values passed over",
         QStringLiteral(R"({"items":{"1":{"x":{"v":"no","f":[1,{"b":"z"}]},"v":"a","v":"c","f":"%1","b":3.7}},)"
                        R"("other":{"items":{"2":{"v":"a","f":"%2"}}}})")
             .arg(one, two),
         {QStringLiteral("1")},
         {QStringLiteral("c")},
         false},
        {"a repeated \"items\" replaces the first",
         QStringLiteral(R"({"items":{"1":{"v":"a","f":"%1"}},"items":{"2":{"v":"a","f":"%2"}},"known":[2,"7",true]})")
             .arg(one, two),
         {QStringLiteral("2")},
         {QStringLiteral("a")},
         true},
        {"not an object", QStringLiteral(R"([{"items":{"1":{"v":"a","f":"%1"}}}])").arg(one), {}, {}, false},
        {"not JSON", QStringLiteral(R"({"items":{"1":{"v":"a","f":"%1"}})").arg(one), {}, {}, false},
    };
    for (const Case& c : cases) {
        write(QStringLiteral("index.json"), c.text.toUtf8());
        auto store = ProductImageFileStore::open(dir.path());
        EXPECT_EQ(store->productIds(), c.ids) << c.name;
        QStringList versions;
        for (const QString& id : store->productIds()) versions << store->entryFor(id)->v;
        EXPECT_EQ(versions, c.versions) << c.name;
        EXPECT_EQ(store->knownWithoutImage(QStringLiteral("99")), c.knowsOthers) << c.name;
    }
    // "known" members that are not text keep their text form.
    write(QStringLiteral("index.json"), R"({"known":[2,"7",true]})");
    auto store = ProductImageFileStore::open(dir.path());
    EXPECT_FALSE(store->knownWithoutImage(QStringLiteral("2")));
    EXPECT_FALSE(store->knownWithoutImage(QStringLiteral("true")));
    EXPECT_TRUE(store->knownWithoutImage(QStringLiteral("3")));
}

TEST_F(ProductImageFileStoreTest, ManyEntriesWriteAndReadBackInIdOrder) {
    auto store = ProductImageFileStore::open(dir.path());
    store->setAutoFlush(false);
    QStringList ids;
    for (int i = 0; i < 3000; ++i) {
        const QString id = QString::number(900000 - i * 7);
        store->put(id, QStringLiteral("v%1").arg(i), QByteArray("j"));
        ids << id;
    }
    store->flush();
    std::sort(ids.begin(), ids.end());
    auto reopened = ProductImageFileStore::open(dir.path());
    EXPECT_EQ(reopened->productIds(), ids);
    EXPECT_EQ(reopened->totalBytes(), 3000);
    EXPECT_EQ(reopened->entryFor(QStringLiteral("900000"))->v, QStringLiteral("v0"));
}

TEST_F(ProductImageFileStoreTest, PutReplaceRemoveAndIndexRoundTrip) {
    auto store = ProductImageFileStore::open(dir.path());
    int changes = 0;
    QObject::connect(store.get(), &ProductImageFileStore::changed, [&] { ++changes; });
    store->put(QStringLiteral("5"), QStringLiteral("a"), "first");
    const QString first = ProductImageFileStore::fileNameFor(QStringLiteral("5"), QStringLiteral("a"));
    store->put(QStringLiteral("5"), QStringLiteral("a"), "again");
    EXPECT_EQ(read(first), "again");
    store->put(QStringLiteral("5"), QStringLiteral("b"), "second");
    EXPECT_FALSE(QFile::exists(path(first)));
    EXPECT_EQ(read(ProductImageFileStore::fileNameFor(QStringLiteral("5"), QStringLiteral("b"))), "second");
    EXPECT_EQ(store->totalBytes(), 6);
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(store->put(QStringLiteral("../evil"), QStringLiteral("a"), "x"), std::runtime_error);

    store->setKnownWithImage({QStringLiteral("5")});
    store->flush();
    auto reopened = ProductImageFileStore::open(dir.path());
    EXPECT_EQ(reopened->entryFor(QStringLiteral("5"))->v, QStringLiteral("b"));
    EXPECT_TRUE(reopened->knownWithoutImage(QStringLiteral("6")));

    // Removing an unknown id writes nothing.
    QFile::remove(path(QStringLiteral("index.json")));
    store->remove(QStringLiteral("404"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("index.json"))));
    store->remove(QStringLiteral("5"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("index.json"))));
    EXPECT_EQ(changes, 4);
}

TEST_F(ProductImageFileStoreTest, FailedIndexWriteIsRetried) {
    auto store = ProductImageFileStore::open(dir.path());
    store->setAutoFlush(false);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("index.json.tmp")));
    store->put(QStringLiteral("1"), QStringLiteral("v"), "jpeg");
    store->flush();
    EXPECT_TRUE(store->isDirty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("index.json"))));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("index.json.tmp")));
    store->flush();
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(ProductImageFileStore::open(dir.path())->productIds(), QStringList{QStringLiteral("1")});
}

TEST_F(ProductImageFileStoreTest, SweepKeepsOnlyIndexedFiles) {
    auto store = ProductImageFileStore::open(dir.path());
    store->put(QStringLiteral("1"), QStringLiteral("v"), "jpeg");
    for (const char* stray : {"index.json.tmp", "2_0123456789ab.jpg", "x.jpg", "1_aaaaaaaaaaaa.jpg.tmp"})
        write(QString::fromLatin1(stray), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_EQ(store->sweepOrphans(), 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{ProductImageFileStore::fileNameFor(QStringLiteral("1"), QStringLiteral("v")),
                           QStringLiteral("index.json")}));
    EXPECT_TRUE(QDir(path(QStringLiteral("sub"))).exists());
}

TEST(ProductImageAddress, ProductIdFromImageUrl) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"https://h/api/product/123/image?v=2", QStringLiteral("123")},
        {"https://h/api/product/123/image#top", QStringLiteral("123")},
        {"https://h/api/product/123/image", QStringLiteral("123")},
        {"https://h/api/product/123/image/large", std::nullopt},
        {"https://h/api/product/123/images", std::nullopt},
        {"https://h/api/product/abc/image", std::nullopt},
    };
    for (const auto& [address, id] : cases)
        EXPECT_EQ(productIdFromImageUrl(QString::fromLatin1(address)), id) << address;
}

TEST(ProductImageAccount, AccountFolderMustBePlain) {
    QTemporaryDir root;
    for (const char* bad : {"", "..", ".", "a/b", "../x"})
        EXPECT_FALSE(ProductImageFileStore::openAccount(root.path(), QString::fromLatin1(bad))) << bad;
    auto store = ProductImageFileStore::openAccount(root.path(), QStringLiteral("acc-1"));
    ASSERT_TRUE(store);
    EXPECT_TRUE(QDir(QDir(root.path()).filePath(QStringLiteral("acc-1"))).exists());
}

}  // namespace
}  // namespace vyk
