/*
 * Checks how customers and their categories are stored, listed, searched and chosen for upload.
 * LocalCustomerRepository writes edits and keeps sorted lists and a search index in memory,
 * CustomerUploadStore reads and marks the dirty rows, and db::CustomerStore writes rows as a
 * download does. They share one database, whose record of changed row ids tells the repository
 * which rows to read again after a write. When the record cannot name them, the whole table is
 * read anew, and loads() counts those full reads. Several tests compare the kept lists with those
 * of a repository made afresh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

#include "data/local/customer_rows.h"
#include "data/local/customer_store.h"
#include "data/local/customer_upload_store.h"
#include "data/local/pos_database.h"
#include "data/repositories/customer_category_name.h"
#include "data/repositories/local_customer_repository.h"
#include "domain/json.h"
#include "pos_fixture.h"
#include "store_test_printers.h"

namespace vyk::test {
namespace {

using ::testing::ElementsAre;

// Every customer made here has the same phone, so a search by phone matches them all, and its
// spaces show that a number typed without them is still found.
Customer storedCustomer(const QString& id, const QString& name) {
    return {.customerId = id, .customerName = name, .customerPhone = QStringLiteral("0987 654 321")};
}

QStringList names(const std::vector<Customer>& customers) {
    QStringList result;
    for (const Customer& c : customers) result << c.customerName;
    return result;
}

class CustomerStoreTest : public ::testing::Test {
protected:
    // The order of these members matters: the directory outlives the database inside it, and the
    // database outlives the two objects built on it.
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    LocalCustomerRepository customers{db};
    db::CustomerUploadStore uploads{db};

    db::Customer row(const QString& id) {
        const auto& table = db.customers();
        // The result is used unchecked, so the customer has to exist.
        return *db.selectSingleOrNone<db::Customer>(table, {.where = table.column(u"customer_id").equals(id)});
    }
    /// A customer as the download writes it: the whole row, clean.
    void download(const QString& id, const QString& name, bool isDefault = false) {
        db::CustomersCompanion change = db::CustomersCompanion::insert(id, name);
        change.isDirty = false;
        change.isDefault = isDefault;
        // An e-mail is stored so that a later edit without one can be seen to clear it.
        change.email = std::optional<QString>(QStringLiteral("old@example.com"));
        db::CustomerStore(db).upsertCustomer(change);
    }
};

TEST_F(CustomerStoreTest, UpsertMarksOnlyNewCustomersDirty) {
    customers.upsert(storedCustomer(QStringLiteral("N1"), QStringLiteral("New")));
    db::Customer fresh = row(QStringLiteral("N1"));
    EXPECT_TRUE(fresh.isDirty);
    EXPECT_EQ(fresh.syncErrorCount, 0);
    EXPECT_FALSE(fresh.isDefault);
    EXPECT_EQ(fresh.customerCategoryId, u"");

    // Downloaded and clean: the edit changes the data and stays clean; a
    // null e-mail overwrites the stored one; the walk-in flag is kept.
    download(QStringLiteral("D1"), QStringLiteral("Downloaded"), /*isDefault=*/true);
    Customer edited = storedCustomer(QStringLiteral("D1"), QStringLiteral("Edited"));
    edited.isDefault = false;
    customers.upsert(edited);
    db::Customer downloaded = row(QStringLiteral("D1"));
    EXPECT_EQ(downloaded.customerName, u"Edited");
    EXPECT_FALSE(downloaded.isDirty);
    EXPECT_TRUE(downloaded.isDefault);
    EXPECT_EQ(downloaded.email, std::nullopt);

    // Dirty with three failed uploads: both kept.
    for (int i = 0; i < 3; ++i) uploads.markCustomerSyncError(QStringLiteral("N1"));
    customers.upsert(storedCustomer(QStringLiteral("N1"), QStringLiteral("New again")));
    fresh = row(QStringLiteral("N1"));
    EXPECT_TRUE(fresh.isDirty);
    EXPECT_EQ(fresh.syncErrorCount, 3);
    EXPECT_EQ(fresh.customerName, u"New again");
}

TEST_F(CustomerStoreTest, ListsOrderByStoredNameBytesAndFollowWrites) {
    customers.upsert(storedCustomer(QStringLiteral("1"), QStringLiteral("Zoe")));
    customers.upsert(storedCustomer(QStringLiteral("2"), QStringLiteral("anna")));
    Customer ben = storedCustomer(QStringLiteral("3"), QStringLiteral("Ben"));
    customers.upsert(ben);
    Customer gone = storedCustomer(QStringLiteral("4"), QStringLiteral("Carl"));
    gone.dispStatus = QStringLiteral("0");
    customers.upsert(gone);

    // Each delivered list is appended. The vectors are declared before the subscriptions that
    // write to them and so outlive them. The first list arrives on subscribing, which is why
    // back() can be read before any further write.
    std::vector<QStringList> active, all;
    Subscription a = customers.watchActive().subscribe([&](const auto& list) { active.push_back(names(list)); });
    Subscription b = customers.watchAll().subscribe([&](const auto& list) { all.push_back(names(list)); });
    // Capitals come before small letters in byte order, so "anna" follows "Zoe". Carl, with status
    // "0", appears only in the full list.
    EXPECT_THAT(active.back(), ElementsAre(u"Ben", u"Zoe", u"anna"));
    EXPECT_THAT(all.back(), ElementsAre(u"Ben", u"Carl", u"Zoe", u"anna"));
    EXPECT_EQ(customers.activeCustomers().size(), 3u);

    EXPECT_EQ(customers.activeIndex().matching(CustomerSearchQuery(QStringLiteral("ben"))).size(), 1u);
    ben.customerName = QStringLiteral("Bob");
    customers.upsert(ben);
    // After the rename the index has to forget the old name, not just learn the new one.
    EXPECT_TRUE(customers.activeIndex().matching(CustomerSearchQuery(QStringLiteral("ben"))).empty());
    // The digits run across the spaces of "0987 654 321", and the three active customers share
    // that phone.
    EXPECT_EQ(customers.activeIndex().matching(CustomerSearchQuery(QStringLiteral("987654"))).size(), 3u);
    EXPECT_THAT(active.back(), ElementsAre(u"Bob", u"Zoe", u"anna"));
    customers.remove(QStringLiteral("1"));
    EXPECT_THAT(all.back(), ElementsAre(u"Bob", u"Carl", u"anna"));
    EXPECT_EQ(customers.activeCustomers().size(), 2u);

    // Inside a transaction a read sees the uncommitted row; watchers hear of
    // it after the commit.
    const std::size_t heard = all.size();
    db.transaction([&] {
        customers.upsert(storedCustomer(QStringLiteral("5"), QStringLiteral("Dan")));
        // Bob and anna are left after the removal, and Dan, not yet committed, makes three.
        EXPECT_EQ(customers.activeCustomers().size(), 3u);
        EXPECT_EQ(all.size(), heard);
    });
    EXPECT_THAT(all.back(), ElementsAre(u"Bob", u"Carl", u"Dan", u"anna"));
}

TEST_F(CustomerStoreTest, CategoriesOfALocationIncludeThoseWithoutOne) {
    using C = db::CustomerCategoriesCompanion;
    // An empty third argument leaves the status to its default, which reads back as "1". An empty
    // last argument makes a category without a location, and that one belongs to every location.
    for (const C& change :
         {C::insert(QStringLiteral("1"), QStringLiteral("VIP"), {}, QStringLiteral("A")),
          C::insert(QStringLiteral("2"), QStringLiteral("All"), {}, std::optional<QString>()),
          C::insert(QStringLiteral("3"), QStringLiteral("Other"), {}, QStringLiteral("B")),
          C::insert(QStringLiteral("4"), QStringLiteral("Old"), QStringLiteral("0"), QStringLiteral("A")),
          C::insert(QStringLiteral("5"), QStringLiteral("Bulk"), {}, QStringLiteral("A"))}) {
        db.insert(db.customerCategories(), change);
    }
    auto ids = [](const std::vector<CustomerCategory>& list) {
        QStringList result;
        for (const auto& c : list) result << c.categoryId + u':' + c.categoryName + u':' + c.dispStatus;
        return result;
    };
    // Sorted by name. "Other" belongs to location B and "Old" has status "0", so both are missing.
    EXPECT_THAT(ids(customers.categories(QStringLiteral("A"))), ElementsAre(u"2:All:1", u"5:Bulk:1", u"1:VIP:1"));
    // Asking without a location gives only the categories that have none, not those of all
    // locations.
    EXPECT_THAT(ids(customers.categories(QString())), ElementsAre(u"2:All:1"));
}

TEST_F(CustomerStoreTest, CategoryNamesForReceipts) {
    db.insert(db.customerCategories(), db::CustomerCategoriesCompanion::insert(
                                           QStringLiteral("1"), QStringLiteral("VIP"), {}, QStringLiteral("A")));
    db::test::LogCapture capture;
    int reads = 0;
    // Counts the reads, to show when the lookup goes to the list at all.
    auto list = [&] {
        ++reads;
        return customers.categories(QStringLiteral("A"));
    };
    EXPECT_EQ(customerCategoryNameFor(list, QStringLiteral("1")), u"VIP");
    EXPECT_EQ(customerCategoryNameFor(list, QStringLiteral("2")), u"");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(customerCategoryNameFor(list, QString()), u"");
    // An empty category id is answered without reading the list, so the count stays at 2.
    EXPECT_EQ(reads, 2);
    // A failing read has to cost the receipt only the category name: the exception is caught, the
    // name comes back empty and one warning is logged.
    EXPECT_EQ(customerCategoryNameFor([]() -> std::vector<CustomerCategory> { throw std::runtime_error("offline"); },
                                      QStringLiteral("1")),
              u"");
    EXPECT_THAT(capture.warnings(), ElementsAre(u"print customer category lookup failed"));

    const auto row = db.selectSingleOrNone<db::CustomerCategory>(db.customerCategories());
    EXPECT_EQ(json::dumpString(row->toJson()),
              QStringLiteral(R"({"categoryId":"1","categoryName":"VIP","dispStatus":"1","locationId":"A"})"));
}

TEST_F(CustomerStoreTest, RowJsonRoundTripsAndRefusesMissingRequiredKeys) {
    customers.upsert({.customerId = QStringLiteral("C1"),
                      .customerCode = QStringLiteral("KH1"),
                      .customerName = QStringLiteral("Cửa Hàng Hoa"),
                      .customerCategoryId = QStringLiteral("K"),
                      .birthday = QStringLiteral("2024-03-05"),
                      .isWholesale = true});
    // Gives the error count a value other than 0, so that the round trip would notice if it were
    // lost.
    uploads.markCustomerSyncError(QStringLiteral("C1"));
    const db::Customer stored = row(QStringLiteral("C1"));
    const Json json = stored.toJson();
    // Pins the whole text: the order of the keys, and that empty fields are written as null
    // instead of being left out.
    EXPECT_EQ(
        json::dumpString(json),
        QStringLiteral(R"({"customerId":"C1","customerCode":"KH1","customerName":"Cửa Hàng Hoa",)"
                       R"("customerPhone":null,"customerCategoryId":"K","customerCategoryName":null,)"
                       R"("email":null,"address":null,"note":null,"landline":null,"birthday":"2024-03-05",)"
                       R"("provinceName":null,"isWholesale":true,"memberCard":null,"imageData":null,)"
                       R"("dispStatus":"1","isDirty":true,"syncErrorCount":1,"isDefault":false,"uploadSpan":null})"));
    EXPECT_EQ(db::Customer::fromJson(json), stored);

    // An unknown key is ignored, and a missing key of a field that may be null reads as null. The
    // e-mail was null already, so the row still equals the stored one.
    Json extra = json;
    extra["unknown"] = 5;
    extra.erase("email");
    EXPECT_EQ(db::Customer::fromJson(extra), stored);

    for (const char* key : {"customerName", "isDirty", "dispStatus"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(db::Customer::fromJson(missing), std::invalid_argument) << key;
    }
    // A value of the wrong type is refused with the same exception as a missing key and is not
    // converted.
    Json wrongType = json;
    wrongType["syncErrorCount"] = "one";
    EXPECT_THROW(db::Customer::fromJson(wrongType), std::invalid_argument);
}

TEST_F(CustomerStoreTest, NewLocalIdsStartWithThePrefix) {
    const QString id = customers.newLocalId(QStringLiteral("123"));
    EXPECT_TRUE(id.startsWith(u"123"));
    // More than five characters means that at least three follow the prefix "123".
    EXPECT_GT(id.size(), 5);
    // An empty prefix still has to give a usable id.
    EXPECT_FALSE(customers.newLocalId(QString()).isEmpty());
}

TEST_F(CustomerStoreTest, UploadTakesDirtyCustomersBelowFiveFailures) {
    customers.upsert(storedCustomer(QStringLiteral("A"), QStringLiteral("A")));
    customers.upsert(storedCustomer(QStringLiteral("B"), QStringLiteral("B")));
    customers.upsert(storedCustomer(QStringLiteral("C"), QStringLiteral("C")));
    download(QStringLiteral("D"), QStringLiteral("Clean"));
    // Four failures leave A one short of the limit and five put B at it. D is clean, so its single
    // failure below must not bring it into the upload.
    for (int i = 0; i < 4; ++i) uploads.markCustomerSyncError(QStringLiteral("A"));
    for (int i = 0; i < 5; ++i) uploads.markCustomerSyncError(QStringLiteral("B"));
    uploads.markCustomerSyncError(QStringLiteral("D"));

    auto ids = [](const std::vector<db::Customer>& rows) {
        QStringList result;
        for (const auto& r : rows) result << r.customerId;
        return result;
    };
    // C, with no failures, comes before A, with four. Under a small limit, customers that keep
    // failing do not hold up the others.
    EXPECT_THAT(ids(uploads.dirtyCustomers(std::nullopt, 100)), ElementsAre(u"C", u"A"));
    EXPECT_THAT(ids(uploads.dirtyCustomers(std::nullopt, 1)), ElementsAre(u"C"));
    // An empty list of ids selects nobody, whereas no list at all means no restriction.
    EXPECT_TRUE(uploads.dirtyCustomers(QStringList(), 100).empty());
    // Naming B does not get it past the limit of failures.
    EXPECT_THAT(ids(uploads.dirtyCustomers(QStringList{QStringLiteral("A"), QStringLiteral("B")}, 100)),
                ElementsAre(u"A"));
    // A, B and C are dirty, and B counts although it is no longer offered for upload. With
    // errorOnly, only those that have reached five failures count: B, but not A with four.
    EXPECT_EQ(uploads.countDirtyCustomers(), 3);
    EXPECT_EQ(uploads.countDirtyCustomers(/*errorOnly=*/true), 1);

    // Only dirty rows with failures are reset; the clean one keeps its count.
    EXPECT_EQ(uploads.resetCustomerSyncErrors(), 2);
    EXPECT_EQ(row(QStringLiteral("D")).syncErrorCount, 1);
    EXPECT_EQ(uploads.countDirtyCustomers(true), 0);

    EXPECT_EQ(uploads.markCustomerSynced(QStringLiteral("C")), 1);
    EXPECT_FALSE(row(QStringLiteral("C")).isDirty);
    // An unknown id is no error; the result of 0 tells that no row was touched.
    EXPECT_EQ(uploads.markCustomerSynced(QStringLiteral("missing")), 0);
    EXPECT_EQ(uploads.markCustomerSyncError(QStringLiteral("missing")), 0);
}

TEST_F(CustomerStoreTest, FailureCountChangesReachWatchers) {
    customers.upsert(storedCustomer(QStringLiteral("A"), QStringLiteral("A")));
    int runs = 0;
    Subscription watching = customers.watchAll().subscribe([&](const auto&) { ++runs; });
    uploads.markCustomerSyncError(QStringLiteral("A"));
    // One delivery on subscribing and one for the changed count, though no name or order changed.
    EXPECT_EQ(runs, 2);
}

/// The kept lists of a repository as a fresh one reads them from the table.
struct KeptCustomerLists {
    // Entries are "id=name" in list order, so a comparison notices a wrong order as well as a
    // wrong customer, and prints readably when it fails.
    QStringList all, active, indexed;
    bool operator==(const KeptCustomerLists&) const = default;
};

// Reads the same data by three ways: the watcher, the plain list and the search index. The watcher
// delivers its current list on subscribing, so lists.all is filled before the next line runs.
KeptCustomerLists keptCustomerListsOf(LocalCustomerRepository& repository) {
    KeptCustomerLists lists;
    Subscription a = repository.watchAll().subscribe([&](const auto& list) {
        for (const Customer& c : list) lists.all << c.customerId + u'=' + c.customerName;
    });
    for (const Customer& c : repository.activeCustomers()) lists.active << c.customerId + u'=' + c.customerName;
    const CustomerSearchIndex index = repository.activeIndex();
    for (std::size_t i = 0; i < index.size(); ++i) {
        // The keys go with their customer.
        EXPECT_EQ(index.keys(i).text, CustomerSearchKeys::of(index.customer(i)).text);
        lists.indexed << index.customer(i).customerId + u'=' + index.customer(i).customerName;
    }
    return lists;
}

TEST_F(CustomerStoreTest, KeptListsFollowEachWriteByRereadingOnlyItsRows) {
    for (const char* name : {"Bình", "Đức", "Hà", "Lan", "Minh"})
        download(QString::fromUtf8(name), QString::fromUtf8(name));
    int heard = 0;
    // Subscribing brings about the one full read, and every step below has to manage without a
    // second.
    Subscription watching = customers.watchActiveIndex().subscribe([&](const CustomerSearchIndex&) { ++heard; });
    ASSERT_EQ(customers.loads(), 1);
    // In SQLite, REPLACE deletes the row in the way and inserts a new one, so the kept lists have
    // to drop the old row and take in the new one, not just update it.
    const QString replace = QStringLiteral(
        "INSERT OR REPLACE INTO customers (customer_id, customer_name, disp_status, is_dirty, sync_error_count) "
        "VALUES (?, ?, ?, 0, 0)");
    struct Step {
        const char* what;
        std::function<void()> write;
    };
    const std::vector<Step> steps{
        {"a new customer sorted first",
         [&] { customers.upsert(storedCustomer(QStringLiteral("N1"), QStringLiteral("An"))); }},
        {"a rename that moves a customer",
         [&] { customers.upsert(storedCustomer(QStringLiteral("Bình"), QStringLiteral("Yến"))); }},
        {"a customer set inactive",
         [&] {
             // An inactive customer leaves the active list and the index but stays in the full
             // list; the last step brings it back.
             Customer off = storedCustomer(QStringLiteral("Hà"), QStringLiteral("Hà"));
             off.dispStatus = QStringLiteral("0");
             customers.upsert(off);
         }},
        {"a lookup reply replacing rows",
         [&] {
             // Both rows change in one commit, and S1 takes the very name that customer Lan gives
             // up, so the lists must tell customers apart by id. A raw statement has to name the
             // table it writes, or the change would not be announced.
             db.transaction([&] {
                 db.rawUpdate(replace, {QStringLiteral("Lan"), QStringLiteral("Lan Anh"), QStringLiteral("1")},
                              {QStringLiteral("customers")});
                 db.rawUpdate(replace, {QStringLiteral("S1"), QStringLiteral("Lan"), QStringLiteral("1")},
                              {QStringLiteral("customers")});
             });
         }},
        {"a customer removed", [&] { customers.remove(QStringLiteral("Đức")); }},
        {"a rolled-back rename",
         [&] {
             // Neither the rename nor the removal may leave a trace in the kept lists once the
             // exception has undone them.
             EXPECT_THROW(db.transaction([&] {
                 customers.upsert(storedCustomer(QStringLiteral("Minh"), QStringLiteral("Zed")));
                 customers.remove(QStringLiteral("N1"));
                 throw std::runtime_error("abandoned");
             }),
                          std::runtime_error);
         }},
        {"the inactive customer back",
         [&] { customers.upsert(storedCustomer(QStringLiteral("Hà"), QStringLiteral("Hà"))); }},
    };
    for (const Step& step : steps) {
        const int before = heard;
        step.write();
        // A repository made now reads the table from the start and so serves as the expected
        // result. Its own full read does not show in customers.loads().
        LocalCustomerRepository fresh(db);
        EXPECT_EQ(keptCustomerListsOf(customers), keptCustomerListsOf(fresh)) << step.what;
        EXPECT_EQ(customers.loads(), 1) << step.what << ": only the written rows are read again";
        // A rollback changes nothing, so no delivery is asked of that step; every other one has to
        // reach the watcher.
        if (std::string(step.what) != "a rolled-back rename") {
            EXPECT_GT(heard, before) << step.what;
        }
    }
    // A fixed value besides the comparison, which would not notice if both repositories were wrong
    // in the same way.
    EXPECT_TRUE(keptCustomerListsOf(customers).indexed.contains(QStringLiteral("Lan=Lan Anh")));

    // A delete of every row names none: the table is read again.
    db.deleteWhere(db.customers());
    EXPECT_TRUE(customers.activeIndex().size() == 0);
    // The one step that needs a full read: the count goes from 1 to 2.
    EXPECT_EQ(customers.loads(), 2);
}

TEST_F(CustomerStoreTest, KeptListsOfAStoreFollowWritesAcrossItsWholeLength) {
    // Thousands of customers: the kept index is held in parts, and a write
    // may move a customer from one part to another or past the last one.
    {
        // Written by another connection: this one's list of written rows
        // starts empty.
        db::PosDatabase seeding(db.path());
        LocalCustomerRepository seeder(seeding);
        // One transaction for the 2500 rows saves a commit for each. The numbers are padded to
        // four digits, so the byte order of the names is also their numeric order.
        seeding.transaction([&] {
            for (int i = 0; i < 2500; ++i)
                seeder.upsert(storedCustomer(QStringLiteral("K%1").arg(i),
                                             QStringLiteral("Khách %1").arg(i, 4, 10, QLatin1Char('0'))));
        });
    }
    Subscription watching = customers.watchActiveIndex().subscribe([](const CustomerSearchIndex&) {});
    ASSERT_EQ(customers.loads(), 1);
    // Names such as "Khách 1023 5" sort after "Khách 1023" and before "Khách 1024", so every batch
    // of 400 lands in the same place and three batches put 1200 customers there. Each call needs a
    // new starting number, or it would write the same customers again instead of adding some.
    const auto addBetweenParts = [&](int from) {
        db.transaction([&] {
            for (int i = from; i < from + 400; ++i)
                customers.upsert(storedCustomer(QStringLiteral("N%1").arg(i), QStringLiteral("Khách 1023 %1").arg(i)));
        });
    };
    // The steps build on one another and nothing is reset between them, so their order matters. K0
    // and K2499 are the first and the last by name before the two moves.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"first moved last", [&] { customers.upsert(storedCustomer(QStringLiteral("K0"), QStringLiteral("Zoe"))); }},
        {"last moved first", [&] { customers.upsert(storedCustomer(QStringLiteral("K2499"), QStringLiteral("An"))); }},
        {"one from the middle moved back",
         [&] { customers.upsert(storedCustomer(QStringLiteral("K2000"), QStringLiteral("Khách 0100a"))); }},
        {"many new between two parts", [&] { addBetweenParts(0); }},
        {"more new there", [&] { addBetweenParts(400); }},
        {"more than a part holds there", [&] { addBetweenParts(800); }},
        {"several removed",
         [&] {
             // Taken near both ends and around multiples of 1024. K0 and K2499 are left out, as
             // they have been renamed to "Zoe" and "An".
             for (const int i : {1, 1024, 1025, 2048, 2498}) customers.remove(QStringLiteral("K%1").arg(i));
         }},
    };
    for (const auto& [what, write] : steps) {
        write();
        LocalCustomerRepository fresh(db);
        EXPECT_EQ(keptCustomerListsOf(customers), keptCustomerListsOf(fresh)) << what;
        EXPECT_EQ(customers.loads(), 1) << what << ": only the written rows are read again";
    }
    // The patched index searches like a fresh one.
    const CustomerSearchIndex kept = customers.activeIndex();
    // The repository is a temporary that ends with this statement, so the index has to stand
    // without it.
    const CustomerSearchIndex fresh = LocalCustomerRepository(db).activeIndex();
    // "0987" is in the phone of every customer, which compares a result as long as the list. The
    // limit of 3 then compares which customers come first.
    for (const char* query : {"khach 1023 14", "zoe", "khach 0100", "0987"}) {
        const CustomerSearchQuery typed{QString::fromUtf8(query)};
        EXPECT_EQ(kept.matching(typed), fresh.matching(typed)) << query;
        EXPECT_EQ(kept.matching(typed, 3), fresh.matching(typed, 3)) << query;
    }
}

TEST_F(CustomerStoreTest, KeptListsFollowAPullLongerThanTheRecordOfWrittenRows) {
    // A pull writes page after page; the kept list patches each page in, also
    // once the pages together name more rows than the database records.
    Subscription watching = customers.watchActiveIndex().subscribe([](const CustomerSearchIndex&) {});
    ASSERT_EQ(customers.loads(), 1);
    const QString table = db.customers().sqlName();
    // The change count before a page marks where that page starts in the record, and it moves on
    // after each one.
    std::uint64_t pageStart = db.changeCount(table);
    // Fourteen pages of 400 make 5600 rows. Page 2, for example, writes P800 to P1199. The rows go
    // in past the repository, so its kept list learns of them from the database alone.
    for (int page = 0; page < 14; ++page) {
        db.transaction([&] {
            for (int i = page * 400; i < (page + 1) * 400; ++i)
                download(QStringLiteral("P%1").arg(i), QStringLiteral("Khách %1").arg(i, 5, 10, QLatin1Char('0')));
        });
        const auto written = db.changedRowids(table, pageStart);
        ASSERT_TRUE(written) << "page " << page;
        // Exactly this page's rows: a larger number would mean that rows of earlier pages are read
        // again.
        EXPECT_EQ(written->size(), 400u) << "page " << page;
        EXPECT_EQ(customers.loads(), 1) << "page " << page << ": only its rows are read again";
        pageStart = db.changeCount(table);
    }
    LocalCustomerRepository fresh(db);
    EXPECT_EQ(keptCustomerListsOf(customers), keptCustomerListsOf(fresh));
    // Asked from the very beginning, the database gives no list at all, where a partial one would
    // let a reader miss changes.
    EXPECT_FALSE(db.changedRowids(table, 0)) << "the oldest pages are no longer listed";
}

TEST_F(CustomerStoreTest, ChangedRowidsAreKnownOnlyForTrackedTablesSinceTracking) {
    const QString categories = db.customerCategories().sqlName();
    const QString addCategory =
        QStringLiteral("INSERT INTO customer_categories (category_id, category_name, disp_status) VALUES (?, ?, '1')");
    db.rawUpdate(addCategory, {QStringLiteral("G1"), QStringLiteral("VIP")}, {categories});
    // No value means that the changed rows are unknown, which calls for a full read; an empty list
    // would mean that nothing changed.
    EXPECT_FALSE(db.changedRowids(categories, 0)) << "not tracked";
    // Changes are counted without tracking too, so this is the point from which the row ids are
    // known. One count earlier takes in the write of G1, which was not recorded.
    const std::uint64_t start = db.changeCount(categories);
    db.trackChangedRows(categories);
    db.rawUpdate(addCategory, {QStringLiteral("G2"), QStringLiteral("Sỉ")}, {categories});
    EXPECT_FALSE(db.changedRowids(categories, start - 1)) << "before tracking began";
    ASSERT_TRUE(db.changedRowids(categories, start));
    EXPECT_EQ(db.changedRowids(categories, start)->size(), 1u);

    // The customers, tracked by their repository: each row once.
    const QString table = db.customers().sqlName();
    const std::uint64_t before = db.changeCount(table);
    download(QStringLiteral("A"), QStringLiteral("A"));
    download(QStringLiteral("B"), QStringLiteral("B"));
    // The third write touches A again, so three writes name two rows.
    download(QStringLiteral("A"), QStringLiteral("A2"));
    const auto changed = db.changedRowids(table, before);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->size(), 2u);
    // Asked from the present count, the answer is known and empty.
    EXPECT_TRUE(db.changedRowids(table, db.changeCount(table))->empty());
    db.deleteWhere(db.customers());
    EXPECT_FALSE(db.changedRowids(table, before)) << "a truncation names no row";
    // Only a span that includes the truncation is unanswerable; from the present count on, the
    // list is available again.
    EXPECT_TRUE(db.changedRowids(table, db.changeCount(table)));
}

}  // namespace
}  // namespace vyk::test
