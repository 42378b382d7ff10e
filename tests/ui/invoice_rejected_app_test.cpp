// A sale the server refuses, paid on the normal and the tile screens of the
// whole application against the demo store on 127.0.0.1: the cashier is told
// which invoice it was and where it waits, and the dialog stays until closed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <tuple>

#include "application/cart/cart_panel_view.h"
#include "application/providers/cart_providers.h"
#include "application/sale/product_search_index_provider.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "domain/search/product_search.h"
#include "l10n/app_localizations.h"
#include "support/screen_pictures.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog_barrier.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

// Sells two of one product through the real widgets while the fake service answers the invoice
// post with a 400, then checks the notice that comes up. Each run pairs one screen with one
// language; the fixture turns that pair into the base class's mode and path and into the device
// language. Order matters: the refusal is queued before Pay is pressed, the cart amount is copied
// before the sale empties the cart, and the dialog pointer found after paying is used again to
// show that neither a scan nor a tap outside closed it.
struct RejectedScreen {
    const char* name;
    SaleMode mode;
    const char* path;
};

using RejectedCase = std::tuple<RejectedScreen, const char*>;

class InvoiceRejectedApp : public test::MinimartSaleApp, public ::testing::WithParamInterface<RejectedCase> {
protected:
    InvoiceRejectedApp()
        : MinimartSaleApp(std::get<0>(GetParam()).mode, QString::fromLatin1(std::get<0>(GetParam()).path)) {
        // Set during construction, before the test body opens the sale screen, so the whole run is
        // in the language of the case.
        deviceLanguage = QString::fromLatin1(std::get<1>(GetParam()));
    }

    /// The screen's own Pay button.
    V1Button* payButton(QWidget* page) {
        // The tile page is told by its type and gives the button through its cart panel. Other
        // pages are searched by object name, which yields null when no child has it, so callers
        // check the pointer before they click.
        if (auto* tiles = qobject_cast<PosQuickScreen*>(page))
            return tiles->cartPanel()->actionButton(CartPanelAction::pay);
        return page->findChild<V1Button*>(QStringLiteral("pos-pay-button"));
    }
};

TEST_P(InvoiceRejectedApp, TheCashierIsToldWhichInvoiceTheServerRefusedAndWhereItWaits) {
    QWidget* page = openSaleScreenAs(QStringLiteral("quanly"));
    ASSERT_NE(page, nullptr);
    const auto beer = container().read(productSearchIndexProvider).matchExactCode(QStringLiteral("SP00001"));
    ASSERT_TRUE(beer.has_value());
    container().read(currentSaleProvider).addProduct(*beer, false, Decimal(2));
    test::pump(10);
    // Copied now because the cart is expected to be empty once the dialog shows; the sum in the
    // notice is compared with this value.
    const Decimal amount = cart().amount;
    ASSERT_GT(amount, Decimal(0));
    // The store refuses the invoice the sale sends.
    service.enqueue(
        "POST", QStringLiteral("/api/invoice"),
        test::FakeReply::json(Json{{"success", false}, {"message", "error_order_invalid_detail_price"}}, 400));

    V1Button* pay = payButton(page);
    ASSERT_TRUE(pay && pay->isVisible() && pay->isEnabled());
    test::clickAt(pay);
    ASSERT_TRUE(test::waitShownChild(root->window(), QStringLiteral("payTileRow")));
    test::pressFocused(Qt::Key_Return);  // cash
    // Keys go to whichever widget holds the focus, so the amount field must have it before the
    // first one is sent.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* field = root->findChild<QWidget*>(QStringLiteral("payAmountField"));
        return field && QApplication::focusWidget() == field;
    }));
    test::pressFocused(Qt::Key_Delete);
    // For digits the Unicode value equals the Qt key code ('5' is 0x35, as is Qt::Key_5), so one
    // value serves as both key and text.
    for (QChar c : QStringLiteral("500000")) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    test::pressFocused(Qt::Key_Return);

    QWidget* dialog = nullptr;
    // The dialog exists only after the refusal has come back, so it is looked up again on each
    // poll. A timeout prints the captured log lines.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            dialog = root->findChild<QWidget*>(QStringLiteral("invoiceRejectedDialog"));
            return dialog && dialog->isVisible();
        },
        20000))
        << sink->lines().join('\n').toStdString();
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("invoiceRejectedText"));
    ASSERT_NE(text, nullptr);
    const QString shown = text->text();
    const QString opening =
        pickText(QStringLiteral("Hoá đơn "), QStringLiteral("Invoice "), QStringLiteral("La facture "));
    EXPECT_TRUE(shown.startsWith(opening)) << shown.toStdString();
    // The invoice code is not known beforehand, so it is cut from the sentence: what follows the
    // opening, up to the next space. "Invoice A7 (..." gives "A7".
    const QString code = shown.mid(opening.size()).section(QLatin1Char(' '), 0, 0);
    EXPECT_FALSE(code.isEmpty());
    // The sum in brackets must be the cart's amount, not the 500000 typed into the payment field.
    EXPECT_TRUE(shown.contains(code + QStringLiteral(" (") + fmtMoney(amount) + QStringLiteral(")")))
        << shown.toStdString();
    EXPECT_TRUE(
        shown.contains(pickText(QStringLiteral("(Đơn hàng → Chưa đồng bộ)"), QStringLiteral("(Orders → Not synced)"),
                                QStringLiteral("(Commandes → Non synchronisées)"))))
        << shown.toStdString();
    EXPECT_TRUE(cart().details.empty()) << "the cart was cleared when the sale was stored";
    test::saveScreenIn(root.get(), QStringLiteral("sale"),
                       QStringLiteral("%1_invoice_rejected").arg(QString::fromLatin1(std::get<0>(GetParam()).name)),
                       deviceLanguage);

    // The next customer's scan (digits, then Enter) answers nothing in it.
    test::pump(10);
    for (QChar c : QStringLiteral("8934588012345")) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    test::pressFocused(Qt::Key_Return);
    test::pump(10);
    // The pointer is compared first, so a dialog that was closed and opened again fails too, and
    // isVisible() runs only on the one just found.
    EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("invoiceRejectedDialog")) == dialog && dialog->isVisible())
        << "the scan closed the notice";
    EXPECT_TRUE(cart().details.empty());
    // Tab still reaches its buttons.
    test::pressFocused(Qt::Key_Tab);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(QApplication::focusWidget())) << test::focusedName().toStdString();
    EXPECT_TRUE(dialog->isVisible());

    // A tap beside it leaves it; its Close button closes it.
    auto* barrier = root->findChild<V1DialogBarrier*>();
    ASSERT_NE(barrier, nullptr);
    test::clickAt(barrier, QPoint(5, 5));
    test::pump(5);
    EXPECT_TRUE(dialog->isVisible());
    V1Button* close = nullptr;
    // The button is found by its translated label; close stays null if none reads so.
    for (auto* button : dialog->findChildren<V1Button*>())
        if (button->text() == pickText(QStringLiteral("Đóng"), QStringLiteral("Close"), QStringLiteral("Fermer")))
            close = button;
    ASSERT_NE(close, nullptr);
    test::clickAt(close);
    // Gone means no longer in the widget tree, not merely hidden, so dialog must not be used from
    // here on.
    EXPECT_TRUE(test::waitUntil([&] { return !root->findChild<QWidget*>(QStringLiteral("invoiceRejectedDialog")); }));
}

INSTANTIATE_TEST_SUITE_P(Screens, InvoiceRejectedApp,
                         ::testing::Combine(::testing::Values(RejectedScreen{"normal", SaleMode::normal, "/pos/normal"},
                                                              RejectedScreen{"tile", SaleMode::button, "/pos"}),
                                            ::testing::Values("vi", "en", "fr")),
                         [](const auto& info) {
                             // Two screens times three languages give six cases, named like
                             // "tile_fr". Test names must be unique and hold only letters, digits
                             // and underscores.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace vyk
