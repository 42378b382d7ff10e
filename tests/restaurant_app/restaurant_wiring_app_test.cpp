// The restaurant screen as the running application binds it: the
// provisional bill's printed text.
#include <QLineEdit>

#include "application/providers/invoice_rule_providers.h"
#include "application/providers/sale_providers.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "domain/repository/customer_repository.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/order_calculator.h"
#include "restaurant/scripted_host.h"
#include "restaurant_pair_fixture.h"
#include "support/screen_pictures.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

class RestaurantWiringAppTest : public RestaurantPairFixture {
protected:
    RestaurantScreen* openTheScreen() {
        if (!openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0))) return nullptr;
        for (auto* screen : a.root->findChildren<RestaurantScreen*>())
            if (screen->isVisible()) return screen;
        return nullptr;
    }

    /// Bàn 3 opened on `screen` for two, with two bowls of Phở bò tái, saved.
    void seatBan3(RestaurantScreen* screen) {
        const auto table = demoTable(*a.database, QStringLiteral("Bàn 3"));
        ASSERT_TRUE(table);
        const auto pho = demoDishLine(*a.database, QStringLiteral("Phở bò tái"), 2);
        ASSERT_TRUE(pho);
        ASSERT_TRUE(
            awaitTask(screen->state().selectTable(table->first, table->second, NewTicketResult{.numOfGuest = 2}))
                .finished);
        ASSERT_TRUE(screen->state().order());
        const auto calculator = a.container().read(orderCalculatorProvider);
        screen->state().mutate([&](SaleDocument& order) {
            order.details = {*pho};
            calculator->calculateAmounts(order);
        });
        ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
        ASSERT_EQ(screen->state().order()->details.size(), 1u);
    }

    /// The receipt printer: a capture server on 127.0.0.1, 80 mm paper.
    void receiptsTo(const TcpCaptureServer& printer) {
        const quint16 port = printer.port();
        auto written = start(asDone(a.container().read(posSettingsProvider).update([port](PosSettings s) {
            s.printerTransport = PrinterTransport::tcp;
            s.printerHost = QStringLiteral("127.0.0.1");
            s.printerPort = port;
            s.paperSize = PaperSize::k80;
            return s;
        })));
        ASSERT_TRUE(waitUntil([&] { return written.finished(); }));
    }
};

/// The order panel's Print prints the provisional bill on the receipt
/// printer and says so in the language of the screen.
TEST_F(RestaurantWiringAppTest, TheProvisionalBillSaysItPrintedInEachLanguage) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    TcpCaptureServer receiptPrinter;
    ASSERT_NO_FATAL_FAILURE(receiptsTo(receiptPrinter));
    ASSERT_NO_FATAL_FAILURE(seatBan3(screen));
    const struct {
        const char* language;
        QString printed;
    } cases[] = {{"vi", QStringLiteral("Đã in tạm tính")},
                 {"en", QStringLiteral("Provisional bill printed")},
                 {"fr", QStringLiteral("Addition provisoire imprimée")}};
    int jobs = 0;
    for (const auto& c : cases) {
        LanguageScope language{QString::fromLatin1(c.language)};
        PosSnackBar::hideCurrent(a.root.get());
        a.activate();
        pressShownButton(a.root.get(), QStringLiteral("order-panel-print"));
        ASSERT_TRUE(receiptPrinter.waitForJobs(++jobs, 15000)) << c.language;
        EXPECT_TRUE(waitUntil([&] { return PosSnackBar::currentText(a.root.get()) == c.printed; }))
            << c.language << ": " << PosSnackBar::currentText(a.root.get()).toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return screen->state().order() && screen->state().order()->provisionalPrintedAt; }));
}

}  // namespace
}  // namespace vyk::test
