// The sale path in the whole application on the demo store's minimart: a
// promotion made on the terminal applying at the cart, the product editor's
// price guard and new groups, a product saved without a group, two invoices
// of one order reaching the store, and a shift that cannot be opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "application/access/permission_guards.h"
#include "application/manage/promotion_list_model.h"
#include "application/providers/http_providers.h"
#include "application/sale/quick/quick_catalogue.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "application/providers/sync_providers.h"
#include "application/shift/shift_texts.h"
#include "core/counter/counter_permission_set.h"
#include "data/remote/http_body.h"
#include "data/remote/http_client.h"
#include "data/sync/sync_engine.h"
#include "domain/ids.h"
#include "domain/json.h"
#include "domain/repository/product_repository.h"
#include "l10n/app_localizations.h"
#include "cart/cart_test_support.h"
#include "ui/manage_form_keys.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/manage/manage_hub_screen.h"
#include "ui/screens/manage/product_edit_dialog.h"
#include "ui/screens/manage/promotion_manage_screen.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/pos/quick_sale_painting.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_pick_with_create.h"
#include "ui/widgets/tile_grid_view.h"

namespace vyk {
namespace {

const QString kBeerId = QStringLiteral("2024120500050000001");  // SP00001, 15 000 đ
const QString kFoodGroupId = QStringLiteral("2024120500040000005");  // the minimart's default group

// Drives the whole application in normal sale mode. The helpers below bind the shared form and
// page functions to this test's root widget, so a test names just the field or page it means.
class SalePathAppTest : public test::MinimartSaleApp {
protected:
    SalePathAppTest() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}

    /// Starts the demo store again from `seed` (before the application starts).
    void reseed(const Json& seed) {
        // The old store is destroyed first. The assignment alone would build the new store while
        // the old one still lived, and both take the same service.
        store.reset();
        store = std::make_unique<test::DemoStore>(service, seed);
        // The invoice log callback belongs to the store object, so the replacement needs its own,
        // writing to the same storeLog.
        store->setInvoiceLog([this](const QString& line) { storeLog << line; });
    }

    // Returns null when another screen, or none, comes up. A gtest ASSERT cannot be used in a
    // function that returns a value, so this one records the failure and the caller has to stop on
    // null.
    NormalSaleScreen* openTheShopAs(const QString& user) {
        auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(user));
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // The page is looked for under root, so the application must already have been started.
    template <typename Page>
    Page* waitForPage() { return test::waitForPage<Page>(*root); }
    V1TextInput* dialogField(const QString& name) { return test::shownTextInput(root.get(), name); }
    void retype(V1TextInput* field, const QString& text) { test::retype(field, text); }
    void saveByKeys() { test::saveFormByKeys(root.get()); }
    bool dialogClosed(const QString& field) { return test::waitTextInputGone(root.get(), field); }

    /// The visible error line of the open form ("" when none shows).
    QString formError() {
        // The search also finds lines of hidden forms and lines still empty, so the first one that
        // is both visible and filled counts.
        for (QLabel* line : root->findChildren<QLabel*>(QStringLiteral("manageErrorLine")))
            if (line->isVisible() && !line->text().isEmpty()) return line->text();
        return {};
    }

    // Reads the product on the terminal's side, through the application's container.
    // storeProductNamed looks at the demo store's own data instead, so the two together tell a
    // local save from one that arrived.
    std::optional<Product> storedProduct(const QString& id) { return test::storedMinimartProduct(container(), id); }

    /// The demo store's product row named `name`, if any.
    std::optional<Json> storeProductNamed(const QString& name) {
        // Gives back a copy of the first row with that name, so it stays usable when the store's
        // data changes later.
        for (const Json& row : json::member(store->data(), "products"))
            if (json::textOr(json::member(row, "product_name")) == name) return row;
        return std::nullopt;
    }

    /// Opens the product editor from the running application (on `existing`,
    /// or a new product); the pending call.
    auto openProductEditor(std::optional<Product> existing) {
        // The call stays pending while the dialog is open. Tests use this: an unfinished call
        // means the dialog still waits, and the finished value tells whether something was saved.
        return test::start(showProductEditDialog(root.get(), container(), std::move(existing)));
    }
};

// Goes the way a manager would: from the sale screen to the manage hub, through the promotion
// dialog, and back to the counter to sell.
TEST_F(SalePathAppTest, APromotionMadeInTheDialogAppliesAtTheCart) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    // The hub is pushed over the sale page, which is why popping the router further down leads
    // back to the counter.
    root->router()->push(QStringLiteral("/manage"));
    auto* hub = waitForPage<ManageHubScreen>();
    ASSERT_NE(hub, nullptr);
    auto* card = hub->findChild<QWidget*>(QStringLiteral("manageHubCard_promotions"));
    ASSERT_NE(card, nullptr);
    // The card is opened by focus and Space, so this also covers the hub's keyboard path.
    card->setFocus();
    test::press(card, Qt::Key_Space);
    auto* promotions = waitForPage<PromotionManageScreen>();
    ASSERT_NE(promotions, nullptr);
    promotions->addButton()->setFocus();
    test::press(promotions->addButton(), Qt::Key_Space);
    // Ten per cent off the whole invoice, every day, all day.
    retype(dialogField(QStringLiteral("promotionName")), QStringLiteral("Giảm 10% cả ngày"));
    retype(dialogField(QStringLiteral("promotionPercent")), QStringLiteral("10"));
    auto* save = root->findChild<V1Button*>(QStringLiteral("promotionSave"));
    ASSERT_NE(save, nullptr);
    save->setFocus();
    test::press(save, Qt::Key_Space);
    // The name field going away is the sign that the form accepted the promotion. A refused form
    // would still show it and fail here.
    ASSERT_TRUE(dialogClosed(QStringLiteral("promotionName")));

    // Back at the counter: one can of beer, and the invoice carries the 10 %.
    for (int back = 0; back < 3 && path() != QLatin1String("/pos/normal"); ++back) {
        // At most three pops, and none once the path is the sale screen's. The pump after each pop
        // lets the router settle before path() is read again.
        root->router()->pop();
        test::pump();
    }
    NormalSaleScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Searched again on each pass, because the screen counts once it exists and is visible
        // again after the pages above it have gone.
        screen = root->findChild<NormalSaleScreen*>();
        return screen && screen->isVisible();
    }));
    // The management pages had the focus, so it is put back in the search field before the sale is
    // made by keys.
    screen->searchField()->lineEdit()->setFocus();
    ASSERT_NO_FATAL_FAILURE(sellOneByKeys(screen, QStringLiteral("SP00001")));
    // The percentage of the whole invoice is compared, not an amount. On one beer at 15 000 đ, 10
    // % would be 1 500 đ.
    EXPECT_EQ(cart().reductionPercent, Decimal(10));
    // The log is searched as well, because a time-of-day check that failed would leave its trace
    // there and not in the cart.
    for (const QString& line : sink->lines())
        EXPECT_FALSE(line.contains(QStringLiteral("promotion time-of-day check failed"))) << line.toStdString();
}

// Two things in one open editor: a group added from inside it, then a price change refused by the
// counter role. The order matters, since the refusal leaves the editor open.
TEST_F(SalePathAppTest, TheProductEditorRefusesAPriceByTheCounterRoleAndMakesGroupsWithTheGroupForm) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    // Read before the editor opens, so the dialog starts from the stored product with its price of
    // 15 000.
    const auto beer = storedProduct(kBeerId);
    ASSERT_TRUE(beer.has_value());
    auto pending = openProductEditor(beer);

    // "Add group" opens the shared group form over the store's categories.
    auto* category = root->findChild<V1PickWithCreate*>(QStringLiteral("productCategory"));
    // The dialog may take a few turns of the event loop to show, so the field is looked up until
    // it is visible. The pointer is then good for finding the button inside it.
    ASSERT_TRUE(test::waitUntil([&] {
        category = root->findChild<V1PickWithCreate*>(QStringLiteral("productCategory"));
        return category && category->isVisible();
    }));
    // Takes the first button found inside the picker, so a further button placed before it there
    // would change what this presses.
    auto* addGroup = category->findChild<V1Button*>();
    ASSERT_NE(addGroup, nullptr);
    addGroup->setFocus();
    test::press(addGroup, Qt::Key_Space);
    ASSERT_TRUE(test::waitShownChild(root.get(), QStringLiteral("groupParentField")));
    auto* groupName = dialogField(QStringLiteral("groupNameField"));
    ASSERT_NE(groupName, nullptr);
    // The blanks around the name are deliberate: the dropdown below must show it trimmed, as "Bia
    // nhập khẩu".
    test::typeText(groupName->lineEdit(), QStringLiteral("  Bia nhập khẩu "));
    test::press(groupName->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(test::waitGoneChild(root.get(), QStringLiteral("groupNameField")));
    // Waits for the new group to be chosen in the editor, not merely created. The picker is looked
    // up afresh in case it was rebuilt with the new list.
    ASSERT_TRUE(test::waitUntil([&] {
        category = root->findChild<V1PickWithCreate*>(QStringLiteral("productCategory"));
        return category && category->dropdown()->currentValue().toString() == QStringLiteral("Bia nhập khẩu");
    }));

    // The person at the counter may not change prices: the counter's own,
    // role-named refusal shows and the dialog stays open.
    retype(dialogField(QStringLiteral("productPrice")), QStringLiteral("16000"));
    saveByKeys();
    // The expected sentence is built by the application's own function in the current language, so
    // a change of wording does not break the test. What is fixed here is the role name, the
    // permission and counter mode.
    const QString expected = counterDeniedMessage({QStringLiteral("Quản lý")}, QStringLiteral("counter.edit_price"),
                                                  appL10n(), /*counterMode=*/true);
    ASSERT_TRUE(test::waitUntil([&] { return formError() == expected; })) << formError().toStdString();
    EXPECT_TRUE(dialogField(QStringLiteral("productPrice"))->isVisible());
    // A dialog that had shown the error and closed anyway would have finished this call.
    EXPECT_FALSE(pending.finished());
    // The refused 16 000 must not have reached the terminal's data either.
    EXPECT_EQ(storedProduct(kBeerId)->price, Decimal(15000));
}

// The counterpart of the refusal above: the same edit from 15 000 to 16 000, by a cashier, in a
// store where the parameter allows it.
TEST_F(SalePathAppTest, ACashierAllowedToChangePricesAtTheCartChangesOneInTheProductEditor) {
    // A store without counter roles that lets every cashier change prices.
    Json seed = test::DemoStore::builtInSeed();
    // With this feature off the container holds no counter permission set, which is checked below
    // once the shop is open.
    seed["account"]["features"]["role_perm"] = false;
    for (Json& param : seed["params"])
        if (param["param_name"] == "SP_SELL_EDIT_PRICE") param["param_value"] = "1";
    // Two stores to choose from, so the store list waits for a pick.
    for (Json& user : seed["users"])
        if (user["user_name"] == "thungan")
            user["roles_by_location"][test::DemoStore::kRestaurantId.toStdString()] = Json::array({"NVTN"});
    // All changes to the seed come before this call, because the new store is built from it here.
    reseed(seed);
    ASSERT_NE(openTheShopAs(QStringLiteral("thungan")), nullptr);
    // Guards the test's premise. With a permission set present, the price change could pass or
    // fail because of a role and not because of the parameter.
    ASSERT_FALSE(container().read(counterPermissionsProvider).has_value());
    const auto beer = storedProduct(kBeerId);
    ASSERT_TRUE(beer.has_value());

    auto pending = openProductEditor(beer);
    retype(dialogField(QStringLiteral("productPrice")), QStringLiteral("16000"));
    saveByKeys();
    // On failure the form's own error line is printed, which tells a refusal from a dialog that is
    // merely slow.
    ASSERT_TRUE(dialogClosed(QStringLiteral("productPrice"))) << formError().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    // An empty result counts as false, so a dialog that was closed without saving does not pass.
    EXPECT_TRUE(pending.value().value_or(false));
    // Waits for the terminal's copy of the product, as the new price may arrive there after the
    // dialog has closed.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto stored = storedProduct(kBeerId);
        return stored && stored->price == Decimal(16000);
    }));
}

// Fills in just a name and a price. The group field is left alone, and the row in the store must
// still carry the default group.
TEST_F(SalePathAppTest, AProductSavedWithoutAGroupGoesToTheStoresDefaultGroup) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    auto pending = openProductEditor(std::nullopt);
    retype(dialogField(QStringLiteral("productName")), QStringLiteral("Kẹo gừng Huế"));
    retype(dialogField(QStringLiteral("productPrice")), QStringLiteral("12000"));
    saveByKeys();
    ASSERT_TRUE(dialogClosed(QStringLiteral("productName"))) << formError().toStdString();
    // Read once, without waiting: when the dialog has closed, the row must already be in the demo
    // store.
    const auto row = storeProductNamed(QStringLiteral("Kẹo gừng Huế"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(json::textOr(json::member(*row, "default_product_category_id")), kFoodGroupId);
}

// Both invoices share the order code in two fields. A store or queue that told invoices apart by
// the order would keep one of them and lose the other payment.
TEST_F(SalePathAppTest, TwoInvoicesOfOneOrderBothReachTheStore) {
    NormalSaleScreen* screen = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(sellOneByKeys(screen, QStringLiteral("SP00001")));

    // A deposit order paid in two steps: two invoices naming one order.
    const QString orderCode = QStringLiteral("DH.241216.1.00001");
    // Each call copies the cart and gives the copy its own id and code, so step 1 becomes
    // BL.241216.1.00001 and step 2 BL.241216.1.00002. Lines and amounts stay the same, which
    // leaves id and code as the difference.
    auto invoiceOfTheOrder = [&](int step) {
        SaleDocument invoice = cart();
        invoice.id = genNextId(QStringLiteral("T"));
        invoice.code = QStringLiteral("BL.241216.1.0000%1").arg(step);
        invoice.originOrderCode = orderCode;
        invoice.refTransactionCode = orderCode;
        invoice.dispStatus = QStringLiteral("1");
        return invoice;
    };
    // Kept as variables, because the first one is queued a second time below and must then have
    // the same id and code.
    SaleDocument first = invoiceOfTheOrder(1);
    SaleDocument second = invoiceOfTheOrder(2);
    const auto engine = container().read(syncEngineProvider);
    engine->enqueueInvoice(first, [] {});
    engine->enqueueInvoice(second, [] {});
    // The queue is sent in the background, hence the long wait. The count must be exactly two.
    ASSERT_TRUE(test::waitUntil([&] { return store->invoices().size() == 2; }, 15000)) << store->invoices().size();
    QStringList codes;
    for (const Json& row : store->invoices()) codes << json::textOr(json::member(row, "invoice_code"));
    // The order of arrival is not part of the check, so the codes are sorted. The expected list is
    // already ascending.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{*first.code, *second.code}));

    // The first sent again is still the one invoice the store holds.
    engine->enqueueInvoice(first, [] {});
    // The push is awaited before counting. Otherwise the count could still be two simply because
    // the repeated invoice had not left the terminal.
    auto pushed = test::start(engine->pushPending(true));
    ASSERT_TRUE(test::waitUntil([&] { return pushed.finished(); }, 15000));
    EXPECT_EQ(store->invoices().size(), 2u);
}

// Posts straight to the demo store, past the queue, to pin down how the store itself tells
// invoices apart.
TEST_F(SalePathAppTest, TheDemoStoreKeepsTwoInvoicesThatShareAnOriginButNotACode) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    const auto http = container().read(v3HttpClientProvider);
    // Bodies of the older form, both naming the order as their origin.
    auto post = [&](const QString& code) {
        // The two bodies differ in invoiceCode alone; location, origin and amount are equal.
        Json body = Json::object();
        body["locationId"] = test::DemoStore::kMinimartId.toStdString();
        body["invoiceCode"] = code.toStdString();
        body["originInvoiceCode"] = "DH.241216.1.00001";
        body["amount"] = "15000";
        auto sent = test::start(http->post(QStringLiteral("invoice"), HttpBody::json(std::move(body))));
        // Each answer is awaited, so the posts reach the store one after the other and the counts
        // below are settled.
        EXPECT_TRUE(test::waitUntil([&] { return sent.finished(); }));
    };
    post(QStringLiteral("BL.241216.1.00001"));
    post(QStringLiteral("BL.241216.1.00002"));
    EXPECT_EQ(store->invoices().size(), 2u);
    // The second code again: the count stays at two, so a known code replaces or is ignored, but
    // does not add an invoice.
    post(QStringLiteral("BL.241216.1.00002"));
    EXPECT_EQ(store->invoices().size(), 2u);
}

// Signs in step by step and stops at the screen for opening a shift, so that the database can be
// broken before the opening amount is entered.
TEST_F(SalePathAppTest, AShiftThatCannotBeOpenedIsExplainedPlainly) {
    startApp();
    ASSERT_TRUE(test::signInAndPickStore(*root, QStringLiteral("quanly"), store->signIn().password,
                                         store->signIn().domain,
                                         [](const LocationInfo& shop) { return shop.locationType == QLatin1String("1"); }));
    // The shift screen is reached from the sale page, so the route has to be there before the
    // counter is taken.
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/pos/normal"); }, 15000));
    test::takeTheCounter(*root);
    StartShiftScreen* shift = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        shift = root->findChild<StartShiftScreen*>();
        return shift && shift->isVisible();
    }, 15000));
    // The terminal's database refuses the write.
    database->execute(QStringLiteral("ALTER TABLE sync_queue RENAME TO sync_queue_gone"));
    // The amount itself is valid, so the error that follows comes from the missing table and not
    // from the input.
    shift->amountField()->setFocus();
    typeInto(shift->amountField(), QStringLiteral("500000"));
    test::press(shift->amountField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !shift->errorText().isEmpty(); }));
    EXPECT_EQ(shift->errorText(), ShiftTexts::openFailedPlain());
    // The cashier must not read a table name. The same detail is required in the log further down,
    // where support can find it.
    EXPECT_FALSE(shift->errorText().contains(QStringLiteral("sync_queue"))) << shift->errorText().toStdString();
    // Flushed so that lines still waiting reach the sink before it is searched.
    AppLog::flush();
    // Both phrases must stand in one line, which ties the table name to the failed opening and not
    // to some other message.
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QString& line : sink->lines())
            if (line.contains(QStringLiteral("open work session failed")) && line.contains(QStringLiteral("sync_queue")))
                return true;
        return false;
    }));
    // The table gets its name back before the application is taken down, so later work on the
    // queue finds it again.
    database->execute(QStringLiteral("ALTER TABLE sync_queue_gone RENAME TO sync_queue"));
}

// The quick sale grid's folders are the shared folder tile: a long category
// name is cut after two lines and shows whole on hover.
TEST(QuickSaleFolderTiles, ALongCategoryNameIsCutAndShownWholeOnHover) {
    // Held by a shared pointer that the catalogue receives too. The test reads the long name from
    // it again to compare with the tooltip.
    auto categories = std::make_shared<std::vector<ProductCategory>>();
    categories->push_back(ProductCategory{.id = "D", .name = QStringLiteral("Đồ uống")});
    categories->push_back(ProductCategory{
        .id = "L", .name = QStringLiteral("Đồ gia dụng nhà bếp và phòng tắm nhập khẩu chính hãng từ Nhật Bản")});
    // One product in each category, so that each of the two folders has something in it and the
    // model has two rows.
    Product water = test::cartProduct(1);
    water.defaultProductCategoryId = QStringLiteral("D");
    Product pan = test::cartProduct(2);
    pan.defaultProductCategoryId = QStringLiteral("L");
    ProductSearchIndex index{std::vector<Product>{water, pan}};
    QuickCatalogue catalogue;
    catalogue.setInputs(index, categories, QStringLiteral("Other"));
    QuickCatalogueModel model;
    model.setRows(index, catalogue.gridRows(QString(), std::nullopt));
    ASSERT_EQ(model.rowCount(), 2);
    // The row is found by the start of its name, so the test does not depend on how the folders
    // are sorted. A value still at -1 means it was not found.
    int longRow = -1;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row), Qt::DisplayRole).toString().startsWith(QStringLiteral("Đồ gia dụng"))) longRow = row;
    ASSERT_GE(longRow, 0);
    EXPECT_EQ(model.data(model.index(longRow), Qt::ToolTipRole).toString(), categories->at(1).name);

    // The painter holds the model by reference. The model is declared before the grid and so is
    // destroyed after it.
    TileGridView grid([&model](QPainter& p, const QRect& box, int row, bool current, bool focused) {
        paintQuickCatalogueTile(p, box, model, row, current, focused, 1.0);
    });
    grid.setTileMetrics(140, 150, 16, 12);
    grid.setModel(&model);
    grid.resize(420, 200);
    grid.setStyleSheet(QStringLiteral("background: black;"));
    grid.show();
    // Draws the same grid once in each language. The cut name is to be seen in these pictures,
    // while the tooltip above is compared by value.
    for (const char* lang : {"vi", "en", "fr"}) {
        test::LanguageScope language{QString::fromLatin1(lang)};
        test::saveScreenIn(&grid, QStringLiteral("quick-sale"), QStringLiteral("grid_long_folder"),
                           QString::fromLatin1(lang));
    }
}

}  // namespace
}  // namespace vyk
