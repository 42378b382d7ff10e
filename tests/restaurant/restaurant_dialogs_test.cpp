// The restaurant's own dialogs driven by keys and taps, with pictures in
// Vietnamese, English and French under screens/restaurant.

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include "support/screen_pictures.h"
#include "ui/widgets/kit_label.h"
#include "l10n/app_localizations.h"
#include "ui/screens/restaurant/guests_dialog.h"
#include "ui/screens/restaurant/new_ticket_dialog.h"
#include "ui/screens/restaurant/split_bill_dialogs.h"
#include "ui/screens/restaurant/table_picker_dialog.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

// Takes whole numbers and computes the amount in int before it becomes a Decimal, so 3 at 45000
// gives 135000. Only the line gets an amount; an order made from such lines has no totals until
// something sums them, as the shares lambda of the split test does.
SaleLine restaurantDialogLine(const QString& id, const QString& name, int quantity, int price) {
    return SaleLine{.id = id,
                    .productId = "P" + id,
                    .productName = name,
                    .quantity = quantity,
                    .price = price,
                    .amount = Decimal(quantity * price)};
}

// Each test has one top-level window and reaches the open dialog through the top of that window's
// overlay stack. Since every language opens the same dialog again, each pass waits for its task to
// finish before the next one starts; otherwise a lookup by name could find the earlier dialog.
class RestaurantDialogsTest : public ::testing::Test {
protected:
    // The window is shown and its events handled before the test body, so dialogs open over a
    // window that already has its final size and the pictures share one frame of 1280 by 720.
    void SetUp() override {
        window.resize(1280, 720);
        window.show();
        pump();
    }
    // The test bodies go through several languages; setting English here means the next test in
    // the process does not depend on the last one used.
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("en"))); }

    QWidget* overlay() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* inDialog(const QString& name) const {
        // Null when no dialog is open, and also when the dialog has no child of this type and
        // name. A test can therefore prove a button absent with it, but must be sure of the child
        // before using the pointer.
        return overlay() ? overlay()->findChild<T*>(name) : nullptr;
    }
    // Takes the focus away first, so the picture does not depend on which widget held it, and
    // handles events again so the change is painted before saving. The focus is not given back: a
    // test that needs it afterwards sets it itself.
    void shot(const QString& name, const QString& language) {
        pump(10);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        pump(3);
        savePicture(&window, QStringLiteral("restaurant"), name, language);
    }
    // Both customer openers stay empty, so tests using this must not go through picking or adding
    // a customer. The clock stands at 19:00 on 14 December 2026, which keeps a date derived from
    // it equal from run to run.
    static NewTicketOpeners fixedClock() {
        return NewTicketOpeners{.pickCustomer = {}, .addCustomer = {}, .clock = [] {
                                    return *DateTime::local(2026, 12, 14, 19, 0);
                                }};
    }

    QWidget window;
};

// One popup per language goes through the whole path: typing guests, a refused booking, back to
// arranging, then saving by Return. The later steps use the same panel pointer, which is what
// proves that the refused booking left the popup open.
TEST_F(RestaurantDialogsTest, NewTicketSeatsByKeysAndShowsItsErrors) {
    for (const QString& language : pictureLanguages()) {
        SCOPED_TRACE(language.toStdString());
        LanguageScope scope(language);
        NewTicketRequest request{.customer = PickedCustomer{.customerId = "W", .customerName = "Khách lẻ", .isDefault = true},
                                 .tableName = QStringLiteral("Bàn 3")};
        // The task is held rather than awaited, because the test itself has to send the keys that
        // let it finish.
        auto pending = start(showNewTicketPopup(&window, request, fixedClock()));
        pump();
        auto* panel = inDialog<NewTicketPanel>(QStringLiteral("new-ticket-popup"));
        ASSERT_TRUE(panel);
        // Every caption reads whole, also where a language needs more room.
        for (const KitElidedLabel* label : panel->findChildren<KitElidedLabel*>()) {
            // Hidden labels are left out, as only captions on show can be cut off. A label
            // narrower than its size hint would elide its text.
            if (label->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
        panel->setFocus();
        shot(QStringLiteral("new_ticket_arrange"), language);
        // Backspace empties the starting number, so the typed digit stands alone instead of being
        // appended to it.
        press(panel, Qt::Key_Backspace);
        press(panel, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
        EXPECT_EQ(panel->state().guests(), QStringLiteral("4"));
        // The 000 key appends three zeros, turning 4 into 4000, and each Delete takes one digit
        // off the end: 400, then 40. Delete thus edits like Backspace here.
        clickAt(panel->key(QStringLiteral("000")));
        press(panel, Qt::Key_Delete);
        press(panel, Qt::Key_Delete);
        EXPECT_EQ(panel->state().guests(), QStringLiteral("40"));

        // Booking with the walk-in customer: the error line, the popup stays.
        clickAt(inDialog<V1Button>(QStringLiteral("new-ticket-book")));
        clickAt(panel->saveButton());
        pump();
        EXPECT_FALSE(panel->state().error().isEmpty());
        shot(QStringLiteral("new_ticket_book_error"), language);
        // Going back to the arrange tab must clear the error, as the walk-in customer is refused
        // only for a booking.
        clickAt(inDialog<V1Button>(QStringLiteral("new-ticket-arrange")));
        EXPECT_TRUE(panel->state().error().isEmpty());
        panel->setFocus();
        press(panel, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 2000));
        // Two levels are checked before the value is used: the outer one holds the result of the
        // finished task, the inner one is empty when the popup closes without a ticket.
        ASSERT_TRUE(pending.value() && *pending.value());
        EXPECT_EQ((*pending.value())->numOfGuest, 40);
        // The booking tab was visited, yet saving from the arrange tab must leave no booking time
        // behind.
        EXPECT_FALSE((*pending.value())->bookedAt);
    }
}

// Opens the popup with edit set, a booking time and six guests. It then has no tab to switch with,
// but still offers the date, since the ticket is a booking.
TEST_F(RestaurantDialogsTest, TheTicketOfABookingEditsWithoutTabsAndEscapeCloses) {
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        NewTicketRequest request{.customer = PickedCustomer{.customerId = "C1", .customerName = "Nguyễn Thị Lan"},
                                 .tableName = QStringLiteral("Bàn 7"),
                                 .bookedAt = DateTime::local(2026, 12, 15, 19, 30),
                                 .edit = true,
                                 .guests = 6};
        auto pending = start(showNewTicketPopup(&window, request, fixedClock()));
        pump();
        auto* panel = inDialog<NewTicketPanel>(QStringLiteral("new-ticket-popup"));
        ASSERT_TRUE(panel);
        // The tab button is still created and merely hidden, so it is found by name and asked for
        // its visibility.
        EXPECT_FALSE(inDialog<V1Button>(QStringLiteral("new-ticket-book"))->isVisible());
        EXPECT_TRUE(inDialog<V1Button>(QStringLiteral("new-ticket-date"))->isVisible());
        shot(QStringLiteral("new_ticket_edit_booking"), language);
        panel->setFocus();
        press(panel, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 2000));
        // The task did finish, so the outer value exists; the empty inner one is how Escape
        // reports that nothing was saved.
        EXPECT_FALSE(*pending.value());
    }
}

// Opens at 3 and saves without typing, so the number that comes back is the starting one. The
// reading of typed text is checked apart, on guestsDialogValue.
TEST_F(RestaurantDialogsTest, GuestsSavesTheTypedNumber) {
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        auto pending = start(showGuestsDialog(&window, 3));
        pump();
        shot(QStringLiteral("guests_dialog"), language);
        clickAt(inDialog<V1Button>(QStringLiteral("guests-save")));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 2000));
        EXPECT_EQ(*pending.value(), std::optional<std::int64_t>(3));
    }
    // Empty text counts as 0 rather than as an error, and spaces around the digits are ignored.
    EXPECT_EQ(guestsDialogValue(QString()), 0);
    EXPECT_EQ(guestsDialogValue(QStringLiteral(" 12 ")), 12);
}

// Runs the two dialogs one after the other in each language: the first only returns the chosen
// method, and the test then opens the equal split itself.
TEST_F(RestaurantDialogsTest, SplitMethodThenEqualSharesAndPay) {
    SaleDocument order;
    order.tableName = QStringLiteral("Bàn 3");
    order.numOfGuest = 3;
    order.details = {restaurantDialogLine("a", "Phở bò tái", 3, 45000), restaurantDialogLine("b", "Trà đá", 3, 5000)};
    // Computes one share for the dialog from a copy, so the order itself stays whole. For two
    // ways, 3 of each dish become 1.5, giving 67500 and 7500, together 75000; for three ways one
    // of each gives 50000. Quantities are rounded down, so the shares together never exceed the
    // order.
    auto shares = [](const SaleDocument& whole, int ways) {
        SaleDocument share = whole;
        // The copy brings the whole order's amount along, so it is set to zero before the share's
        // lines are added up.
        share.amount = Decimal();
        for (SaleLine& line : share.details) {
            line.quantity = (line.quantity / Decimal(ways)).floor(2);
            line.amount = line.quantity * line.price;
            share.amount = share.amount + line.amount;
        }
        share.totalAmount = share.amount;
        return share;
    };
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        auto method = start(showSplitMethodDialog(&window));
        pump();
        shot(QStringLiteral("split_method"), language);
        clickAt(inDialog<V1Button>(QStringLiteral("split-method-equal")));
        ASSERT_TRUE(waitUntil([&] { return method.finished(); }, 2000));
        EXPECT_EQ(*method.value(), std::optional(SplitMethod::equal));

        int printed = 0;
        // Only counts the calls. The coroutine reaches the counter through the lambda, so both are
        // locals of the pass and outlive the dialog, which has finished before the pass ends.
        std::function<QCoro::Task<void>(SaleDocument)> printOne = [&](SaleDocument) -> QCoro::Task<void> {
            ++printed;
            co_return;
        };
        auto equal = start(showSplitEqualDialog(&window, order, shares, true, printOne, {}));
        pump();
        EXPECT_FALSE(inDialog<V1Button>(QStringLiteral("split-equal-print-all")));
        shot(QStringLiteral("split_equal"), language);
        clickAt(inDialog<V1Button>(QStringLiteral("split-equal-print")));
        pump();
        EXPECT_EQ(printed, 1) << "printing leaves the dialog open";
        clickAt(inDialog<V1Button>(QStringLiteral("split-equal-pay")));
        ASSERT_TRUE(waitUntil([&] { return equal.finished(); }, 2000));
        // True tells the caller that the dialog was closed by paying.
        EXPECT_TRUE(*equal.value());
    }
}

// The first line has 2 pieces and the second 1. Only the first is picked, which shows both the
// upper limit and that untouched lines are left out of the result.
TEST_F(RestaurantDialogsTest, ItemPickerCountsUpToEachLine) {
    SaleDocument order;
    order.details = {restaurantDialogLine("a", "Phở bò tái", 2, 45000), restaurantDialogLine("b", "Trà đá", 1, 5000)};
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        auto pending = start(showItemPickDialog(&window, order, pickText("Chọn món để chia", "Pick the items to split", "Choisir les plats à partager"),
                                                pickText("Chia", "Split", "Partager")));
        pump();
        auto* confirm = inDialog<V1Button>(QStringLiteral("item-pick-confirm"));
        auto* plus = inDialog<V1Button>(QStringLiteral("item-pick-plus-0"));
        ASSERT_TRUE(confirm && plus);
        // Nothing is picked yet, so there is nothing to confirm.
        EXPECT_FALSE(confirm->isEnabled());
        clickAt(plus);
        clickAt(plus);
        EXPECT_FALSE(plus->isEnabled()) << "plus stops at the line's quantity";
        shot(QStringLiteral("item_pick"), language);
        clickAt(confirm);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 2000));
        ASSERT_TRUE(*pending.value());
        // Line b had zero picked and must not come back as an entry of quantity 0.
        ASSERT_EQ((*pending.value())->size(), 1u);
        EXPECT_EQ((*pending.value())->front().lineId, QStringLiteral("a"));
        EXPECT_EQ((*pending.value())->front().quantity, Decimal(2));
    }
}

// Tables T1 to T6 lie in the first area and T7 to T9 in the second. The choice is made by keys
// while all nine show, then confirmed from a tab where the chosen table is no longer listed.
TEST_F(RestaurantDialogsTest, TablePickerChoosesByKeysAcrossTabs) {
    TablePickRequest request;
    request.title = QStringLiteral("Change to table");
    request.confirmLabel = QStringLiteral("Change");
    for (int i = 1; i <= 9; ++i) {
        request.tables.push_back(DiningTable{.tableId = QStringLiteral("T%1").arg(i),
                                             .areaId = i <= 6 ? "A1" : "A2",
                                             .tableName = QStringLiteral("Bàn %1").arg(i)});
    }
    // T2 lies on the way of the arrow keys: it keeps its tile, so two steps from T1 end on T3.
    request.occupiedIds = {"T2"};
    request.areas = {Area{"A1", "Trong nhà", "1"}, Area{"A2", "Sân vườn", "1"}};
    for (const QString& language : pictureLanguages()) {
        LanguageScope scope(language);
        auto pending = start(showTablePickerDialog(&window, request));
        pump();
        auto* grid = inDialog<DelegateTileGrid>(QStringLiteral("table-picker-grid"));
        auto* confirm = inDialog<V1Button>(QStringLiteral("table-picker-confirm"));
        ASSERT_TRUE(grid && confirm);
        EXPECT_EQ(grid->model()->rowCount(), 9);
        EXPECT_FALSE(confirm->isEnabled());
        grid->setFocus();
        // Fixes the starting tile, so that two presses of Right lead to row 2, which is T3.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        press(grid, Qt::Key_Right);
        press(grid, Qt::Key_Right);
        // Return only chooses the tile and enables the button; the dialog stays open until it is
        // confirmed.
        press(grid, Qt::Key_Return);
        pump();
        EXPECT_TRUE(confirm->isEnabled());
        clickAt(inDialog<V1Button>(QStringLiteral("table-picker-tab-2")));
        // The second area's tab narrows the same model to T7, T8 and T9, so row numbers now mean
        // other tables. The choice must be kept by table, not by row.
        EXPECT_EQ(grid->model()->rowCount(), 3);
        shot(QStringLiteral("table_picker"), language);
        clickAt(confirm);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 2000));
        ASSERT_TRUE(*pending.value());
        EXPECT_EQ((*pending.value())->tableId, QStringLiteral("T3")) << "the choice stays across tabs";
    }
}

}  // namespace
}  // namespace vyk::test
