// The sale screens' menus reach the dialogs this library has once the entry
// point installed them: each hook opens its dialog over the host's anchor and
// hands back what was saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "application/sale/sale_screen_host.h"
#include "application/sale/sale_screen_neighbours.h"
#include "application/without_back_end.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_product_repository.h"
#include "data/sync/customer_uploader.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/gateway/product_write_gateway.h"
#include "ui/app_router.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

/// A sale screen host over a plain window: its snack bars are recorded.
class NeighbourDialogsHost : public SaleScreenHost {
public:
    // The host borrows the anchor and never deletes it, so the widget has to outlive the host.
    // Every dialog opened through a hook appears over this widget.
    explicit NeighbourDialogsHost(QWidget* anchor) : _anchor(anchor) {}
    bool isShown() const override { return _anchor->isVisible(); }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return _anchor; }
    SaleScreenKind screenKind() const override { return SaleScreenKind::normal; }
    // Messages pile up here in the order they are shown and are never cleared by the host. The
    // booking test prints them when its dialog fails to appear.
    QStringList snackBars;

private:
    QWidget* _anchor;
};

// Checks only that the hooks are filled in, without calling them. The install comes before the
// container is built, the same order the fixture below keeps.
TEST(SaleScreenNeighbourDialogs, EveryContainerGetsTheLibrarysDialogs) {
    installSaleScreenNeighbourDialogs();
    ProviderContainer container{test::withoutDocumentBackEnd()};
    const std::shared_ptr<SaleScreenNeighbours> hooks = container.read(saleScreenNeighboursProvider);
    ASSERT_TRUE(hooks);
    // Joining the hooks with && gives one result per group, so a failure says that some hook in
    // the group is empty but not which one.
    EXPECT_TRUE(hooks->support && hooks->version && hooks->statistics && hooks->syncConfiguration &&
                hooks->openBackOffice && hooks->invoiceLookup && hooks->orderLookup);
    EXPECT_TRUE(hooks->productEditor && hooks->customerEditor && hooks->groupName && hooks->printSharing &&
                hooks->bookTable && hooks->arrangeTable);
}

/// One window for every test here, shown once: a top-level destroyed between
/// tests leaves the offscreen platform an enter event for a window gone.
QWidget& neighbourDialogsWindow() {
    // A function-local static is built on the first call rather than at program start, which
    // matters because a QWidget can't be created before the QApplication. Later calls return the
    // same widget, and it is never deleted here.
    static QWidget* window = [] {
        auto* shown = new QWidget;
        new QVBoxLayout(shown);
        shown->resize(1100, 760);
        shown->show();
        return shown;
    }();
    return *window;
}

/// A signed-in terminal on a temporary database without a server, its
/// window holding a router whose pages are empty.
class NeighbourDialogsTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but still runs TearDown, which is why router starts
    // as null: deleting null does nothing. The session is set before the hooks are read and the
    // router is built.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        installSaleScreenNeighbourDialogs();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // The overrides put the temporary database in place and hand out null pointers for the
        // product gateway and the customer uploader, so a save in these tests has only the local
        // store to go to.
        container = std::make_unique<ProviderContainer>(test::withoutDocumentBackEnd(
            {databaseProvider.overrideWithValue(database),
             productWriteGatewayProvider.overrideWithValue(std::shared_ptr<ProductWriteGateway>{}),
             customerUploaderProvider.overrideWithValue(std::shared_ptr<CustomerUploader>{})}));
        // Two of these values return in the assertions: a new customer's id must begin with
        // account number 1001, and the saved product is looked up under location L1.
        Session session;
        session.accountId = QStringLiteral("acc");
        session.accountNo = QStringLiteral("1001");
        session.locationId = QStringLiteral("L1");
        session.locationName = QStringLiteral("Tạp hóa Minh Anh");
        session.role = UserRole::manager;
        container->read(sessionProvider).set(session);
        hooks = container->read(saleScreenNeighboursProvider);

        // The router belongs to the window; its pages stay off screen.
        const AppRouter::PageBuilder blank = [](const RouteLocation&) { return new QWidget; };
        // Two routes are enough: the one each test starts on and the one the printer sharing
        // dialog leads to.
        router = new AppRouter(&pages, {{QStringLiteral("/pos/normal"), blank}, {QStringLiteral("/settings/print"), blank}},
                               &window);
        router->go(QStringLiteral("/pos/normal"));
        test::pump();
    }
    void TearDown() override {
        // The window outlives every test, so leaving the router to its parent would pile up one
        // per test. It must also go before the pages member it was given, which is destroyed only
        // after TearDown.
        delete router;
        test::pump(5);
    }
    QWidget* top() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* find(const QString& name) const {
        // Gives null both when no dialog is open and when the top one has no such child, so
        // callers assert on the result before using it. Dialogs beneath the top one are not
        // searched.
        return top() ? top()->findChild<T*>(name) : nullptr;
    }

    // Members are destroyed in reverse order, so the hooks, the container and the fixture's hold
    // on the database go before the directory with its file is removed. For the same reason of
    // order, window is declared ahead of host, which takes its address.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<SaleScreenNeighbours> hooks;
    QStackedWidget pages;
    QWidget& window = neighbourDialogsWindow();
    AppRouter* router = nullptr;
    NeighbourDialogsHost host{&window};
};

TEST_F(NeighbourDialogsTest, TheProductEditorHandsBackTheStoredServiceOfTheNewGroup) {
    ProductEditorRequest request;
    request.isService = true;
    request.initialCategory = QStringLiteral("Dịch vụ giao hàng");
    // The hook finishes only when its dialog closes, so the test keeps the pending result and runs
    // the event loop to let the dialog appear.
    auto pending = test::start(hooks->productEditor(host, request));
    test::pump();
    auto* name = find<V1TextInput>(QStringLiteral("productName"));
    auto* price = find<V1TextInput>(QStringLiteral("productPrice"));
    ASSERT_TRUE(name && price);
    name->setText(QStringLiteral("Giao hàng nội thành"));
    price->setText(QStringLiteral("20000"));
    top()->findChild<V1FormActions*>()->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    // There are two layers to check: whether a result is there at all, and whether it holds a
    // product. A dialog closed without saving gives a result with an empty optional.
    ASSERT_TRUE(pending.value() && pending.value()->has_value());
    const Product saved = **pending.value();
    EXPECT_EQ(saved.productName, QStringLiteral("Giao hàng nội thành"));
    EXPECT_EQ(saved.price, Decimal(20000));
    EXPECT_EQ(saved.categoryName, QStringLiteral("Dịch vụ giao hàng"));
    bool stored = false;
    // The returned product alone would not prove that it was written, so the list is read afresh
    // from the database and matched by id.
    for (const Product& p : LocalProductRepository(*database).activeProducts(QStringLiteral("L1")))
        stored = stored || p.productId == saved.productId;
    EXPECT_TRUE(stored) << saved.productId.toStdString();
}

// The three dialogs run one after another. Each must have finished before the next opens, because
// find looks at the top dialog only and Escape goes to whatever has the focus.
TEST_F(NeighbourDialogsTest, EditorsAndPromptsClosedWithoutSavingHandBackNothing) {
    auto product = test::start(hooks->productEditor(host, ProductEditorRequest{}));
    test::pump();
    ASSERT_NE(find<V1TextInput>(QStringLiteral("productName")), nullptr);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return product.finished(); }));
    EXPECT_FALSE(product.value()->has_value());

    auto customer = test::start(hooks->customerEditor(host, std::nullopt));
    test::pump();
    ASSERT_NE(find<V1TextInput>(QStringLiteral("customerName")), nullptr);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return customer.finished(); }));
    EXPECT_FALSE(customer.value()->has_value());

    auto group = test::start(hooks->groupName(host, {QStringLiteral("Khách sỉ")}, QStringLiteral("Thêm nhóm")));
    test::pump();
    ASSERT_NE(find<V1TextInput>(QStringLiteral("groupNameField")), nullptr);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return group.finished(); }));
    EXPECT_FALSE(group.value()->has_value());
}

TEST_F(NeighbourDialogsTest, TheCustomerEditorAndTheGroupPromptHandBackWhatWasTyped) {
    auto customer = test::start(hooks->customerEditor(host, QStringLiteral("Khách quen")));
    test::pump();
    auto* name = find<V1TextInput>(QStringLiteral("customerName"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Chị Lan"));
    top()->findChild<V1FormActions*>()->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return customer.finished(); }));
    ASSERT_TRUE(customer.value() && customer.value()->has_value());
    EXPECT_EQ((*customer.value())->customerName, QStringLiteral("Chị Lan"));
    // The prefix is the account number of the session set in SetUp.
    EXPECT_TRUE((*customer.value())->customerId.startsWith(QStringLiteral("1001")));

    auto group = test::start(hooks->groupName(host, {QStringLiteral("Khách sỉ")}, QStringLiteral("Thêm nhóm")));
    test::pump();
    auto* groupName = find<V1TextInput>(QStringLiteral("groupNameField"));
    ASSERT_NE(groupName, nullptr);
    // Two spaces are typed on each side, and the result expected below has none: the prompt trims
    // the name before handing it back.
    groupName->setText(QStringLiteral("  Khách quen  "));
    top()->findChild<V1FormActions*>()->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return group.finished(); }));
    ASSERT_TRUE(group.value() && group.value()->has_value());
    EXPECT_EQ(**group.value(), QStringLiteral("Khách quen"));
}

TEST_F(NeighbourDialogsTest, PrinterSharingsSettingsButtonOpensThePrintSettingsOverTheSale) {
    auto sharing = test::start(test::asDone(hooks->printSharing(host)));
    test::pump();
    auto* settings = find<V1Button>(QStringLiteral("printServerSettings"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    ASSERT_TRUE(test::waitUntil([&] { return sharing.finished(); }));
    // SetUp left the router on /pos/normal, so this path can only come from the button. The page
    // behind it is blank, and only the navigation is tested.
    EXPECT_EQ(router->currentPath(), QStringLiteral("/settings/print"));
}

TEST_F(NeighbourDialogsTest, BookingAndArrangingOpenTheirDialogsAndEscapeCloses) {
    auto book = test::start(test::asDone(hooks->bookTable(host)));
    test::pump();
    // Only the object name matters here, so the lookup uses plain QWidget. On failure the recorded
    // snack bars are printed, as they may tell why no dialog opened.
    ASSERT_NE(find<QWidget>(QStringLiteral("bookCustomer")), nullptr) << host.snackBars.join('|').toStdString();
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return book.finished(); }));

    auto arrange = test::start(test::asDone(hooks->arrangeTable(host)));
    test::pump();
    ASSERT_NE(find<QWidget>(QStringLiteral("arrangeSearch")), nullptr);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return arrange.finished(); }));
}

}  // namespace
}  // namespace vyk
