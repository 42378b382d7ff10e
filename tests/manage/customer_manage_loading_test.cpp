// The customer list of a large store: its first read on a worker (the screen
// shows that it loads, stays usable by keys, and shows every customer written
// meanwhile), and writes laid into thousands of rows as one row each.
#include <gtest/gtest.h>

#include <atomic>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/customer_manage_list_model.h"
#include "application/manage/manage_writes.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_customer_repository.h"
#include "data/sync/customer_uploader.h"
#include "ui/screens/manage/customer_manage_screen.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/widgets/v1_text_input.h"
#include "manage/manage_test_container.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

/// Holds the worker after it has read, until the test lets it go: what the
/// test writes then is not in what the worker read.
struct HeldWorkerRead {
    // Shared pointers, copied into the hook, so the semaphores live as long as a worker may still
    // use them, even after the fixture is gone.
    std::shared_ptr<QSemaphore> read = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> go = std::make_shared<QSemaphore>();

    // Must be set before the read starts. The hook first reports that the read is done, then waits
    // at most 10 seconds, so a test that forgets letGo delays the worker but does not block it
    // forever.
    void hold(LocalCustomerRepository& repository) {
        repository.setAfterWorkerRead([read = read, go = go] {
            read->release();
            go->tryAcquire(1, 10000);
        });
    }
    bool waitForRead() { return read->tryAcquire(1, 10000); }
    // The permit is kept if the worker has not got there yet, so letting go early is fine, and so
    // is letting go twice.
    void letGo() { go->release(); }
};

class CustomerManageLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        container = makeManageTestContainer(database);
        signInManageTestUser(*container, UserRole::manager);
        // Seeding uses a repository of its own; the loads() the tests check belong to the one
        // taken from the container below.
        LocalCustomerRepository seed(*database);
        seed.upsert(Customer{.customerId = "K1", .customerName = "Chị Lan", .customerPhone = "0901234567"});
        seed.upsert(Customer{.customerId = "K2", .customerName = "Anh Tuấn", .customerPhone = "0987654321"});
        seed.upsert(Customer{.customerId = "K3", .customerName = "Bà Hoa"});
        // The provider may hand out a more general type; the tests need the concrete one for its
        // worker hook and its load count.
        repository = std::dynamic_pointer_cast<LocalCustomerRepository>(container->read(customerRepositoryProvider));
        ASSERT_TRUE(repository);
    }
    void TearDown() override {
        // A test that failed before letting go would otherwise leave the worker waiting for its
        // time limit. For the other tests this is only a spare permit.
        held.letGo();
        // The worker may still run: it ends before the database folder goes.
        waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
    }

    // The layout makes the screen a child of the frame, so resetting the frame deletes it. A
    // second call replaces the frame, and pointers to the earlier screen are then no longer valid.
    CustomerManageScreen* open() {
        auto* screen = new CustomerManageScreen(*container, {});
        frame = std::make_unique<QWidget>();
        frame->resize(900, 600);
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        frame->show();
        frame->activateWindow();
        pump(2);
        screen->setFocus();
        return screen;
    }
    // Listed in row order, so comparing the result checks the sorting as well as the content.
    static QStringList shownIds(CustomerManageScreen* screen) {
        QStringList ids;
        for (int row = 0; row < screen->model()->rowCount(); ++row) ids << screen->model()->customer(row).customerId;
        return ids;
    }

    // Members are destroyed in reverse order, which matters here: the frame with its screen goes
    // before the container the screen was given, and the folder goes last, after the database in
    // it.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<LocalCustomerRepository> repository;
    std::unique_ptr<QWidget> frame;
    HeldWorkerRead held;
};

TEST_F(CustomerManageLoadingTest, ShowsThatItLoadsThenTheRowsWithTheFocusOnThem) {
    held.hold(*repository);
    CustomerManageScreen* screen = open();
    // Not a matter of timing: the worker is held after its read, so the rows cannot arrive before
    // letGo.
    ASSERT_TRUE(screen->loading());
    auto* message = screen->findChild<QLabel*>(QStringLiteral("customerManageEmpty"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(screen->list()->isVisible());
    ASSERT_TRUE(held.waitForRead());
    held.letGo();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    // Ordered by name: Anh Tuấn, Bà Hoa, Chị Lan.
    EXPECT_EQ(shownIds(screen), QStringList({"K2", "K3", "K1"}));
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), screen->list());
    EXPECT_EQ(repository->loads(), 1);
}

TEST_F(CustomerManageLoadingTest, AFilterTypedWhileLoadingAppliesWhenTheRowsArrive) {
    held.hold(*repository);
    CustomerManageScreen* screen = open();
    ASSERT_TRUE(screen->loading());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The keys go to whichever widget has the focus, not to the filter directly, so this also
    // shows that typing reaches the filter. The upper-case letter serves as the key code ('T' is
    // Qt::Key_T), while the text stays lower case.
    for (const QChar c : QStringLiteral("tuan")) pressFocused(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    EXPECT_EQ(screen->filter()->text(), QStringLiteral("tuan"));
    EXPECT_TRUE(screen->loading());
    held.letGo();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    // "tuan", typed without marks, finds "Anh Tuấn".
    EXPECT_EQ(shownIds(screen), QStringList({"K2"}));
    // The field keeps the focus for more typing.
    EXPECT_TRUE(screen->filter()->field()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == screen->filter()->field());
}

TEST_F(CustomerManageLoadingTest, ACustomerWrittenWhileTheWorkerReadsIsListed) {
    held.hold(*repository);
    CustomerManageScreen* screen = open();
    // Without this wait the writes below could land before the worker reads, and the test would
    // pass without any patching.
    ASSERT_TRUE(held.waitForRead());
    manage_writes::storeCustomer(*container, Customer{.customerId = "K4", .customerName = "Anh Ba"});
    manage_writes::storeCustomer(*container, Customer{.customerId = "K1", .customerName = "Chị Lan Mới"});
    held.letGo();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    // K4, "Anh Ba", sorts before "Anh Tuấn" and comes first. K1 keeps the last row under its new
    // name, so row 3 is the one checked next.
    EXPECT_EQ(shownIds(screen), QStringList({"K4", "K2", "K3", "K1"}));
    EXPECT_EQ(screen->model()->customer(3).customerName, QStringLiteral("Chị Lan Mới"));
    // The worker's read was kept and the two rows patched in.
    EXPECT_EQ(repository->loads(), 1);
}

TEST_F(CustomerManageLoadingTest, ManyCustomersWrittenWhileTheWorkerReadsAreReadAgain) {
    held.hold(*repository);
    CustomerManageScreen* screen = open();
    ASSERT_TRUE(held.waitForRead());
    auto readsAgain = std::make_shared<std::atomic<int>>(0);
    // The first worker is already inside the old hook, so the new one counts only later reads and
    // does not hold them.
    repository->setAfterWorkerRead([readsAgain] { ++*readsAgain; });
    // Written through the screen's database, in more rows than a patch takes.
    LocalCustomerRepository& through = *repository;
    // One transaction for all 600 rows, while the first worker is still held with a read that has
    // none of them.
    database->transaction([&] {
        for (int i = 0; i < 600; ++i)
            through.upsert(Customer{.customerId = QStringLiteral("N%1").arg(i), .customerName = QStringLiteral("Khách %1").arg(i)});
    });
    held.letGo();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }, 20000));
    // The 3 seeded customers and the 600 new ones.
    EXPECT_EQ(screen->model()->rowCount(), 603);
    // The first read was not kept, and the second was made on the worker too.
    EXPECT_EQ(repository->loads(), 2);
    // loads() alone would not tell where the second read ran; the hook runs only for reads on the
    // worker.
    EXPECT_EQ(readsAgain->load(), 1);
}

TEST_F(CustomerManageLoadingTest, TheScreenClosedBeforeTheWorkerEndsIsLeftAlone) {
    held.hold(*repository);
    // A QPointer turns null when its object is deleted, which lets the test confirm below that the
    // screen went with its frame.
    QPointer<CustomerManageScreen> screen = open();
    ASSERT_TRUE(held.waitForRead());
    frame.reset();
    EXPECT_TRUE(screen.isNull());
    held.letGo();
    ASSERT_TRUE(waitUntil([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    // Whatever the worker posted to this thread is delivered here, with the screen already gone;
    // touching it would show up now.
    pump(10);
    // The read is kept for the next open, which shows it at once.
    EXPECT_FALSE(repository->wouldReadWholeTable());
    CustomerManageScreen* again = open();
    // Checked with no wait in between: the second screen must have its rows as soon as it opens.
    EXPECT_FALSE(again->loading());
    EXPECT_EQ(shownIds(again), QStringList({"K2", "K3", "K1"}));
    EXPECT_EQ(repository->loads(), 1);
}

TEST_F(CustomerManageLoadingTest, TheRepositoryGoneBeforeTheWorkerEndsIsLeftAlone) {
    held.hold(*repository);
    // Reads without a screen, so the fixture and the container are the holders of the repository
    // that the test lets go of next.
    auto reading = start(asDone(repository->readOnWorker()));
    ASSERT_TRUE(held.waitForRead());
    // Both references have to go, as the container's provider handed out the same shared
    // repository.
    container.reset();
    repository.reset();
    held.letGo();
    // The awaiting coroutine must still come to an end, not wait forever for a repository that is
    // gone.
    ASSERT_TRUE(waitUntil([&] { return reading.finished(); }));
}

TEST_F(CustomerManageLoadingTest, WritesAcrossAThousandsLongListChangeOneRowEach) {
    database->transaction([&] {
        LocalCustomerRepository seed(*database);
        // The numbers are padded to four digits so that text order is number order; unpadded,
        // "Khách 10" would come before "Khách 2".
        for (int i = 0; i < 3000; ++i)
            seed.upsert(Customer{.customerId = QStringLiteral("M%1").arg(i),
                                 .customerName = QStringLiteral("Khách %1").arg(i, 4, 10, QLatin1Char('0'))});
    });
    CustomerManageScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }, 20000));
    ASSERT_EQ(screen->model()->rowCount(), 3003);
    // Opening the screen may reset the model, so only resets after this point count.
    const int resets = screen->model()->resets();
    QStringList told;
    QObject::connect(screen->model(), &QAbstractItemModel::rowsMoved,
                     [&](const QModelIndex&, int a, int, const QModelIndex&, int b) { told << QStringLiteral("moved %1 %2").arg(a).arg(b); });
    QObject::connect(screen->model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int a, int) { told << QStringLiteral("inserted %1").arg(a); });
    QObject::connect(screen->model(), &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int a, int) { told << QStringLiteral("removed %1").arg(a); });
    // Rows 3 on are the seeded ones ("Khách 0000" is row 3, after the three above).
    manage_writes::storeCustomer(*container, Customer{.customerId = "M0", .customerName = "Khách 2999a"});
    manage_writes::storeCustomer(*container, Customer{.customerId = "M2999", .customerName = "Khách 0000a"});
    manage_writes::storeCustomer(*container, Customer{.customerId = "N1", .customerName = "Khách 1500a"});
    manage_writes::deleteCustomer(*container, QStringLiteral("M1024"));
    // M0 leaves row 3 for the end; Qt gives the target as counted before the move, hence 3003.
    // M2999 has slipped to row 3001 and moves to row 3, ahead of "Khách 0001". Each M from 1 to
    // 2998 is now at its number plus 3, so M1500 is at 1503 and N1 goes in at 1504. M1024 is at
    // 1027, above the insertion and not shifted by it.
    EXPECT_EQ(told, QStringList({"moved 3 3003", "moved 3001 3", "inserted 1504", "removed 1027"}));
    EXPECT_EQ(screen->model()->resets(), resets);
    // A new repository has to read the database itself, so its order is an independent check of
    // the list that was patched row by row. One insertion and one removal leave 3003 rows.
    LocalCustomerRepository fresh(*database);
    const CustomerSearchIndex stored = fresh.activeIndex();
    ASSERT_EQ(std::size_t(screen->model()->rowCount()), stored.size());
    for (int row = 0; row < screen->model()->rowCount(); ++row)
        ASSERT_EQ(screen->model()->customer(row).customerId, stored.customer(std::size_t(row)).customerId) << row;
}

}  // namespace
}  // namespace vyk::test
