// The normal sale screen in the whole application: the root on a temporary
// database against the demo store on 127.0.0.1, the device remembering the
// normal sale, the receipt printer a capture server. Signed in and sold by
// keyboard; the screens are rendered to build/<preset>/screens/sale/.
#include <gtest/gtest.h>
#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include "domain/json.h"
#include "l10n/app_localizations.h"
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "core/counter/counter_operator_notifier.h"
#include "domain/counter/counter_operator.h"
#include "application/providers/database_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "core/held_sales.h"
#include "ui/screens/pos/held_sale_chips.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sale/product_search_index_provider.h"
#include "application/shift/shift_texts.h"
#include "core/app_log.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "core/log_test_support.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/sync/master_data_sync.h"
#include "support/demo/demo_store.h"
#include "support/code_reader.h"
#include "support/cut_text_check.h"
#include "support/escpos_decoder.h"
#include "support/fake_web_service.h"
#include "support/tcp_capture_server.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/pos/quick_access_dialog.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "support/screen_pictures.h"
#include "ui/minimart_sale_app.h"
#include "ui/shell_test_support.h"
#include "application/cart/cart_lines_model.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_table.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/bar_narrowing.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

void saveSaleScreen(QWidget* widget, const QString& name, const QString& language) {
    test::saveScreenIn(widget, QStringLiteral("sale"), name, language);
}

class NormalSaleFlowTest : public test::MinimartSaleApp {
protected:
    NormalSaleFlowTest() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
    NormalSaleScreen* openTheShopAs(const QString& user) {
        auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(user));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
};

/// The keyboard sale in the device's language, once in each of the three.
class NormalSaleFlowInLanguage : public NormalSaleFlowTest, public ::testing::WithParamInterface<const char*> {
protected:
    NormalSaleFlowInLanguage() { deviceLanguage = QString::fromLatin1(GetParam()); }
};

TEST_P(NormalSaleFlowInLanguage, SellsByKeyboardFromSearchToPaidReceipt) {
    const QString language = deviceLanguage;
    NormalSaleScreen* screen = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->searchField()->lineEdit(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    saveSaleScreen(root.get(), QStringLiteral("app_empty"), language);
    // The developer ribbon of a loopback store sits in the top-end corner
    // and a click near it reaches the page, not the ribbon.
    auto* ribbon = root->findChild<QWidget*>(QStringLiteral("NonProductionRibbon"));
    ASSERT_TRUE(ribbon && ribbon->isVisible());
    EXPECT_EQ(ribbon->geometry().topRight(), root->rect().topRight());
    const QPoint corner = root->rect().topRight() + QPoint(-20, 20);
    QWidget* underCorner = root->childAt(corner);
    ASSERT_NE(underCorner, nullptr);
    EXPECT_NE(underCorner, ribbon);

    // A code and Enter picks the product; the quantity and Enter add it.
    typeInto(screen->searchField()->lineEdit(), QStringLiteral("SP00001"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    ASSERT_TRUE(screen->state().picked());
    saveSaleScreen(root.get(), QStringLiteral("app_product_picked"), language);
    typeInto(screen->quantityField(), QStringLiteral("3"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return cart().details.size() == 1; }));
    EXPECT_EQ(cart().details[0].quantity, Decimal(3));
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->searchField()->lineEdit(); }));

    // A crate's barcode: picked with its unit, Enter adds one crate.
    typeInto(screen->searchField()->lineEdit(), QStringLiteral("8936045000021"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    ASSERT_TRUE(test::waitUntil([&] { return screen->state().unit().has_value(); }));
    EXPECT_EQ(screen->state().unit()->unitName, QStringLiteral("thùng 24"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return cart().details.size() == 2; }));

    // Alt+C (the runner's hotkey) opens the customer picker.
    ASSERT_TRUE(screen->shortcuts()->runBinding(Qt::Key_C, true, false, false));
    QLineEdit* pickerSearch = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        pickerSearch = root->findChild<QLineEdit*>(QStringLiteral("customerPickerSearch"));
        return pickerSearch && pickerSearch->isVisible();
    }));
    typeInto(pickerSearch, QStringLiteral("Đặng Thị Sơn"));
    ASSERT_TRUE(test::waitUntil([&] {
        test::pump();
        return true;
    }));
    test::pump(20);
    test::pressFocused(Qt::Key_Down);
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return cart().customerName == QStringLiteral("Đặng Thị Sơn"); }))
        << cart().customerName.value_or(QString()).toStdString();
    saveSaleScreen(root.get(), QStringLiteral("app_cart_with_customer"), language);

    // Tab leaves the fields (and the product row's buttons after them, in
    // reading order) for the cart; Enter there pays.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QWidget* lines = screen->cartTable()->view();
    for (int i = 0; i < 12 && QApplication::focusWidget() != lines; ++i) test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), lines);
    EXPECT_FALSE(screen->typing()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    enter();
    test::pump(20);
    const QString afterEnter = PosSnackBar::currentText(screen);
    QWidget* cashTiles = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        cashTiles = root->findChild<QWidget*>(QStringLiteral("payTileRow"));
        return cashTiles && cashTiles->isVisible();
    }, 15000)) << afterEnter.toStdString() << " focus "
               << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
               << "\n" << sink->lines().join('\n').toStdString();
    enter();  // cash
    ASSERT_TRUE(test::waitUntil([&] {
        auto* field = root->findChild<QWidget*>(QStringLiteral("payAmountField"));
        return field && QApplication::focusWidget() == field;
    }));
    test::pressFocused(Qt::Key_Delete);
    for (QChar c : QStringLiteral("500000")) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    enter();

    // The application speaks the device's language.
    QString paid;
    const QString paidWord =
        pickText(QStringLiteral("Đã thanh toán "), QStringLiteral("Paid "), QStringLiteral("Payé "));
    ASSERT_TRUE(test::waitUntil([&] {
        paid = PosSnackBar::currentText(screen);
        return paid.startsWith(paidWord);
    }, 20000)) << paid.toStdString() << "\n" << sink->lines().filter(QStringLiteral(" sale ")).join('\n').toStdString();
    EXPECT_TRUE(paid.contains(QStringLiteral("385"))) << paid.toStdString();  // 3 cans and a crate, promotions off
    saveSaleScreen(root.get(), QStringLiteral("paid"), language);
    EXPECT_TRUE(cart().details.empty());
    EXPECT_EQ(QApplication::focusWidget(), screen->searchField()->lineEdit());
    ASSERT_TRUE(test::waitUntil([&] { return !store->invoices().empty(); }, 20000));
    ASSERT_EQ(storeLog.size(), 1);
    const QString code = QString::fromStdString(store->invoices().front().value("invoice_code", std::string()));
    EXPECT_TRUE(storeLog[0].contains(code)) << storeLog[0].toStdString();
    EXPECT_TRUE(storeLog[0].startsWith(QStringLiteral("invoice accepted: "))) << storeLog[0].toStdString();
    EXPECT_TRUE(storeLog[0].endsWith(QStringLiteral("2 line(s)"))) << storeLog[0].toStdString();
    // The minimart prints on Enter: one receipt whose barcode, read by a
    // reader that is not ours, is the code of the invoice the store holds.
    ASSERT_TRUE(printer.waitForJobs(1, 10000));
    const auto decoded = test::decodeEscPos(printer.jobs().at(0));
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    ASSERT_FALSE(decoded.raster.isNull());
    QDir receipts(QCoreApplication::applicationDirPath() + QStringLiteral("/../receipts/sale"));
    receipts.mkpath(QStringLiteral("."));
    decoded.raster.save(receipts.filePath(QStringLiteral("normal_sale_paid_%1.png").arg(language)));
    const QStringList codes = test::readCodes(decoded.raster);
    QString printedCode;
    for (const QString& symbol : codes) {
        if (symbol.startsWith(QStringLiteral("CODE-128:"))) printedCode = symbol.mid(9);
    }
    ASSERT_FALSE(printedCode.isEmpty()) << codes.join(' ').toStdString();
    EXPECT_EQ(printedCode, code);
    int held = 0;
    for (const Json& invoice : store->invoices()) {
        if (QString::fromStdString(invoice.value("invoice_code", std::string())) == printedCode) ++held;
    }
    EXPECT_EQ(held, 1) << printedCode.toStdString();
    test::pump(20);
    EXPECT_EQ(printer.jobs().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, NormalSaleFlowInLanguage, ::testing::Values("vi", "en", "fr"));

/// The unit picker in each language over a catalogue where SP00001's default
/// unit is none of its listed units (the crate listed first) and SP00002 has
/// neither units nor a unit name.
class NormalSaleUnitPickerInLanguage : public NormalSaleFlowTest, public ::testing::WithParamInterface<const char*> {
protected:
    NormalSaleUnitPickerInLanguage() {
        deviceLanguage = QString::fromLatin1(GetParam());
        editSeed = [](Json& seed) {
            for (Json& product : seed["products"]) {
                if (product["product_code"] == "SP00001") {
                    product["default_product_unit_id"] = 2024120500069999999;
                    Json& units = product["product_unit_products"];
                    std::rotate(units.begin(), units.begin() + 1, units.begin() + 2);
                } else if (product["product_code"] == "SP00002") {
                    product["product_unit_products"] = Json::array();
                    product["default_unit"] = Json::object();
                }
            }
        };
    }
    V1Dropdown* unitPicker() {
        for (auto* box : root->findChildren<V1Dropdown*>())
            if (box->objectName().startsWith(QStringLiteral("unit-")) && box->isVisible()) return box;
        return nullptr;
    }
    /// The texts drawn inside the unit picker, as the window paints them.
    QStringList drawnInPicker(V1Dropdown* picker) {
        const QRect where(picker->mapTo(root.get(), QPoint(0, 0)), picker->size());
        QStringList texts;
        for (const auto& run : test::checkCutText(root.get()).painted)
            if (where.contains(run.box.center())) texts << run.text;
        return texts;
    }
};

TEST_P(NormalSaleUnitPickerInLanguage, ShowsTheUnitAddUsesOrItsHint) {
    const QString language = deviceLanguage;
    NormalSaleScreen* screen = openTheShopAs(QStringLiteral("quanly"));
    ASSERT_NE(screen, nullptr);

    // The default unit is not listed: nothing is chosen, the picker shows the
    // product's unit name as its hint, and Add sells one base unit.
    typeInto(screen->searchField()->lineEdit(), QStringLiteral("SP00001"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return screen->state().units().size() == 3; }));
    test::pump();
    V1Dropdown* picker = unitPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(screen->state().units().front().unitName, QStringLiteral("thùng 24"));
    EXPECT_FALSE(screen->state().unit().has_value());
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(drawnInPicker(picker), QStringList{QStringLiteral("lon")});
    saveSaleScreen(root.get(), QStringLiteral("app_unit_not_listed"), language);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return cart().details.size() == 1; }));
    EXPECT_EQ(cart().details[0].quantity, Decimal(1));
    EXPECT_EQ(cart().details[0].baseQuantity, Decimal(1));

    // A product without units or unit name: the picker is disabled and shows
    // the word for a unit.
    typeInto(screen->searchField()->lineEdit(), QStringLiteral("SP00002"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    test::pump(20);
    picker = unitPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(drawnInPicker(picker), QStringList{pickText(QStringLiteral("ĐVT"), QStringLiteral("Unit"),
                                                          QStringLiteral("Unité"))});
    saveSaleScreen(root.get(), QStringLiteral("app_product_without_units"), language);
}

INSTANTIATE_TEST_SUITE_P(Languages, NormalSaleUnitPickerInLanguage, ::testing::Values("vi", "en", "fr"));

/// The screen's states in both languages, each on a screen of its own over
/// the signed-in application.
// The pixels of a painted widget in the kit's highlight yellow.
int yellowPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 170 && c.blue() < 120) ++count;
        }
    return count;
}

// The customer box turns yellow for a customer who holds points, as painted
// on the screen: a member the store says has points, not the walk-in customer.
// The bottom bar gives way as the window narrows: first the store code is
// cut shorter, and only when the buttons alone no longer fit is the bar
// scaled down. The store code is drawn at the layout's store code size.
TEST_F(NormalSaleFlowTest, NarrowingTheWindowShortensTheStoreCodeBeforeTheBarScales) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    root->resize(1400, 800);
    test::pump(10);
    test::expectLabelGivesWayBeforeTheBarScales(root.get(), QStringLiteral("Mã cửa hàng: "), 1400, 560, 20);
    test::expectStoreCodeAtTheMetricsSize(root.get(), QStringLiteral("Mã cửa hàng: "));
    for (const QString& language : test::pictureLanguages()) {
        storeLanguage(language);
        root->resize(960, 700);
        test::pump(10);
        saveSaleScreen(root.get(), QStringLiteral("bottom_bar_store_code_cut"), language);
    }
}

TEST_F(NormalSaleFlowTest, TheCustomerBoxIsYellowForACustomerWithPoints) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    // The box of the screen shown now (a change of language builds the screen anew).
    const auto box = [&]() -> V1Button* {
        for (auto* button : root->findChildren<V1Button*>(QStringLiteral("customer-box")))
            if (button->isVisible()) return button;
        return nullptr;
    };
    CurrentSale& sale = container().read(currentSaleProvider);
    const auto index = container().read(productSearchIndexProvider);
    sale.addProduct(index.products()[0], false, Decimal(1));
    // The walk-in customer holds no points: the box stays white.
    ASSERT_TRUE(test::waitUntil([&] { return box() && !box()->text().isEmpty(); }));
    test::pump(5);
    EXPECT_EQ(yellowPixels(box()), 0) << box()->text().toStdString();
    // A member the store says holds 351 points.
    const CurrentSale::CustomerChoice member{.customerId = QStringLiteral("2024120500070000003"),
                                             .customerName = QStringLiteral("Đặng Thị Sơn")};
    sale.setCustomer(member);
    ASSERT_TRUE(test::waitUntil([&] { return box() && box()->text().contains(fmtInt(351)); }))
        << (box() ? box()->text().toStdString() : "no box");
    test::pump(5);
    EXPECT_GT(yellowPixels(box()), 20) << box()->text().toStdString();
    // Back to the walk-in customer.
    sale.setCustomer({});
    ASSERT_TRUE(test::waitUntil([&] { return box() && !box()->text().contains(fmtInt(351)); }));
    test::pump(5);
    EXPECT_EQ(yellowPixels(box()), 0) << box()->text().toStdString();

    sale.setCustomer(member);
    ASSERT_TRUE(test::waitUntil([&] { return box() && box()->text().contains(fmtInt(351)); }));
    for (const QString& language : test::pictureLanguages()) {
        storeLanguage(language);
        ASSERT_TRUE(test::waitUntil([&] { return box() != nullptr; }));
        test::pump(10);
        EXPECT_GT(yellowPixels(box()), 20) << language.toStdString();
        saveSaleScreen(root.get(), QStringLiteral("app_customer_with_points"), language);
    }
}

TEST_F(NormalSaleFlowTest, PicturesOfItsStatesInEachLanguage) {
    ASSERT_NE(openTheShopAs(QStringLiteral("quanly")), nullptr);
    const auto index = container().read(productSearchIndexProvider);
    ASSERT_GT(index.size(), 3u);
    CurrentSale& sale = container().read(currentSaleProvider);
    NormalSaleScreen::Navigation nowhere{[](const QString&) {}, [](const QString&) {}};
    for (const QString& language : test::pictureLanguages()) {
        storeLanguage(language);
        sale.clear();
        {
            NormalSaleScreen order(container(), true, nowhere);
            order.resize(1280, 720);
            order.show();
            saveSaleScreen(&order, QStringLiteral("order_mode"), language);
        }
        auto screen = std::make_unique<NormalSaleScreen>(container(), false, nowhere);
        screen->resize(1280, 720);
        screen->show();
        test::pump(10);
        EXPECT_EQ(screen->headerWidthClass(), 0);
        saveSaleScreen(screen.get(), QStringLiteral("empty"), language);
        // One word for one thing: the buttons say what the rest of the
        // application says for the surcharge and for ending the session.
        QStringList captions;
        for (const QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            captions << button->text();
            // A label cut with an ellipsis shows itself whole as the tooltip.
            if (button->text() == ShiftTexts::endSession()) {
                EXPECT_NE(button->toolTip(), button->text()) << "cut: " << button->text().toStdString();
            }
        }
        EXPECT_TRUE(captions.contains(ShiftTexts::endSession())) << captions.join(u'|').toStdString();
        EXPECT_TRUE(captions.contains(pickText(QStringLiteral("Phụ thu"), QStringLiteral("Surcharge"),
                                               QStringLiteral("Surtaxe"))))
            << captions.join(u'|').toStdString();

        screen->state().selectForEntry(index.products()[0]);
        ASSERT_TRUE(test::waitUntil([&] { return !screen->state().units().empty(); }));
        saveSaleScreen(screen.get(), QStringLiteral("product_picked"), language);

        for (std::size_t i = 0; i < 4; ++i) sale.addProduct(index.products()[i], false, Decimal(int(i) + 1));
        screen->state().toggleAuto(true);
        saveSaleScreen(screen.get(), QStringLiteral("auto"), language);
        screen->state().toggleAuto(false);

        // Both narrow thresholds of the header.
        screen->resize(960, 720);
        test::pump(10);
        EXPECT_EQ(screen->headerWidthClass(), 1);
        saveSaleScreen(screen.get(), QStringLiteral("narrow"), language);
        screen->resize(740, 720);
        test::pump(10);
        EXPECT_EQ(screen->headerWidthClass(), 2);
        saveSaleScreen(screen.get(), QStringLiteral("very_narrow"), language);
        screen->resize(1280, 720);
        test::pump(10);

        // Paused sales show as chips.
        for (int n = 1; n <= 3; ++n) {
            SaleDocument held = sale.state();
            held.id = QStringLiteral("HELD-%1-%2").arg(language).arg(n);
            // Each language's sales come from a counter of its own, so no two chips share a code.
            held.code = QStringLiteral("BL.261215.%1.0000%2").arg(test::pictureLanguages().indexOf(language) + 1).arg(n);
            held.dispStatus = QStringLiteral("4");
            container().read(heldSalesProvider).hold(held);
        }
        sale.clear();
        sale.addProduct(index.products()[5], false, Decimal(2));
        screen->state().refresh();
        ASSERT_TRUE(test::waitUntil([&] { return screen->state().view().heldChips.size() >= 3u; }))
            << container().read(heldSalesProvider).state().size() << " visible "
            << container().read(visibleHeldSalesProvider)->size() << " view " << screen->state().view().heldChips.size();
        saveSaleScreen(screen.get(), QStringLiteral("chips"), language);

        sale.beginReturnWithoutInvoice();
        sale.addProduct(index.products()[1], false, Decimal(1));
        saveSaleScreen(screen.get(), QStringLiteral("return_bill"), language);

        SaleDocument past = sale.state();
        past.id = QStringLiteral("PAST-") + language;
        past.refTransactionCode.reset();
        past.code = QStringLiteral("BL.261214.1.00009");
        past.dispStatus = QStringLiteral("1");
        sale.load(past, true);
        saveSaleScreen(screen.get(), QStringLiteral("editing"), language);

        QMenu* gear = makeGearMenu(screen->state().gearEntries(), screen.get());
        gear->resize(gear->sizeHint());
        saveSaleScreen(gear, QStringLiteral("gear_menu"), language);
        PosGearMenu posGear(container(), {}, {});
        QMenu* other = makeGearMenu(posGear.entries(), screen.get());
        other->resize(other->sizeHint());
        saveSaleScreen(other, QStringLiteral("pos_gear_menu"), language);

        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->addWidget(makeQuickAccessBody(screen->state().quickAccessGroupsNow(), [](QuickAccessAction) {}));
        frame.setStyleSheet(QStringLiteral("background: #232323;"));
        frame.resize(610, frame.sizeHint().height());
        frame.show();
        saveSaleScreen(&frame, QStringLiteral("quick_access"), language);
        sale.clear();
        screen.reset();
    }
    applyAppLocale(QLocale(QStringLiteral("en")));
}

}  // namespace
}  // namespace vyk
