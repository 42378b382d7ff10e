/*
 * Puts sale lines into the container's current sale and checks that the customer's screen follows:
 * a welcome while the cart is empty, then the rows and the document's amount. The sale is the only
 * link between the two, as the screen is given just the container and a callback for closing. The
 * last two tests cover leaving the page and the choice between a page and a window when the
 * display is opened. The cart tests run once per picture language and save a picture of each
 * state.
 */
#include <gtest/gtest.h>

#include <QListView>

#include "application/providers/cart_providers.h"
#include "application/cart/cart_lines_model.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "status_fixture.h"
#include "ui/screens/status/customer_display_screen.h"

namespace vyk::test {
namespace {

// The quantity comes as text so that a fraction such as "1.5" is parsed straight to a decimal; it
// must be a valid number, as the parsed result is used unchecked. At a price of 30000 that line's
// amount is 45000.
SaleLine displayLine(const QString& id, const QString& name, const char* quantity, long long price) {
    SaleLine line;
    line.id = id;
    line.productId = id;
    line.productName = name;
    line.quantity = *Decimal::tryParse(QString::fromLatin1(quantity));
    line.productPrice = Decimal(price);
    line.price = Decimal(price);
    line.amount = Decimal(price) * line.quantity;
    return line;
}

class CustomerDisplayTest : public StatusFixture {
protected:
    CurrentSale& sale() { return container->read(currentSaleProvider); }
    // The document is changed in place, so `bump` has to follow to announce it, and `pump` lets
    // the screen react before the test looks at it.
    void putLines(std::vector<SaleLine> lines, long long amount) {
        sale().document().details = std::move(lines);
        sale().document().amount = Decimal(amount);
        sale().bump();
        pump();
    }
};

TEST_F(CustomerDisplayTest, EmptyCartWelcomesWithAZeroTotal) {
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        CustomerDisplayScreen screen(*container, [] {});
        screen.resize(1280, 720);
        screen.show();
        pump();
        EXPECT_TRUE(screen.showsWelcome());
        EXPECT_EQ(screen.totalText(), QStringLiteral("0 đ"));
        savePicture(&screen, QStringLiteral("status"), QStringLiteral("customer_display_empty"), language);
    }
}

TEST_F(CustomerDisplayTest, FollowsTheCartAndShowsTheDocumentAmount) {
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        CustomerDisplayScreen screen(*container, [] {});
        screen.resize(1280, 720);
        screen.show();
        // The footer shows the document's amount (after an invoice discount), not
        // a sum of the listed lines.
        putLines({displayLine("L2", QStringLiteral("Cà phê sữa đá"), "1.5", 30000),
                  displayLine("L1", QStringLiteral("Bánh mì thịt nướng đặc biệt"), "2", 25000)},
                 0);
        sale().updateInvoiceReduction(Decimal(5000), false);
        pump();
        EXPECT_FALSE(screen.showsWelcome());
        ASSERT_EQ(screen.list()->model()->rowCount(), 2);
        EXPECT_EQ(screen.list()->model()->index(0, 0).data(CartLinesModel::QuantityRole).toString(),
                  QStringLiteral("1.5"));
        Decimal listed;
        for (const auto& line : sale().state().details) listed = listed + line.amount;
        // Guards the next check: if the amount equalled the 95000 listed, a footer that summed the
        // rows would pass too.
        EXPECT_NE(sale().state().amount, listed);
        EXPECT_EQ(screen.totalText(), fmtMoney(sale().state().amount) + QStringLiteral(" đ"));
        savePicture(&screen, QStringLiteral("status"), QStringLiteral("customer_display_lines"), language);
        // The same screen has to return to the welcome when the cart is emptied, not only start
        // with it.
        putLines({}, 0);
        EXPECT_TRUE(screen.showsWelcome());
    }
}

TEST_F(CustomerDisplayTest, CloseAndEscapeLeaveThePage) {
    int closes = 0;
    // The callback only counts, so the screen stays up after the click and can still receive
    // Escape.
    CustomerDisplayScreen screen(*container, [&] { ++closes; });
    screen.show();
    pump();
    clickAt(screen.findChild<QWidget*>(QStringLiteral("CustomerDisplayClose")));
    // The click may have left the focus on the button, so it is given back to the screen before
    // the key press.
    screen.setFocus();
    press(&screen, Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
}

TEST_F(CustomerDisplayTest, OneScreenPushesThePage) {
    QWidget main;
    main.show();
    int pushed = 0;
    CustomerDisplayWindows displays(*container, &main, [&] { ++pushed; });
    displays.open();
    // The outcome depends on the machine: with a second screen no page is pushed, with a single
    // one exactly one is.
    EXPECT_EQ(pushed, QGuiApplication::screens().size() > 1 ? 0 : 1);
}

}  // namespace
}  // namespace vyk::test
