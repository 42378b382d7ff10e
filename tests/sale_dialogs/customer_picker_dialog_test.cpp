// The customer picker dialog by keys: filter, Up/Down, Enter, Escape, the
// walk-in choice and "Add new" with and without an editor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/without_back_end.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_customer_repository.h"
#include "domain/repository/customer_repository.h"

#include "ui/widgets/customer_picker_dialog.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// The strings go through fromUtf8 to keep the Vietnamese letters. The code is built from the id,
// so id "2" gives KH002, and each customer is in the category "vip".
Customer pickerDialogCustomer(const char* id, const char* name, const char* phone, const char* address) {
    Customer c;
    c.customerId = QString::fromUtf8(id);
    c.customerName = QString::fromUtf8(name);
    c.customerPhone = QString::fromUtf8(phone);
    c.customerCode = QStringLiteral("KH00") + c.customerId;
    c.address = QString::fromUtf8(address);
    c.customerCategoryId = QStringLiteral("vip");
    return c;
}

// Feeds the picker from fixed sources instead of a database: three customers, one category name
// and a lookup that finds nobody. The picker opens as an overlay inside the window, so a test
// starts it, pumps events, and then reaches its widgets by object name.
class CustomerPickerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.sources.activeIndex = [] {
            return CustomerSearchIndex({pickerDialogCustomer("1", "Nguyễn Quốc Hà", "0987654321", "12 Lê Lợi, Quận 1"),
                                        pickerDialogCustomer("2", "Trần Thị Lan", "0912000111", "5 Hai Bà Trưng"),
                                        pickerDialogCustomer("3", "Trần Văn Bình", "0903000222", "")});
        };
        services.sources.categoryNames.insert(QStringLiteral("vip"), QStringLiteral("Khách VIP"));
        // Records each query and answers at once with no customers, so a test can tell whether the
        // server was asked. It writes to the fixture through this, so the fixture must outlive a
        // running lookup.
        services.sources.lookup = [this](QString query) -> QCoro::Task<std::vector<Customer>> {
            asked << query;
            co_return std::vector<Customer>{};
        };
        window.resize(1024, 720);
        new QVBoxLayout(&window);
        window.show();
        pump();
    }
    // The topmost overlay, or null when none is open. It is asked for afresh on each call because
    // one test opens several pickers in turn.
    QWidget* top() const { return V1OverlayStack::of(&window)->top(); }
    // Returns null when no overlay is open or the name or type does not match. Callers that use
    // the result directly rely on the picker being open and pumped.
    template <class T>
    T* find(const QString& name) const {
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    CustomerPickerServices services;
    QStringList asked;
    QWidget window;
};

TEST_F(CustomerPickerDialogTest, KeysFilterMoveAndPick) {
    // The picker is a coroutine that ends only when the user picks or closes. It is started
    // without being awaited, so the test can send keys while it is open.
    auto pending = test::start(showCustomerPicker(&window, services));
    pump();
    QLineEdit* search = find<QLineEdit>("customerPickerSearch");
    ASSERT_TRUE(search);
    // The search field has the focus from the start, so the cashier can type without a click.
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(find<QListView>("customerPickerList")->model()->rowCount(), 3);
    EXPECT_FALSE(find<QAbstractButton>("customerPickerAdd")->isEnabled()) << "no editor wired";
    // The unaccented "tran" matches "Trần", which leaves customers 2 and 3.
    test::typeText(search, QStringLiteral("tran"));
    EXPECT_EQ(find<QListView>("customerPickerList")->model()->rowCount(), 2);
    // The filter starts on row 0. Down goes to row 1, the second Down stays there, Up returns to 0
    // and the last Down reaches 1, so Enter picks customer 3.
    test::press(search, Qt::Key_Down);
    test::press(search, Qt::Key_Down);  // stays on the last row
    test::press(search, Qt::Key_Up);
    test::press(search, Qt::Key_Down);
    test::press(search, Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    // The first star unwraps the finished coroutine's result; what is checked is the optional
    // customer inside it.
    ASSERT_TRUE(*pending.value());
    EXPECT_EQ((*pending.value())->customerId, QStringLiteral("3"));
    // Local rows matched the filter, so the server was not asked.
    EXPECT_TRUE(asked.isEmpty());

    auto closed = test::start(showCustomerPicker(&window, services));
    pump();
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(closed.finished());
    // Escape ends the picker with no customer, which differs from the walk-in choice: that one
    // returns a customer with an empty id.
    EXPECT_FALSE(*closed.value());
}

TEST_F(CustomerPickerDialogTest, WalkInAndAddNew) {
    auto walkIn = test::start(showCustomerPicker(&window, services));
    pump();
    find<QAbstractButton>("customerPickerWalkIn")->click();
    pump();
    ASSERT_TRUE(walkIn.finished() && *walkIn.value());
    EXPECT_TRUE((*walkIn.value())->customerId.isEmpty());

    // Starts with a value the picker would not pass, so finding nullopt later proves that the
    // editor was really called without a name.
    std::optional<QString> startedWith = QStringLiteral("unset");
    services.addNew = [&](QWidget*, std::optional<QString> name) -> QCoro::Task<std::optional<Customer>> {
        startedWith = name;
        co_return pickerDialogCustomer("9", "Cô Ba", "0900", "");
    };
    auto added = test::start(showCustomerPicker(&window, services));
    pump();
    test::typeText(find<QLineEdit>("customerPickerSearch"), QStringLiteral("0900 1"));
    find<QAbstractButton>("customerPickerAdd")->click();
    pump();
    EXPECT_EQ(startedWith, std::nullopt) << "a phone number is no name";
    ASSERT_TRUE(added.finished() && *added.value());
    EXPECT_EQ((*added.value())->customerId, QStringLiteral("9"));
    EXPECT_FALSE((*added.value())->isDefault);
}

// Saves three pictures per language: the full list, the filtered list and the running server
// search.
TEST_F(CustomerPickerDialogTest, RendersInEachLanguage) {
    // Indexed together with pictureLanguages(), so the two must keep the same order and the same
    // length.
    const QString searching[] = {QStringLiteral("Đang tìm trên máy chủ…"), QStringLiteral("Searching the server…"),
                                 QStringLiteral("Recherche sur le serveur…")};
    for (int i = 0; i < test::pictureLanguages().size(); ++i) {
        const QString language = test::pictureLanguages()[i];
        test::LanguageScope scope(language);
        auto pending = test::start(showCustomerPicker(&window, services));
        pump();
        test::saveWindowIn(&window, QStringLiteral("sale-dialogs"), QStringLiteral("customer_picker"), language);
        test::typeText(find<QLineEdit>("customerPickerSearch"), QStringLiteral("tran"));
        test::press(find<QLineEdit>("customerPickerSearch"), Qt::Key_Down);
        pump();
        test::saveWindowIn(&window, QStringLiteral("sale-dialogs"), QStringLiteral("customer_picker_filtered"), language);
        // No customer matches the text now in the field, so the status line turns to the server
        // search.
        test::typeText(find<QLineEdit>("customerPickerSearch"), QStringLiteral("zzz"));
        pump();
        EXPECT_EQ(find<QLabel>("customerPickerStatus")->text(), searching[i]);
        test::saveWindowIn(&window, QStringLiteral("sale-dialogs"), QStringLiteral("customer_picker_searching"), language);
        // The languages share one window, so each picker has to be closed before the next one
        // opens.
        test::pressFocused(Qt::Key_Escape);
        pump();
        EXPECT_TRUE(pending.finished());
    }
}

}  // namespace
}  // namespace vyk

namespace vyk {
namespace {

// Over the application's own repository: a customer stored while the picker
// is open shows up in the list, and Enter puts the first match on the cart.
class CustomerPickerOverDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Session session;
        session.accountId = QStringLiteral("A1");
        session.userId = QStringLiteral("u2");
        session.username = QStringLiteral("quanly");
        session.locationId = QStringLiteral("L1");
        // The session is set before a test reads the repository or opens the picker, so both work
        // under a signed-in account and location.
        container.read(sessionProvider).set(session);
        window.resize(1024, 720);
        new QVBoxLayout(&window);
        window.show();
        pump();
    }
    // Members are built in this order and destroyed in reverse. The database needs the directory's
    // path, the container needs the database, and the directory must go last.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("picker.sqlite")));
    // The container gets the same database object the tests hold, so a row written directly by a
    // test is seen by the repository and the picker.
    ProviderContainer container{test::withoutDocumentBackEnd({databaseProvider.overrideWithValue(database)})};
    QWidget window;
};

TEST_F(CustomerPickerOverDatabaseTest, AStoredCustomerAppearsAndEnterPicksIt) {
    auto repository = container.read(customerRepositoryProvider);
    repository->upsert(pickerDialogCustomer("1", "Nguyễn Quốc Hà", "0987654321", "12 Lê Lợi"));
    auto pending = test::start(customerPickerOf(container)(&window));
    pump();
    auto* search = V1OverlayStack::of(&window)->top()->findChild<QLineEdit*>(QStringLiteral("customerPickerSearch"));
    ASSERT_TRUE(search);
    test::typeText(search, QStringLiteral("lan"));
    auto* list = V1OverlayStack::of(&window)->top()->findChild<QListView*>(QStringLiteral("customerPickerList"));
    // The only stored customer so far has no "lan" in the name, so the list is empty before the
    // second one is written.
    EXPECT_EQ(list->model()->rowCount(), 0);
    repository->upsert(pickerDialogCustomer("2", "Trần Thị Lan", "0912000111", ""));
    // The new row reaches the open list through the event loop, with the typed filter still
    // applied, so the test waits up to two seconds for it.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 1; }, 2000));
    test::press(search, Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished() && *pending.value());
    EXPECT_EQ((*pending.value())->customerId, QStringLiteral("2"));
    // Hands the picked customer to the current sale, the step that follows a pick, and reads the
    // id back from the sale's state.
    container.read(currentSaleProvider).setCustomer(**pending.value());
    EXPECT_EQ(container.read(currentSaleProvider).state().customerId, QStringLiteral("2"));
}

TEST_F(CustomerPickerOverDatabaseTest, ALookupReplyWrittenWhileOpenShowsTheChangedCustomers) {
    auto repository = container.read(customerRepositoryProvider);
    repository->upsert(pickerDialogCustomer("1", "Nguyễn Quốc Hà", "0987654321", "12 Lê Lợi"));
    repository->upsert(pickerDialogCustomer("2", "Trần Thị Lan", "0912000111", ""));
    // The load counter belongs to the local repository class and not to the interface the provider
    // returns, hence the cast.
    auto local = std::dynamic_pointer_cast<LocalCustomerRepository>(repository);
    ASSERT_TRUE(local);
    auto pending = test::start(customerPickerOf(container)(&window));
    pump();
    auto* search = V1OverlayStack::of(&window)->top()->findChild<QLineEdit*>(QStringLiteral("customerPickerSearch"));
    auto* list = V1OverlayStack::of(&window)->top()->findChild<QListView*>(QStringLiteral("customerPickerList"));
    ASSERT_TRUE(search && list);
    test::typeText(search, QStringLiteral("tran"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    // Taken after the picker has opened and filtered, so a later difference can only come from the
    // writes below.
    const std::int64_t loadsBefore = local->loads();

    // As the server's answer is written: one customer changed, one new.
    const QString replace = QStringLiteral(
        "INSERT OR REPLACE INTO customers (customer_id, customer_name, customer_phone, disp_status, is_dirty, "
        "sync_error_count) VALUES (?, ?, ?, '1', 0, 0)");
    // Both rows go in as one transaction and past the repository's upsert, so the picker can learn
    // of them only through the database. Replacing customer 2 writes the whole row anew, and
    // columns not named in the statement take their defaults.
    database->transaction([&] {
        database->rawUpdate(replace, {QStringLiteral("2"), QStringLiteral("Trần Thị Lan Anh"), QStringLiteral("0912999888")},
                            {QStringLiteral("customers")});
        database->rawUpdate(replace, {QStringLiteral("3"), QStringLiteral("Trần Văn Bình"), QStringLiteral("0903000222")},
                            {QStringLiteral("customers")});
    });
    // Customer 2 still matches "tran" under the new name and customer 3 matches as well, so the
    // count goes from one to two.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }, 2000));
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Trần Thị Lan Anh"), QStringLiteral("Trần Văn Bình")}));
    EXPECT_EQ(local->loads(), loadsBefore) << "only the written customers were read again";
    test::press(search, Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished() && *pending.value());
    // The new phone number proves that Enter picks the refreshed customer and not the copy shown
    // when the picker opened.
    EXPECT_EQ((*pending.value())->customerPhone, QStringLiteral("0912999888"));
}

}  // namespace
}  // namespace vyk
