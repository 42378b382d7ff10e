/*
 * Checks the picture store through its folder on disk: picture files next to an index.json that
 * lists them. A put writes the picture and records version, file name and size; the index follows
 * at once, or at flush() when auto flush is off, and open() reads it back. Alongside the entries
 * the index may hold a "known" set, from which the store tells a product without a picture from
 * one it knows nothing about. The tests either write an index by hand and open it, or change a
 * store and compare the written bytes or a reopened store. The last two cover the product id in an
 * image address and the account folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>

#include "data/images/product_image_file_store.h"

namespace vyk {
namespace {

// Gives each test its own empty folder, so an index left by one test cannot reach another.
class ProductImageFileStoreTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Replaces the whole file. It is closed when the helper returns, so the bytes are on disk
    // before a store opens the folder.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // instead of stopping the test.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ProductImageFileStoreTest, IndexReadingCases) {
    auto empty = ProductImageFileStore::open(dir.path());
    EXPECT_TRUE(empty->productIds().isEmpty());
    // Without a known set the answer is false: the store cannot say that a product has no picture,
    // only that it has not heard of one.
    EXPECT_FALSE(empty->knownWithoutImage(QStringLiteral("1")));

    const QString good = ProductImageFileStore::fileNameFor(QStringLiteral("1"), QStringLiteral("v1"));
    // Each bad entry is dropped alone: 2 has a number as file name, 3 is not an object, 4 to 6
    // name paths outside the folder or below it, and 7 names a file that begins with another
    // product's id. Entry 8 stays, since its name begins with its own id.
    write(QStringLiteral("index.json"), QStringLiteral(R"({"items":{"1":{"v":"v1","f":"%1","b":10},
        "2":{"v":"v","f":7,"b":1},"3":"x","4":{"v":"v","f":"../x.jpg"},"5":{"v":"v","f":"/etc/passwd"},
        "6":{"v":"v","f":"a/b.jpg"},"7":{"v":"v","f":"1_0123456789ab.jpg"},"8":{"v":"v","f":"8_0123456789ab.jpg","b":2.9}},
        "known":[]})")
                                            .arg(good)
                                            .toUtf8());
    auto store = ProductImageFileStore::open(dir.path());
    EXPECT_EQ(store->productIds(), (QStringList{QStringLiteral("1"), QStringLiteral("8")}));
    // The size 2.9 of entry 8 is cut to 2, so the total is 10 + 2 = 12.
    EXPECT_EQ(store->totalBytes(), 12);
    // No picture file was written here, so fileFor answers from the index and does not look for
    // the file.
    EXPECT_EQ(store->fileFor(QStringLiteral("1")), path(good));
    // The empty "known" list still counts as a list, so any id that is neither in it nor stored is
    // known to have no picture. Product 1 is not in it either, but its entry decides.
    EXPECT_TRUE(store->knownWithoutImage(QStringLiteral("99")));
    EXPECT_FALSE(store->knownWithoutImage(QStringLiteral("1")));

    // A "b" that is text spoils the whole index.
    write(QStringLiteral("index.json"), R"({"items":{"1":{"v":"v1","f":"1_0123456789ab.jpg","b":"12"}},"known":[]})");
    auto spoiled = ProductImageFileStore::open(dir.path());
    EXPECT_TRUE(spoiled->productIds().isEmpty());
    // Had the empty "known" list survived, product 1 would now count as having no picture. False
    // shows that the set was dropped along with the entries.
    EXPECT_FALSE(spoiled->knownWithoutImage(QStringLiteral("1")));
}

TEST_F(ProductImageFileStoreTest, IndexShapesReadAsTheWholeDocumentWould) {
    const QString one = QStringLiteral("1_0123456789ab.jpg");
    const QString two = QStringLiteral("2_0123456789ab.jpg");
    // The versions are listed in the order of the ids, and knowsOthers is the answer expected for
    // id 99, which no case mentions.
    struct Case {
        const char* name;
        QString text;
        QStringList ids;
        QStringList versions;
        bool knowsOthers;
    };
    // The two-argument arg() puts the file names of products 1 and 2 into %1 and %2. In the first
    // case product 1 disappears although its first entry was usable, because the later one has a
    // number as file name. The nested "items" under "other" must not be taken for the real one.
    // The last text lacks its final brace, so even its complete entry is not used.
    const Case cases[] = {
        {"a repeated id: the last one counts, even when unusable",
         QStringLiteral(R"({"items":{"2":{"v":"a","f":"%2"},"1":{"v":"a","f":"%1"},"2":{"v":"b","f":"%2"},)"
                        R"("1":{"v":"b","f":7}}})")
             .arg(one, two),
         {QStringLiteral("2")},
         {QStringLiteral("b")},
         false},
        {"a repeated id keeps the place of its first member",
         QStringLiteral(R"({"items":{"2":{"v":"a","f":"%2"},"1":{"v":"a","f":"%1"},"2":{"v":"b","f":"%2"}}})")
             .arg(one, two),
         {QStringLiteral("2"), QStringLiteral("1")},
         {QStringLiteral("b"), QStringLiteral("a")},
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
        // Collected by walking the ids, so a version attached to the wrong product shows up as a
        // difference.
        for (const QString& id : store->productIds()) versions << store->entryFor(id)->v;
        EXPECT_EQ(versions, c.versions) << c.name;
        EXPECT_EQ(store->knownWithoutImage(QStringLiteral("99")), c.knowsOthers) << c.name;
    }
    // "known" members that are not text keep their text form.
    write(QStringLiteral("index.json"), R"({"known":[2,"7",true]})");
    // The index has no "items" at all, yet its known set is read: the number 2 matches the id "2",
    // and true matches "true".
    auto store = ProductImageFileStore::open(dir.path());
    EXPECT_FALSE(store->knownWithoutImage(QStringLiteral("2")));
    EXPECT_FALSE(store->knownWithoutImage(QStringLiteral("true")));
    EXPECT_TRUE(store->knownWithoutImage(QStringLiteral("3")));
}

TEST_F(ProductImageFileStoreTest, IndexIsWrittenInStoringOrderWithVersionFileAndSize) {
    // The ids are chosen so that the expected order 4, 200, 30 is neither the numeric order (4,
    // 30, 200) nor the text order (200, 30, 4). A store that sorted would fail.
    const QString id4 = QStringLiteral("4"), id30 = QStringLiteral("30"), id200 = QStringLiteral("200");
    auto store = ProductImageFileStore::open(dir.path());
    // With auto flush off the index is written once, by the flush below.
    store->setAutoFlush(false);
    store->put(id30, QStringLiteral("a"), "xx");
    store->put(id4, QStringLiteral("a"), "yyy");
    store->put(id200, QStringLiteral("a"), "z");
    store->put(id4, QStringLiteral("b"), "yy");  // a new version keeps its place
    store->remove(id30);
    store->put(id30, QStringLiteral("c"), "x");  // stored again: now the last
    // The known set is separate from the entries: 200 and 30 stay stored although they are not
    // named here.
    store->setKnownWithImage({id4});
    store->flush();

    // "b" is the length of the latest body: 2 for "yy", 1 for "z" and 1 for "x".
    const QString expected = QStringLiteral(R"({"items":{"4":{"v":"b","f":"%1","b":2},"200":{"v":"a","f":"%2","b":1},)"
                                            R"("30":{"v":"c","f":"%3","b":1}},"known":["4"]})")
                                 .arg(ProductImageFileStore::fileNameFor(id4, QStringLiteral("b")),
                                      ProductImageFileStore::fileNameFor(id200, QStringLiteral("a")),
                                      ProductImageFileStore::fileNameFor(id30, QStringLiteral("c")));
    // Compared byte for byte, so the field order v, f, b and the absence of spaces are part of
    // what is checked.
    EXPECT_EQ(read(QStringLiteral("index.json")), expected.toUtf8());
    EXPECT_EQ(store->productIds(), (QStringList{id4, id200, id30}));
    EXPECT_EQ(ProductImageFileStore::open(dir.path())->productIds(), (QStringList{id4, id200, id30}));

    // Without a known set there is no "known" member.
    QDir(dir.path()).removeRecursively();
    // The folder itself has been deleted, so the store has to create it again before the put can
    // succeed.
    auto fresh = ProductImageFileStore::open(dir.path());
    // A fresh store has auto flush on, so the index is there without a call to flush().
    fresh->put(id4, QStringLiteral("a"), "y");
    EXPECT_EQ(read(QStringLiteral("index.json")), QStringLiteral(R"({"items":{"4":{"v":"a","f":"%1","b":1}}})")
                                                      .arg(ProductImageFileStore::fileNameFor(id4, QStringLiteral("a")))
                                                      .toUtf8());
}

TEST_F(ProductImageFileStoreTest, VersionTextsNeedingEscapesRoundTrip) {
    // Holds a quote, a backslash, a tab, a line break, a control character and letters beyond
    // ASCII, all of which must come back unchanged.
    const QString version = QStringLiteral("say \"hi\" \\ tab\tline\n\x01 gi\u00e1 \u2713");
    auto store = ProductImageFileStore::open(dir.path());
    store->put(QStringLiteral("1"), version, "j");
    // Parsed directly with Qt first, so the file is checked as JSON in its own right before the
    // store reads it.
    const QJsonDocument written = QJsonDocument::fromJson(read(QStringLiteral("index.json")));
    ASSERT_TRUE(written.isObject());
    EXPECT_EQ(written[QStringLiteral("items")][QStringLiteral("1")][QStringLiteral("v")].toString(), version);
    EXPECT_EQ(ProductImageFileStore::open(dir.path())->entryFor(QStringLiteral("1"))->v, version);
}

TEST_F(ProductImageFileStoreTest, SortedIndexOfEarlierReleasesIsStillRead) {
    // Earlier releases wrote the ids sorted as text and each entry's fields as "b", "f", "v".
    const QString ten = QStringLiteral("10_0123456789ab.jpg"), nine = QStringLiteral("9_0123456789ab.jpg");
    write(QStringLiteral("index.json"),
          QStringLiteral(R"({"items":{"10":{"b":3,"f":"%1","v":"a"},"9":{"b":4,"f":"%2","v":"b"}},"known":["10","9"]})")
              .arg(ten, nine)
              .toUtf8());
    auto store = ProductImageFileStore::open(dir.path());
    // The order is taken from the file as it stands: "10" before "9", which is how text sorts.
    EXPECT_EQ(store->productIds(), (QStringList{QStringLiteral("10"), QStringLiteral("9")}));
    EXPECT_EQ(store->totalBytes(), 7);
    EXPECT_EQ(store->entryFor(QStringLiteral("9"))->v, QStringLiteral("b"));
    EXPECT_EQ(store->fileFor(QStringLiteral("10")), path(ten));
    EXPECT_TRUE(store->knownWithoutImage(QStringLiteral("11")));

    // A single put rewrites the whole index. The old entries keep their places but now have their
    // fields as v, f, b, and 11 goes to the end.
    store->put(QStringLiteral("11"), QStringLiteral("c"), "jp");
    const QByteArray rewritten = read(QStringLiteral("index.json"));
    const QString items =
        QStringLiteral(R"({"items":{"10":{"v":"a","f":"%1","b":3},"9":{"v":"b","f":"%2","b":4},)"
                       R"("11":{"v":"c","f":"%3","b":2}},"known":[)")
            .arg(ten, nine, ProductImageFileStore::fileNameFor(QStringLiteral("11"), QStringLiteral("c")));
    // The comparison stops after the opening bracket of "known", so the order of the ids inside it
    // is left open.
    EXPECT_TRUE(rewritten.startsWith(items.toUtf8())) << rewritten.constData();
    EXPECT_TRUE(ProductImageFileStore::open(dir.path())->knownWithoutImage(QStringLiteral("12")));
}

TEST_F(ProductImageFileStoreTest, ManyEntriesKeepTheirOrderThroughRemovalsAndReopening) {
    auto store = ProductImageFileStore::open(dir.path());
    store->setAutoFlush(false);
    QStringList order;
    for (int i = 0; i < 3000; ++i) {
        // The ids fall from 900000 to 879007, so the storing order is the reverse of both the
        // numeric and the text order.
        const QString id = QString::number(900000 - i * 7);
        store->put(id, QStringLiteral("v%1").arg(i), QByteArray("j"));
        order << id;
    }
    // Forget two of every three, enough to close the gaps they leave.
    QStringList kept;
    for (int i = 0; i < order.size(); ++i) {
        if (i % 3 == 0) {
            kept << order[i];
        } else {
            store->remove(order[i]);
        }
    }
    EXPECT_EQ(store->productIds(), kept);
    // Entry 2997 is the last one kept. Finding its version shows that lookups still hit the right
    // entry after the removals before it.
    EXPECT_EQ(store->entryFor(order[2997])->v, QStringLiteral("v2997"));
    EXPECT_FALSE(store->fileFor(order[2998]));
    // Removed above, so it counts as new and joins the end, whereas order[0] was never removed and
    // only changes its version.
    store->put(order[1], QStringLiteral("again"), QByteArray("jj"));   // back, at the end
    store->put(order[0], QStringLiteral("newer"), QByteArray("jjj"));  // keeps its place
    kept << order[1];
    store->flush();

    auto reopened = ProductImageFileStore::open(dir.path());
    EXPECT_EQ(reopened->productIds(), kept);
    // Of 3000 entries every third was kept, which makes 1000, and order[1] came back.
    EXPECT_EQ(reopened->entryCount(), 1001);
    // 999 pictures still have one byte; "jj" adds 2 and "jjj" adds 3, 1004 in all.
    EXPECT_EQ(reopened->totalBytes(), 999 + 2 + 3);
    EXPECT_EQ(reopened->entryFor(order[0])->v, QStringLiteral("newer"));
    EXPECT_EQ(reopened->entryFor(order[3])->v, QStringLiteral("v3"));
    EXPECT_FALSE(reopened->entryFor(order[2]));
}

TEST_F(ProductImageFileStoreTest, PutReplaceRemoveAndIndexRoundTrip) {
    auto store = ProductImageFileStore::open(dir.path());
    int changes = 0;
    // Connected without a receiver object, so the lambda runs inside the emitting call and the
    // count is up to date at each check.
    QObject::connect(store.get(), &ProductImageFileStore::changed, [&] { ++changes; });
    store->put(QStringLiteral("5"), QStringLiteral("a"), "first");
    const QString first = ProductImageFileStore::fileNameFor(QStringLiteral("5"), QStringLiteral("a"));
    // The same id and version give the same file name. The file is overwritten, and must not be
    // deleted as the old picture.
    store->put(QStringLiteral("5"), QStringLiteral("a"), "again");
    EXPECT_EQ(read(first), "again");
    store->put(QStringLiteral("5"), QStringLiteral("b"), "second");
    // A new version has another file name, so the file of the version before has to be deleted.
    EXPECT_FALSE(QFile::exists(path(first)));
    EXPECT_EQ(read(ProductImageFileStore::fileNameFor(QStringLiteral("5"), QStringLiteral("b"))), "second");
    // Only "second" is counted, with its 6 bytes; the bodies it replaced have left the total.
    EXPECT_EQ(store->totalBytes(), 6);
    EXPECT_EQ(changes, 3);
    // The id becomes part of a file name, so one that holds a path is refused with an exception.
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
    // Three puts and one real removal. The refused put, the known set, the flush and the unknown
    // id did not signal a change.
    EXPECT_EQ(changes, 4);
}

TEST_F(ProductImageFileStoreTest, FailedIndexWriteIsRetried) {
    auto store = ProductImageFileStore::open(dir.path());
    store->setAutoFlush(false);
    // A folder takes the name of the temporary file that the index is written to first, so the
    // write cannot succeed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("index.json.tmp")));
    store->put(QStringLiteral("1"), QStringLiteral("v"), "jpeg");
    store->flush();
    // The failed flush does not throw. The store stays dirty, which is what lets a later flush try
    // again.
    EXPECT_TRUE(store->isDirty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("index.json"))));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("index.json.tmp")));
    // With the folder out of the way the same call works, with no new put needed.
    store->flush();
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(ProductImageFileStore::open(dir.path())->productIds(), QStringList{QStringLiteral("1")});
}

TEST_F(ProductImageFileStoreTest, SweepKeepsOnlyIndexedFiles) {
    auto store = ProductImageFileStore::open(dir.path());
    store->put(QStringLiteral("1"), QStringLiteral("v"), "jpeg");
    // An unfinished index, a picture with no entry, a file of no known form and an unfinished
    // picture of a product that is stored: all four have to go.
    for (const char* stray : {"index.json.tmp", "2_0123456789ab.jpg", "x.jpg", "1_aaaaaaaaaaaa.jpg.tmp"})
        write(QString::fromLatin1(stray), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_EQ(store->sweepOrphans(), 4);
    // Left over are the picture named by the index and the index itself. The subfolder is neither
    // counted nor removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{ProductImageFileStore::fileNameFor(QStringLiteral("1"), QStringLiteral("v")),
                           QStringLiteral("index.json")}));
    EXPECT_TRUE(QDir(path(QStringLiteral("sub"))).exists());
}

TEST(ProductImageAddress, ProductIdFromImageUrl) {
    // The id must be digits and "/image" must end the path; a query or fragment after it is
    // ignored.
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
    // These names would mean the root itself, its parent or a deeper path. The result is then
    // null, not an exception as for a bad id in put.
    for (const char* bad : {"", "..", ".", "a/b", "../x"})
        EXPECT_FALSE(ProductImageFileStore::openAccount(root.path(), QString::fromLatin1(bad))) << bad;
    auto store = ProductImageFileStore::openAccount(root.path(), QStringLiteral("acc-1"));
    ASSERT_TRUE(store);
    // The account folder is created on opening, before anything is stored.
    EXPECT_TRUE(QDir(QDir(root.path()).filePath(QStringLiteral("acc-1"))).exists());
}

}  // namespace
}  // namespace vyk
