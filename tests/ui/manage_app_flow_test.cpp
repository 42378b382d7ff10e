// Data management in the whole application: the root on a temporary database
// against the demo store on 127.0.0.1. The manager signs in, opens the shop
// and works the manage screens by keyboard: a product added, found, edited
// and deleted, a customer pushed to the store, a promotion kept through the
// periodic pull.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/manage/customer_manage_list_model.h"
#include "application/manage/product_manage_list_model.h"
#include "application/manage/promotion_list_model.h"
#include "application/providers/database_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "core/pos_settings_notifier.h"
#include "application/sale/product_search_index_provider.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "data/images/product_image_file_store.h"
#include "data/sync/master_data_sync.h"
#include "domain/json.h"
#include "domain/repository/product_repository.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/favorites/favorites_screen.h"
#include "application/favorites/favorite_tile_model.h"
#include "application/favorites/favorites_screen_state.h"
#include "ui/screens/manage/customer_manage_screen.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/screens/manage/manage_hub_screen.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/screens/manage/product_manage_screen.h"
#include "ui/screens/manage/promotion_manage_screen.h"
#include "ui/manage_form_keys.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_pick_with_create.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// Drives the whole application by keyboard against a demo store served inside the test, and checks
// each change in the list on screen and, where it matters, in the local database or the requests
// the store received. SetUp prepares the log, the store and the database; a test then calls
// openTheStoreAs, which builds the root, signs in, opens the shift and waits for the catalogue,
// and must succeed before a page is pushed. Saves and pulls are asynchronous, so the tests wait
// for a visible result before the next key, and look rows up again after a list may have changed.
class ManageAppFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        store = std::make_unique<test::DemoStore>(service, test::DemoStore::builtInSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    void TearDown() override {
        // The root goes while the log, the database and the demo store it uses are still there;
        // only then is the log reset.
        root.reset();
        AppLog::reset();
    }

    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    ProviderContainer& container() { return *root->container(); }

    /// Signs in by keyboard and picks the store `locationId`; its shift opened
    /// by keys. Favourite lists live on the demo's legacy service.
    bool openTheStoreAs(const QString& user, const QString& locationId) {
        AppRoot::Options options;
        // SetUp has already installed the capturing sink, so the root is told not to install a log
        // of its own.
        options.installLog = false;
        // Product pictures are kept in the test's own folder.
        const QString pictures = dir.filePath(QStringLiteral("product_images"));
        // The root gets the fixture's own database, so that data lives in the temporary folder.
        // The picture folder is captured by value because the resolver is called after this
        // function's local variable may be gone.
        options.overrides = {databaseProvider.overrideWithValue(database),
                             shellNeighboursProvider.overrideWithValue(neighbours.hooks),
                             productImageRootProvider.overrideWithValue(ProductImageRootResolver{
                                 [pictures]() -> QCoro::Task<std::optional<QString>> { co_return pictures; }})};
        // Both base addresses point at the demo store, so the current and the legacy service are
        // answered by the same fake.
        root = std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=") + store->baseUrl(),
                                                     QStringLiteral("--legacy-base=") + store->legacyBaseUrl()},
                                         options);
        root->resize(1280, 800);
        root->show();
        if (!test::waitUntil([&] { return root->started(); })) return false;
        // The device remembers the normal sale.
        auto pending = test::start(test::asDone(container().read(posSettingsProvider).update([](PosSettings s) {
            // The update receives a copy of the settings, changes one field and returns the whole,
            // so the other settings are kept.
            s.lastSaleMode = SaleMode::normal;
            return s;
        })));
        // The settings update is asynchronous; it must be finished before sign-in goes on, or the
        // shop could open with the earlier sale mode.
        if (!test::waitUntil([&] { return pending.finished(); })) return false;
        if (!test::signInAndPickStore(*root, user, store->signIn().password, store->signIn().domain,
                                      [&](const LocationInfo& shop) { return shop.locationId == locationId; }))
            return false;
        EXPECT_TRUE(test::waitUntil([&] { return path() != QLatin1String("/location"); }, 15000))
            << path().toStdString();
        test::takeTheCounter(*root);
        if (!test::openShiftByKeys(root.get())) return false;
        // The catalogue of the shop, as the pull after store selection brings it.
        auto pulled = test::start(container().read(masterDataSyncProvider)->syncAll(true));
        // A pull that does not finish is recorded as a failure but does not stop here; the last
        // wait decides the result.
        EXPECT_TRUE(test::waitUntil([&] { return pulled.finished(); }, 30000));
        // A finished pull is not enough: the tests find products by search and in lists, so
        // success means that the index holds at least one.
        return test::waitUntil([&] { return container().read(productSearchIndexProvider).size() > 0; });
    }

    template <typename Page>
    Page* waitForPage() { return test::waitForPage<Page>(*root); }

    /// The hub's card for `area`, focused and pressed by Space.
    void openFromHub(const QString& area) {
        auto* hub = waitForPage<ManageHubScreen>();
        // These assertions leave only this helper, not the calling test. The caller notices when
        // it waits for the page and checks the pointer it gets.
        ASSERT_NE(hub, nullptr);
        auto* card = hub->findChild<QWidget*>(QStringLiteral("manageHubCard_") + area);
        ASSERT_NE(card, nullptr);
        card->setFocus();
        test::press(card, Qt::Key_Space);
    }

    V1TextInput* dialogField(const QString& name) { return test::shownTextInput(root.get(), name); }
    void retype(V1TextInput* field, const QString& text) { test::retype(field, text); }
    void saveByKeys() { test::saveFormByKeys(root.get()); }

    bool dialogClosed(const QString& field) {
        // The form counts as closed when the named input is gone. If it stays, each error line in
        // the tree is added to the test's failures, so the reason a save was refused can be read
        // in the output.
        const bool closed = test::waitTextInputGone(root.get(), field);
        if (!closed) {
            for (QLabel* line : root->findChildren<QLabel*>(QStringLiteral("manageErrorLine")))
                ADD_FAILURE() << "still open: " << line->text().toStdString();
        }
        return closed;
    }

    /// The visible button reading one of `texts` (a confirm dialog's answer,
    /// in the language the application runs in).
    V1Button* buttonReading(const QStringList& texts) {
        V1Button* found = nullptr;
        // The wait's own result is not needed, since found tells the same: null after a timeout,
        // which callers must check. If several visible buttons match, the last one in the tree is
        // returned.
        test::waitUntil([&] {
            for (V1Button* button : root->findChildren<V1Button*>())
                if (button->isVisible() && texts.contains(button->text())) found = button;
            return found != nullptr;
        });
        return found;
    }

    std::optional<Product> storedProduct(const QString& id) { return test::storedMinimartProduct(container(), id); }

    /// Requests posted to a path containing `area` whose body names `name`.
    int postsNaming(const QString& area, const QString& name) const {
        // Counts over all requests recorded since the fixture was made, and both tests are by
        // containment: a later post of the same item under the same name would raise the number as
        // well.
        int count = 0;
        for (const test::RecordedRequest& request : service.requests())
            if (request.method == "POST" && request.path.contains(area) &&
                QString::fromUtf8(request.body).contains(name))
                ++count;
        return count;
    }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the fixture has let go of the database file inside it.
    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    // Declared before store, which is built on it, so the service outlives the store.
    test::FakeWebService service;
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    test::RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;
    // Takes effect when the fixture is constructed, before SetUp, and lasts until the fixture is
    // destroyed.
    test::LanguageScope english{QStringLiteral("en")};
};

TEST_F(ManageAppFlowTest, ManagerAddsFindsEditsAndDeletesAProductThenAddsACustomerAndAPromotion) {
    ASSERT_TRUE(openTheStoreAs(QStringLiteral("quanly"), test::DemoStore::kMinimartId));
    root->router()->push(QStringLiteral("/manage"));

    // The hub opens on its first card: Enter opens the products, it does not leave.
    auto* hub = waitForPage<ManageHubScreen>();
    ASSERT_NE(hub, nullptr);
    QWidget* firstCard = hub->findChild<QWidget*>(QStringLiteral("manageHubCard_products"));
    ASSERT_NE(firstCard, nullptr);
    // The key below goes to whatever has the focus, so the test waits until the hub has put it on
    // the first card by itself; setting it here would hide a hub that does not.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == firstCard; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    test::pressFocused(Qt::Key_Return);

    // Products: the add button opens the dialog; name and price typed, saved on the store.
    auto* products = waitForPage<ProductManageScreen>();
    ASSERT_NE(products, nullptr);
    // Rows must be present before the dialog is opened, so the page has loaded its list first.
    ASSERT_TRUE(test::waitUntil([&] { return products->model()->rowCount() > 0; }));
    auto* add = products->findChild<QWidget*>(QStringLiteral("productManageAdd"));
    ASSERT_NE(add, nullptr);
    add->setFocus();
    test::press(add, Qt::Key_Space);
    V1TextInput* name = dialogField(QStringLiteral("productName"));
    ASSERT_NE(name, nullptr);
    retype(name, QStringLiteral("Bánh mì que"));
    V1TextInput* price = dialogField(QStringLiteral("productPrice"));
    ASSERT_NE(price, nullptr);
    retype(price, QStringLiteral("5000"));
    // A photo picked for it: Space on "Select Image", the chosen file shrunk on a worker.
    auto* picture = root->findChild<ImagePickField*>();
    ASSERT_NE(picture, nullptr);
    const QString photo = dir.filePath(QStringLiteral("banh-mi.jpg"));
    {
        // Large and in the ratio 4:3 on purpose: the size check further down needs a picture that
        // has to be shrunk.
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(QColor(0xc8, 0x8a, 0x3c));
        ASSERT_TRUE(image.save(photo, "JPEG"));
    }
    // Replaces the file chooser with a coroutine that returns the prepared path, so no system
    // dialog opens and blocks the test.
    picture->setChooser([photo]() -> QCoro::Task<std::optional<QString>> { co_return photo; });
    picture->pickButton()->setFocus();
    test::press(picture->pickButton(), Qt::Key_Space);
    // Both conditions are needed: the picture is ready only when there is encoded data and the
    // worker has finished. Saving earlier could send the product without its photo.
    ASSERT_TRUE(test::waitUntil([&] { return picture->state().base64() && !picture->state().busy(); }));
    // The store wants a category: Down on the drop-down picks the first one.
    auto* category = root->findChild<V1PickWithCreate*>(QStringLiteral("productCategory"));
    ASSERT_NE(category, nullptr);
    category->dropdown()->setFocus();
    test::press(category->dropdown(), Qt::Key_Down);
    EXPECT_FALSE(category->dropdown()->currentValue().toString().isEmpty());
    saveByKeys();
    ASSERT_TRUE(dialogClosed(QStringLiteral("productName")));
    // Exactly one: a save triggered twice by the keys would count 2. It is read without a wait, so
    // the post must have gone out before the dialog closes.
    EXPECT_EQ(postsNaming(QStringLiteral("product"), QStringLiteral("Bánh mì que")), 1);

    // Typing on the list filters it accent-free: the new product is found.
    products->list()->setFocus();
    test::typeText(products->list(), QStringLiteral("banh mi"));
    EXPECT_EQ(products->filter()->text(), QStringLiteral("banh mi"));
    ASSERT_TRUE(test::waitUntil([&] {
        for (int row = 0; row < products->model()->rowCount(); ++row)
            if (products->model()->product(row).productName == QStringLiteral("Bánh mì que")) return true;
        return false;
    }));
    // The search below has no end check of its own. It relies on the wait above having just seen
    // the row, with no events processed in between, so keep the two together.
    int row = 0;
    while (products->model()->product(row).productName != QStringLiteral("Bánh mì que")) ++row;
    // Copied, because the row number stops being reliable once the list changes; from here on the
    // product is known by its id.
    const QString productId = products->model()->product(row).productId;
    EXPECT_FALSE(productId.isEmpty());
    // The store keeps the picture under a new version; the tiles' picture files have it now.
    ASSERT_TRUE(test::waitUntil([&] { return store->uploadedPicture(productId).has_value(); }));
    EXPECT_EQ(store->uploadedPicture(productId)->version, 2);
    // The 1600 x 1200 photo arrives as 400 x 300: both sides divided by four, the ratio kept.
    EXPECT_EQ(QImage::fromData(store->uploadedPicture(productId)->bytes).size(), QSize(400, 300));
    const auto files = ProductImageFileStore::current();
    ASSERT_NE(files, nullptr);
    // Shows that the folder override took effect and the pictures are not written outside the
    // test's own directory.
    EXPECT_TRUE(files->directory().startsWith(dir.path()));
    EXPECT_TRUE(files->fileFor(productId).has_value());

    // Enter edits the current row: the price becomes 6000.
    products->list()->setFocus();
    products->list()->setCurrentIndex(products->model()->index(row));
    test::pressFocused(Qt::Key_Return);
    // Fetched again because the earlier pointer belonged to the add dialog, which is closed.
    price = dialogField(QStringLiteral("productPrice"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(dialogField(QStringLiteral("productName"))->text(), QStringLiteral("Bánh mì que"));
    retype(price, QStringLiteral("6000"));
    saveByKeys();
    ASSERT_TRUE(dialogClosed(QStringLiteral("productName")));
    // The database is read again on each poll; a product not found there counts as not yet stored,
    // not as an error.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto stored = storedProduct(productId);
        return stored && stored->price == Decimal(6000);
    }));

    // Delete asks; the answer removes it from the list.
    ASSERT_TRUE(test::waitUntil([&] {
        // The edit may have reloaded or reordered the list, so the row is found again by id before
        // it is made current; an old number could delete another product.
        for (int r = 0; r < products->model()->rowCount(); ++r)
            if (products->model()->product(r).productId == productId) {
                row = r;
                return true;
            }
        return false;
    }));
    products->list()->setFocus();
    products->list()->setCurrentIndex(products->model()->index(row));
    test::pressFocused(Qt::Key_Delete);
    V1Button* yes = buttonReading({QStringLiteral("Delete"), QStringLiteral("Xóa")});
    ASSERT_NE(yes, nullptr);
    yes->setFocus();
    test::press(yes, Qt::Key_Space);
    // Holds only after a full pass over the rows finds no such id. The check after it makes sure
    // the product is gone from the database too, and not just hidden by the filter.
    ASSERT_TRUE(test::waitUntil([&] {
        for (int r = 0; r < products->model()->rowCount(); ++r)
            if (products->model()->product(r).productId == productId) return false;
        return true;
    }));
    EXPECT_FALSE(storedProduct(productId).has_value());

    // Escape clears the filter, then goes back to the hub.
    products->list()->setFocus();
    // The filter still holds "banh mi" from above, so the first Escape only empties it; the second
    // finds it empty and leaves the page.
    test::pressFocused(Qt::Key_Escape);
    EXPECT_TRUE(products->filter()->text().isEmpty());
    test::pressFocused(Qt::Key_Escape);

    // Customers: the new customer is stored and sent to the store once.
    openFromHub(QStringLiteral("customers"));
    auto* customers = waitForPage<CustomerManageScreen>();
    ASSERT_NE(customers, nullptr);
    auto* addCustomer = customers->findChild<QWidget*>(QStringLiteral("customerManageAdd"));
    ASSERT_NE(addCustomer, nullptr);
    addCustomer->setFocus();
    test::press(addCustomer, Qt::Key_Space);
    V1TextInput* customerName = dialogField(QStringLiteral("customerName"));
    ASSERT_NE(customerName, nullptr);
    retype(customerName, QStringLiteral("Chị Hoa Bánh Mì"));
    test::press(customerName->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(dialogClosed(QStringLiteral("customerName")));
    ASSERT_TRUE(test::waitUntil([&] {
        for (int r = 0; r < customers->model()->rowCount(); ++r)
            if (customers->model()->customer(r).customerName == QStringLiteral("Chị Hoa Bánh Mì")) return true;
        return false;
    }));
    // The customer is in the list before the store has been told, so the post is waited for
    // separately.
    ASSERT_TRUE(test::waitUntil([&] { return postsNaming(QStringLiteral("customer"), QStringLiteral("Chị Hoa Bánh Mì")) > 0; }, 15000));
    // Gives a second post time to turn up; without it the count of 1 could be read before a
    // duplicate is sent.
    test::pump(20);
    EXPECT_EQ(postsNaming(QStringLiteral("customer"), QStringLiteral("Chị Hoa Bánh Mì")), 1);
    customers->list()->setFocus();
    // Nothing was typed into this list's filter, so one Escape is enough to return to the hub.
    test::pressFocused(Qt::Key_Escape);

    // Promotions: 10 % stored here and still listed after the periodic pull.
    openFromHub(QStringLiteral("promotions"));
    auto* promotions = waitForPage<PromotionManageScreen>();
    ASSERT_NE(promotions, nullptr);
    promotions->addButton()->setFocus();
    test::press(promotions->addButton(), Qt::Key_Space);
    V1TextInput* programName = dialogField(QStringLiteral("promotionName"));
    ASSERT_NE(programName, nullptr);
    retype(programName, QStringLiteral("Giảm 10% bánh mì"));
    V1TextInput* percent = dialogField(QStringLiteral("promotionPercent"));
    ASSERT_NE(percent, nullptr);
    retype(percent, QStringLiteral("10"));
    auto* savePromotion = root->findChild<V1Button*>(QStringLiteral("promotionSave"));
    ASSERT_NE(savePromotion, nullptr);
    savePromotion->setFocus();
    test::press(savePromotion, Qt::Key_Space);
    ASSERT_TRUE(dialogClosed(QStringLiteral("promotionName")));
    // Shared by the checks before and after the pull. It reads the model afresh on each call and
    // looks for the name inside the row's display text, which may hold more than the name.
    const auto listsTheProgram = [&] {
        for (int r = 0; r < promotions->model()->rowCount(); ++r)
            if (promotions->model()->index(r).data(Qt::DisplayRole).toString().contains(QStringLiteral("Giảm 10% bánh mì")))
                return true;
        return false;
    };
    ASSERT_TRUE(test::waitUntil(listsTheProgram));
    // The periodic pull is run by hand, so the test does not depend on its timer. Pumping
    // afterwards lets the list react, so a program dropped by the pull would be missed in the last
    // check.
    auto tick = test::start(container().read(masterDataSyncProvider)->pullTick());
    ASSERT_TRUE(test::waitUntil([&] { return tick.finished(); }, 30000));
    test::pump(20);
    EXPECT_TRUE(listsTheProgram());
}

TEST_F(ManageAppFlowTest, ManagerMakesAFavouriteListAtTheRestaurant) {
    ASSERT_TRUE(openTheStoreAs(QStringLiteral("quanly"), test::DemoStore::kRestaurantId));
    root->router()->push(QStringLiteral("/favorites"));
    auto* screen = waitForPage<FavoritesScreen>();
    ASSERT_NE(screen, nullptr);
    QWidget* addFirst = nullptr;
    // The button has to be visible and not only present, since it takes the focus and a key next.
    ASSERT_TRUE(test::waitUntil([&] {
        addFirst = screen->findChild<QWidget*>(QStringLiteral("favoritesAddFirst"));
        return addFirst && addFirst->isVisible();
    }, 15000));

    // The first list: its name typed into the prompt, Enter saves it.
    addFirst->setFocus();
    test::press(addFirst, Qt::Key_Space);
    QLineEdit* nameLine = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        auto* field = root->findChild<QWidget*>(QStringLiteral("favoriteNameField"));
        // Set back to null on each poll while the prompt is missing or hidden, so nameLine is
        // never left pointing at a line that is not on screen.
        nameLine = field && field->isVisible() ? field->findChild<QLineEdit*>() : nullptr;
        return nameLine != nullptr;
    }));
    test::typeText(nameLine, QStringLiteral("Món hay gọi"));
    test::press(nameLine, Qt::Key_Return);
    // The chip alone is not enough: the state must also be idle, so the save of the new list is
    // over before dishes are added to it.
    ASSERT_TRUE(test::waitUntil([&] { return screen->chips().size() == 1 && !screen->state().busy(); }));

    // The add tile opens the picker; each dish found without accents, Down and Space tick it.
    screen->tiles()->setFocus();
    // The new list has no dishes yet, so row 0 is the tile that adds them.
    screen->tiles()->setCurrentIndex(screen->tileModel()->index(0));
    test::press(screen->tiles(), Qt::Key_Return);
    QLineEdit* search = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        auto* field = root->findChild<QWidget*>(QStringLiteral("favoritePickerSearch"));
        search = field && field->isVisible() ? field->findChild<QLineEdit*>() : nullptr;
        return search != nullptr;
    }));
    auto* picker = root->findChild<QListView*>(QStringLiteral("favoritePickerList"));
    ASSERT_NE(picker, nullptr);
    int ticked = 0;
    for (const QString& dish : {QStringLiteral("pho bo tai"), QStringLiteral("ca phe sua da")}) {
        search->setFocus();
        // Removes the dish typed in the round before, which would otherwise be joined to the new
        // text; in the first round the field is empty and this changes nothing.
        search->selectAll();
        test::press(search, Qt::Key_Backspace);
        test::typeText(search, dish);
        ASSERT_TRUE(test::waitUntil([&] { return picker->model()->rowCount() >= 1; })) << dish.toStdString();
        // Down in the search field leads into the results, and Space then ticks the current one.
        test::press(search, Qt::Key_Down);
        test::press(picker, Qt::Key_Space);
        ++ticked;
        // The chip's label ends in the number of dishes: "(1)" after the first round, "(2)" after
        // the second. Waiting for the state to be idle as well keeps the next tick from starting
        // during a save.
        ASSERT_TRUE(test::waitUntil([&] {
            return screen->chips()[0]->text().endsWith(QStringLiteral("(%1)").arg(ticked)) && !screen->state().busy();
        })) << screen->chips()[0]->text().toStdString();
    }
    auto* done = root->findChild<QAbstractButton*>(QStringLiteral("favoritePickerDone"));
    ASSERT_NE(done, nullptr);
    done->setFocus();
    test::press(done, Qt::Key_Space);
    EXPECT_EQ(screen->chips()[0]->text(), QStringLiteral("Món hay gọi (2)"));
    // The store was sent the list with both dishes.
    const QString pho = QStringLiteral("2024120500050000116");
    const QString coffee = QStringLiteral("2024120500050000139");
    // One request must carry both ids. What is sent after the first tick names only one dish and
    // does not satisfy this.
    EXPECT_TRUE(test::waitUntil([&] {
        for (const test::RecordedRequest& request : service.requests()) {
            const QString body = QString::fromUtf8(request.body);
            if (request.method != "GET" && body.contains(pho) && body.contains(coffee)) return true;
        }
        return false;
    }));
    // Two dishes and the add tile make three rows.
    ASSERT_TRUE(test::waitUntil([&] { return screen->tileModel()->rowCount() == 3; }));
    QStringList names;
    for (int row = 0; row < 3; ++row)
        if (!screen->tileModel()->index(row).data(FavoriteTileModel::IsAddTileRole).toBool())
            names << screen->tileModel()->index(row).data(Qt::DisplayRole).toString();
    // Sorted so that the check does not depend on the order of the tiles; the add tile was left
    // out by its role, not by its position.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cà phê sữa đá"), QStringLiteral("Phở bò tái")}));
}

}  // namespace
}  // namespace vyk
