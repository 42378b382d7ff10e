/*
 * Runs the cart panel as a real widget over a cart of its own. PanelRig wires the pieces: changes
 * to the cart show up in the panel, and taps or keys travel back through the panel's state to the
 * cart or to scripted pay and QR steps that just note their names. Where a test changes the cart
 * under a shown panel, it pumps events before looking at the result. Other tests measure drawn
 * text, switch the layout by height and save pictures in three languages; the last covers the
 * quick action buttons, which need no cart.
 */
#include "ui/widgets/cart/cart_panel.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTemporaryDir>

#include "application/cart/cart_lines_model.h"
#include "application/catalog_extras/product_units.h"
#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/shell_providers.h"
#include "application/without_back_end.h"
#include "data/local/pos_database.h"
#include "l10n/app_localizations.h"
#include "sale_dialogs/rule_gate_fixtures.h"
#include "ui/widgets/invoice_rules/customer_fields_text.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/restaurant_order_totals.h"
#include "ui/widgets/salesperson_dropdown.h"
#include "ui/widgets/v1_dropdown.h"
#include "cart_screens.h"
#include "cart_test_support.h"
#include "support/cut_text_check.h"
#include "support/scripted_sale_completion.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/pos_quick_actions.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

using test::cartProduct;
using test::dec;

// The id serves as login name too. The full name is read as UTF-8 because Latin-1 would garble its
// Vietnamese letters.
StaffUser panelStaff(const char* id, const char* name) {
    return StaffUser{.userId = QString::fromLatin1(id),
                     .userName = QString::fromLatin1(id),
                     .fullName = QString::fromUtf8(name),
                     .userType = {},
                     .dispStatus = QStringLiteral("1")};
}

/// The providers the panel reads beside its state: the staff list, and the
/// rule bundle with a waybill per line and the customer's birthday.
std::unique_ptr<ProviderContainer> panelContainer(const QTemporaryDir& dir) {
    // The file lives in the caller's temporary directory, which is removed when dir is destroyed,
    // so dir must outlive the container.
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("panel.sqlite")));
    return std::make_unique<ProviderContainer>(test::withoutDocumentBackEnd({
        databaseProvider.overrideWithValue(database),
        invoiceRulesFeatureProvider.overrideWith([](const Ref&) {
            // The switch is turned on before it is handed over, so the first read already finds
            // the feature on.
            auto feature = std::make_unique<FeatureSwitchNotifier>();
            feature->set(true);
            return feature;
        }),
        invoiceRuleBundleProvider.overrideWith(
            [](const Ref&) { return std::make_unique<InvoiceRuleBundleNotifier>(test::deliveryAndGift()); }),
        staffUsersProvider.overrideWithValue(
            std::vector<StaffUser>{panelStaff("u3", "Trần Văn An"), panelStaff("u7", "Lan Nguyễn")}),
    }));
}

/// A panel over its own cart, with a scripted completion and pay flow.
struct PanelRig {
    // panel is made in the body, once the members its closures use exist. Being declared last it
    // is also destroyed first, while the cart and container it refers to are still there. The
    // closures capture this, so a rig must stay where it was built.
    explicit PanelRig(bool compact, Session session = test::cartSession())
        : cart(std::make_unique<CurrentSale>(test::cartServices(session))), container(panelContainer(dir)) {
        panel = std::make_unique<CartPanel>(
            *cart,
            [this](CartPanelHost& host) {
                CartPanelState::Dependencies deps;
                deps.completion = [this] { return completion; };
                // Pay and QR printing end here: the name is noted and the task completes at once,
                // so a test can check a tap without a payment dialog.
                deps.pay = [this](SaleScreenHost&) -> QCoro::Task<void> {
                    calls << QStringLiteral("pay");
                    co_return;
                };
                deps.printQr = [this](SaleScreenHost&) -> QCoro::Task<void> {
                    calls << QStringLiteral("printQr");
                    co_return;
                };
                // Hands out a copy at each call, so a change to the rig's inputs takes effect when
                // the state next asks for them.
                deps.inputs = [this] { return inputs; };
                return std::make_unique<CartPanelState>(*cart, deps, host);
            },
            compact, container.get());
    }
    // Fills the cart with three different lines, a discount and a note. New lines go in front, so
    // afterwards index 0 is product 3 with quantity 12, index 1 is product 2 with 1.5, and index 2
    // is the noodles with 3. The line reduction, line note and waybill below are placed by that
    // order, and later tests rely on it.
    void fill() {
        Product noodles = cartProduct(4, "8500");
        noodles.productName = QStringLiteral("Mì Hảo Hảo tôm chua cay gói 75g");
        cart->addProduct(noodles, false, Decimal(3));
        cart->addProduct(cartProduct(2, "17000"), false, dec("1.5"));
        cart->addProduct(cartProduct(3, "320000"), false, Decimal(12));
        cart->updateLineReduction(cart->state().details[0].id, Decimal(2000), false);
        cart->setLineNote(cart->state().details[1].id, QStringLiteral("Giao lạnh"));
        cart->setLineCustomFields(cart->state().details[2].id,
                                  OrderedTextMap{{QStringLiteral("waybill"), QStringLiteral("VD-240518")}});
        cart->updateInvoiceReduction(Decimal(10), true);
        cart->setInvoiceNote(QStringLiteral("Giao trước 17h"));
    }

    std::unique_ptr<CurrentSale> cart;
    // Declared before container, whose initialiser already needs the directory.
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<test::ScriptedSaleCompletion> completion = std::make_shared<test::ScriptedSaleCompletion>();
    CartPanelInputs inputs;
    QStringList calls;
    std::unique_ptr<CartPanel> panel;
};

TEST(CartPanelWidget, ButtonsFollowTheState) {
    PanelRig rig(false);
    rig.panel->resize(CartPanel::kWidth, 800);
    rig.panel->show();
    test::pump();
    // Fetched once and followed through three states: an empty cart shows pay disabled, filling it
    // enables pay, and an invoice loaded for editing swaps pay for save.
    V1Button* pay = rig.panel->actionButton(CartPanelAction::pay);
    V1Button* save = rig.panel->actionButton(CartPanelAction::save);
    EXPECT_TRUE(pay->isVisible());
    EXPECT_FALSE(pay->isEnabled());
    EXPECT_FALSE(save->isVisible());

    rig.fill();
    test::pump();
    EXPECT_TRUE(pay->isEnabled());
    test::clickAt(pay);
    test::clickAt(rig.panel->actionButton(CartPanelAction::printQr));
    test::pump();
    EXPECT_EQ(rig.calls, (QStringList{QStringLiteral("pay"), QStringLiteral("printQr")}));

    SaleDocument saved = rig.cart->state();
    saved.code = QStringLiteral("BL.241201.7.00012");
    // The second argument marks the invoice as being edited, which brings save in place of pay.
    rig.cart->load(saved, true);
    test::pump();
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(pay->isVisible());
}

TEST(CartPanelWidget, AmountsOfAsManyDigitsTakeTheSameWidth) {
    // Same first and last figure, the ones between narrow or wide: the band
    // draws figures of equal width, so both amounts take the same columns.
    std::vector<std::pair<int, int>> columns;
    QStringList shown;
    // Both prices have seven digits and start and end with 8. With proportional figures the ones
    // would draw narrower than the eights, and the two amounts would cover different columns.
    for (const char* price : {"8111118", "8888888"}) {
        PanelRig rig(false);
        rig.panel->resize(CartPanel::kWidth, 800);
        rig.panel->show();
        rig.cart->addProduct(cartProduct(1, price), false, Decimal(1));
        test::pump();
        auto* amount = rig.panel->findChild<KitElidedLabel*>(QStringLiteral("cart-amount"));
        ASSERT_NE(amount, nullptr);
        // Text and columns are kept as plain values, since the rig and its label are destroyed at
        // the end of each pass.
        shown << amount->text();
        columns.push_back(test::inkColumns(amount));
    }
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].size(), shown[1].size()) << shown.join(" | ").toStdString();
    // Guards the next check: two measurements without a valid first column could otherwise compare
    // equal.
    EXPECT_GE(columns[0].first, 0);
    EXPECT_EQ(columns[0], columns[1]) << shown.join(" | ").toStdString();
}

TEST(CartPanelWidget, LineTapsGoToTheCart) {
    PanelRig rig(false);
    rig.fill();
    rig.panel->resize(CartPanel::kWidth, 800);
    rig.panel->show();
    test::pump();
    CartLineView* lines = rig.panel->lines();
    const QModelIndex first = lines->model()->index(0, 0);
    const QString lineId = first.data(CartLinesModel::LineIdRole).toString();
    const Decimal before = rig.cart->state().details[0].quantity;
    // The delegate works out the tap boxes from the row's rectangle, which is in viewport
    // coordinates, so the click goes to the viewport. Without a plus target nothing is clicked and
    // the quantity check after the loop fails.
    for (const CartTapTarget& target : lines->lineDelegate().targets(lines->visualRect(first), first)) {
        if (target.target == CartTarget::plus) {
            test::clickAt(lines->viewport(), target.box.center().toPoint());
        }
    }
    test::pump();
    // Row 0 is the newest line, product 3: the tap takes it from 12 to 13, and the minus key takes
    // it back to 12.
    EXPECT_EQ(rig.cart->state().details[0].quantity, before + Decimal(1));
    lines->setFocus();
    test::press(lines, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    EXPECT_EQ(rig.cart->state().details[0].quantity, before);
    // Delete removes the whole line whatever its quantity: all twelve pieces go at once and the
    // next line moves up to index 0.
    test::press(lines, Qt::Key_Delete);
    EXPECT_EQ(rig.cart->state().details.size(), 2u);
    EXPECT_NE(rig.cart->state().details[0].id, lineId);
}

TEST(CartPanelWidget, ShortCompactPanelScrollsAndKeepsTheLines) {
    PanelRig rig(true);
    rig.fill();
    // Thirty more products are far more than 330 pixels can show. The panel's content has to
    // scroll as a whole while the line list keeps at least 64 pixels.
    for (int i = 10; i < 40; ++i) rig.cart->addProduct(cartProduct(i), false, Decimal(1));
    rig.panel->resize(CartPanel::kWidth, 330);
    rig.panel->show();
    test::pump();
    auto* scroll = rig.panel->findChild<QScrollArea*>(QStringLiteral("cart-panel-scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
    EXPECT_GE(rig.panel->lines()->height(), 64);

    // With room to spare the content is exactly as high as the viewport, so nothing scrolls, and
    // the line list takes up the extra height.
    rig.panel->resize(CartPanel::kWidth, 900);
    test::pump();
    EXPECT_EQ(scroll->widget()->height(), scroll->viewport()->height()) << scroll->height() << " panel " << rig.panel->height();
    EXPECT_GT(rig.panel->lines()->height(), 300);
}

TEST(CartPanelWidget, StaffPickerCustomerFieldsAndLineSummaries) {
    PanelRig rig(false);
    rig.fill();
    rig.panel->resize(CartPanel::kWidth, 800);
    rig.panel->show();
    auto* seller = rig.panel->findChild<SalespersonDropdown*>();
    ASSERT_NE(seller, nullptr);
    // The signed-in user is the default: recorded, not as a hand pick.
    ASSERT_TRUE(test::waitUntil([&] { return rig.cart->state().updUser == QStringLiteral("u7"); }));
    EXPECT_EQ(seller->shownText(), QStringLiteral("Lan Nguyễn"));
    // A pick in the list is the sale's seller under its printed name.
    const int index = seller->dropdown()->findData(QStringLiteral("u3"));
    ASSERT_GE(index, 0);
    // A user's pick is played in two parts: the index changes, then activated is emitted by hand,
    // because changing an index from code is not a pick by the user.
    seller->dropdown()->setCurrentIndex(index);
    emit seller->dropdown()->activated(index);
    test::pump();
    EXPECT_EQ(rig.cart->state().updUser, QStringLiteral("u3"));
    EXPECT_EQ(rig.cart->state().invoiceFullName, QStringLiteral("Trần Văn An"));
    EXPECT_EQ(seller->shownText(), QStringLiteral("Trần Văn An"));

    // The line with a waybill carries its summary and is 46 high; the others 32.
    CartLineView* lines = rig.panel->lines();
    const QString withWaybill = rig.cart->state().details[2].id;
    // The line id decides which row should carry the summary, so this check does not lean on the
    // row order.
    for (int row = 0; row < lines->model()->rowCount(); ++row) {
        const QModelIndex index = lines->model()->index(row, 0);
        const bool has = index.data(CartLinesModel::LineIdRole).toString() == withWaybill;
        EXPECT_EQ(index.data(CartLinesModel::FieldSummaryRole).toString(),
                  has ? QStringLiteral("Mã vận đơn: VD-240518") : QString());
        EXPECT_EQ(lines->visualRect(index).height(), has ? 46 : 32) << row;
    }
    // A summary that appears later changes the row's height too.
    const QString first = rig.cart->state().details[0].id;
    // Row 0 had no summary and was 32 high. A view may keep the heights it has laid out, so this
    // checks that changed fields make it measure the row again.
    rig.cart->setLineCustomFields(first, OrderedTextMap{{QStringLiteral("waybill"), QStringLiteral("VD-1")}});
    test::pump();
    EXPECT_EQ(lines->visualRect(lines->model()->index(0, 0)).height(), 46);

    // The customer's custom fields under the subtitle; none for walk-in.
    auto* fields = rig.panel->findChild<CustomerFieldsText*>();
    ASSERT_NE(fields, nullptr);
    // isHidden asks whether the widget itself was hidden, not whether it can be seen, so the
    // answer does not depend on its parents.
    EXPECT_TRUE(fields->isHidden());
    SaleDocument doc = rig.cart->state();
    doc.customerId = QStringLiteral("c10");
    doc.customerName = QStringLiteral("Nguyễn Quốc Thảo");
    // Stored as year-month-day and shown as day/month/year: 1990-04-30 becomes 30/04/1990 behind
    // the field's label.
    doc.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1990-04-30")}};
    rig.cart->load(doc);
    test::pump();
    EXPECT_EQ(fields->lines(), QStringList{QStringLiteral("Ngày sinh: 30/04/1990")});
    EXPECT_FALSE(fields->isHidden());
}

TEST(CartPanelWidget, SwitchesLayoutAsTheWindowCrosses700) {
    PanelRig rig(false);
    rig.fill();
    rig.panel->resize(CartPanel::kWidth, 800);
    rig.panel->show();
    // From here the layout follows the window's height. The panel is its own window in this test,
    // so resizing it is enough.
    rig.panel->followWindowHeight(true);
    test::pump();
    EXPECT_FALSE(rig.panel->compact());
    // Height of the window, and whether the compact totals replace the full ones.
    const std::pair<int, bool> steps[] = {{699, true}, {650, true}, {700, false}, {900, false}, {620, true}};
    // The steps visit the limit from both sides: 699 is compact and 700 is not, 650 and 900 stay
    // on the side already reached, and 620 switches back once more.
    for (const auto& [height, compact] : steps) {
        rig.panel->resize(CartPanel::kWidth, height);
        test::pump();
        EXPECT_EQ(rig.panel->compact(), compact) << height;
        // findChild also finds hidden widgets, so a null here means the compact totals are gone,
        // not merely hidden.
        EXPECT_EQ(rig.panel->findChild<RestaurantOrderTotals*>() != nullptr, compact) << height;
        // The state has to learn of the switch as well, because its label has a short form for the
        // compact layout.
        EXPECT_EQ(rig.panel->state().view().discountLabel,
                  compact ? appL10n().pick(QStringLiteral("CK"), QStringLiteral("Disc."), QStringLiteral("Rem."))
                          : appL10n().pick(QStringLiteral("Chiết khấu"), QStringLiteral("Invoice Discount"),
                                           QStringLiteral("Réduction de facture")))
            << height;
        // The list and the buttons are asked for anew at each step, since a switch rebuilds the
        // panel and older pointers could dangle.
        EXPECT_EQ(rig.panel->lines()->model()->rowCount(), 3) << height;
        EXPECT_TRUE(rig.panel->lines()->isVisible()) << height;
        EXPECT_TRUE(rig.panel->actionButton(CartPanelAction::pay)->isVisible()) << height;
    }
    // The rebuilt panel still works: a tap on Pay reaches the pay flow.
    test::clickAt(rig.panel->actionButton(CartPanelAction::pay));
    test::pump();
    EXPECT_EQ(rig.calls, QStringList{QStringLiteral("pay")});
}

// A named state to draw. setup runs on a new rig before its panel is shown.
struct PanelPictureCase {
    const char* name;
    std::function<void(PanelRig&)> setup;
};

class CartPanelPictures : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

// Six runs, three languages by two layouts, with seven pictures in each: the six states in the
// table and the locked invoice at the end.
TEST_P(CartPanelPictures, EachState) {
    const auto [language, compact] = GetParam();
    test::LanguageScope scope(QString::fromLatin1(language));
    const PanelPictureCase cases[] = {
        {"empty", [](PanelRig&) {}},
        {"selling", [](PanelRig& r) { r.fill(); }},
        {"return",
         [](PanelRig& r) {
             r.fill();
             SaleDocument doc = r.cart->state();
             doc.refTransactionCode = QStringLiteral("BL.241201.7.00012");
             r.cart->load(doc);
         }},
        {"return_without_invoice",
         [](PanelRig& r) {
             r.fill();
             SaleDocument doc = r.cart->state();
             doc.refTransactionCode = QStringLiteral("BL");
             doc.customerId = QStringLiteral("c10");
             doc.customerName = QStringLiteral("Nguyễn Quốc Thảo");
             doc.memberCurrentPoints = 120;
             doc.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1990-04-30")}};
             doc.loyaltyPoints = 5;
             r.cart->load(doc);
         }},
        {"editing",
         [](PanelRig& r) {
             r.fill();
             SaleDocument doc = r.cart->state();
             doc.code = QStringLiteral("BL.241215.7.00042");
             r.cart->load(doc, true);
         }},
        {"paused",
         [](PanelRig& r) {
             r.fill();
             SaleDocument doc = r.cart->state();
             doc.dispStatus = QStringLiteral("4");
             doc.code = QStringLiteral("BL.241215.7.00043");
             r.cart->load(doc);
             CounterPermissionSet cashier;
             cashier.keys = {QStringLiteral("counter.sell")};
             r.inputs.counter = cashier;
             // Assigning the rig's inputs signals nothing, unlike a change to the cart, so the
             // state is told to read them again.
             r.panel->state().refresh();
         }},
    };
    for (const PanelPictureCase& c : cases) {
        // A new rig for each state, so nothing carries over from the previous picture. The
        // language scope is already in force when its texts are made.
        PanelRig rig(compact);
        c.setup(rig);
        rig.panel->resize(CartPanel::kWidth, compact ? 620 : 800);
        rig.panel->show();
        test::pump();
        EXPECT_TRUE(test::saveCartScreen(
            rig.panel.get(),
            QStringLiteral("panel_%1_%2")
                .arg(QString::fromLatin1(c.name), compact ? QStringLiteral("compact") : QStringLiteral("normal")),
            QString::fromLatin1(language)));
    }
    // A cashier on a saved invoice: locked.
    PanelRig locked(compact, test::cartCashierSession());
    locked.fill();
    SaleDocument doc = locked.cart->state();
    doc.code = QStringLiteral("BL.241215.7.00044");
    locked.cart->load(doc, true);
    locked.panel->resize(CartPanel::kWidth, compact ? 620 : 800);
    locked.panel->show();
    // Nothing is set in the rig's inputs here: the lock follows from the cashier's session given
    // to the cart. It stops saving but not printing.
    EXPECT_FALSE(locked.panel->actionButton(CartPanelAction::save)->isEnabled());
    EXPECT_TRUE(locked.panel->actionButton(CartPanelAction::print)->isEnabled());
    EXPECT_TRUE(test::saveCartScreen(
        locked.panel.get(),
        QStringLiteral("panel_editing_locked_%1").arg(compact ? QStringLiteral("compact") : QStringLiteral("normal")),
        QString::fromLatin1(language)));
}

INSTANTIATE_TEST_SUITE_P(Languages, CartPanelPictures,
                         ::testing::Combine(::testing::Values("vi", "en", "fr"), ::testing::Bool()));

// A can and a crate of one beer in the 350 px panel: the name cell cuts the
// long name, never the unit that tells the two lines apart.
class CartPanelUnits : public ::testing::TestWithParam<const char*> {};

TEST_P(CartPanelUnits, TwoUnitsOfOneProductReadApart) {
    const QString language = QString::fromLatin1(GetParam());
    test::LanguageScope scope(language);
    PanelRig rig(false);
    Product beer = cartProduct(1);
    beer.productName = QStringLiteral("Bia Sài Gòn Xanh lon 330ml");
    rig.cart->addProduct(beer, false, Decimal(2));
    // The same product in another unit becomes a second line instead of raising the first line's
    // quantity from 2 to 3.
    rig.cart->addProduct(beer, false, Decimal(1),
                         ProductUnitProduct{.productId = beer.productId,
                                            .unitId = QStringLiteral("U1-24"),
                                            .unitName = QStringLiteral("thùng 24"),
                                            .factor = Decimal(24),
                                            .price = dec("348000"),
                                            .priceBigSale = dec("348000"),
                                            .wholesalePrice = dec("320100")});
    ASSERT_EQ(rig.cart->state().details.size(), 2u);
    rig.panel->resize(CartPanel::kWidth, 800);
    rig.panel->show();
    test::pump();
    auto* view = rig.panel->findChild<CartLineView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 2);

    // What each line draws in its name cell.
    const test::TextCheck check = test::checkCutText(rig.panel->window());
    QStringList drawn;
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        // Stays empty if the row has no name target; no run then falls inside it and the
        // startsWith checks fail.
        QRect nameBox;
        for (const CartTapTarget& target : view->lineDelegate().targets(view->visualRect(index), index))
            if (target.target == CartTarget::name) nameBox = target.box.toAlignedRect();
        nameBox.moveTopLeft(view->viewport()->mapTo(rig.panel->window(), nameBox.topLeft()));
        QStringList runs;
        // A run belongs to the cell if its centre does, so a box reaching a little over the edge
        // still counts. Name and unit can be separate runs, hence the join with a space.
        for (const test::PaintedRun& run : check.painted)
            if (nameBox.contains(run.box.center())) runs << run.text;
        drawn << runs.join(QLatin1Char(' '));
    }
    // The newest line comes first.
    const QString crate = drawn[0];
    const QString can = drawn[1];
    EXPECT_TRUE(crate.startsWith(QStringLiteral("Bia"))) << crate.toStdString();
    EXPECT_TRUE(crate.endsWith(QStringLiteral("thùng 24"))) << crate.toStdString();
    EXPECT_TRUE(can.startsWith(QStringLiteral("Bia"))) << can.toStdString();
    // The product name contains "lon" as well, but followed by "330ml", so the ending is what
    // shows that the unit was drawn.
    EXPECT_TRUE(can.endsWith(QStringLiteral("lon"))) << can.toStdString();
    EXPECT_NE(crate, can);
    EXPECT_TRUE(test::savePicture(rig.panel.get(), QStringLiteral("cart"), QStringLiteral("panel_two_units"), language));
}

INSTANTIATE_TEST_SUITE_P(Languages, CartPanelUnits, ::testing::Values("vi", "en", "fr"));

TEST(PosQuickActionsWidget, ThreeButtons) {
    int locks = 0;
    int minimized = 0;
    PosQuickActions actions([&] { ++locks; }, [&] { ++minimized; });
    // As in the bottom bars: light icons on a dark bar.
    actions.setAutoFillBackground(true);
    // The Window colour is painted because autoFillBackground is on. The same palette serves the
    // pictures below.
    QPalette bar = actions.palette();
    bar.setColor(QPalette::Window, QColor::fromRgba(0xFF2E2E2E));
    actions.setPalette(bar);
    actions.show();
    test::pump();
    auto* lock = actions.findChild<QAbstractButton*>(QStringLiteral("pos-quick-lock"));
    auto* minimize = actions.findChild<QAbstractButton*>(QStringLiteral("pos-quick-minimize"));
    ASSERT_TRUE(lock && minimize);
    test::clickAt(lock);
    test::clickAt(minimize);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(minimized, 1);
    // Lock and minimize are found by name and clicked; the third button is covered by this count
    // alone.
    EXPECT_EQ(actions.findChildren<QAbstractButton*>().size(), 3);
    // Its tooltips in each language, on a row of its own.
    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        // Built after the scope has set the language, so the tooltips are made in it. The
        // callbacks are empty because nothing is clicked here.
        PosQuickActions shown([] {}, [] {});
        shown.setAutoFillBackground(true);
        shown.setPalette(bar);
        shown.show();
        EXPECT_TRUE(test::saveCartScreen(&shown, QStringLiteral("quick_actions"), language));
    }
}

}  // namespace
}  // namespace vyk
