// The booking and arranging dialogs driven by keyboard and mouse, with shots
// in each language under screens/booking.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QKeyEvent>

#include "support/screen_pictures.h"
#include "booking_fixture.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/booking/arrange_table_dialog.h"
#include "ui/widgets/booking/book_table_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk::test {
namespace {

// Runs the event loop in short turns, since handling one event often posts another. The 5 is a
// ceiling in milliseconds and not a wait: a round returns at once when nothing is pending.
void pumpBooking(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Sends the key straight to whichever widget has focus and handles it before returning. With no
// focused widget the press is dropped silently, so a lost focus only shows in a later expectation.
void pressBooking(int key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

/// Runs a dialog task on while the test works the dialog.
template <typename T>
QCoro::Task<void> driveBooking(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into) {
    // Filled only once the dialog's task ends, so an empty optional means the dialog is still
    // open. Both parameters live in the coroutine frame, which lets callers drop the returned task
    // and keep pumping events.
    into->emplace(co_await task);
}

class BookingDialogsTest : public BookingStateTest {
protected:
    void SetUp() override {
        BookingStateTest::SetUp();
        window.resize(900, 600);
        window.show();
        pumpBooking();
    }
    void TearDown() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        BookingStateTest::TearDown();
    }
    // Looked up afresh on each call because the top changes: a confirmation opened over a form
    // becomes the overlay until it closes.
    QWidget* overlay() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* inDialog(const QString& name) const {
        // Searches only the topmost overlay; null when there is none or when it has no child of
        // that type and name.
        return overlay() ? overlay()->findChild<T*>(name) : nullptr;
    }
    void shot(const QString& name, const QString& language) {
        pumpBooking();
        savePicture(&window, QStringLiteral("booking"), name, language);
    }
    // Replaces the customer picker with a coroutine that finishes without suspending and yields a
    // fixed customer. Its lambda captures nothing, so the coroutine does not depend on the hooks
    // object staying alive.
    BookTableFormHooks walkInPicker() {
        return {.pickCustomer = [](QWidget*) -> QCoro::Task<std::optional<PickedCustomer>> {
            PickedCustomer picked;
            picked.customerId = QStringLiteral("C7");
            picked.customerName = QStringLiteral("Nguyễn Quốc Hà");
            co_return picked;
        }, .addCustomer = {}};
    }

    // Parent of the dialogs. Being a member of the derived class, it is destroyed before the
    // fixture members that the dialogs' services reach through their captured pointer.
    QWidget window;
};

TEST_F(BookingDialogsTest, BookingForTomorrowByTheForm) {
    for (const QString& language : pictureLanguages()) {
        applyAppLocale(QLocale(language));
        auto result = std::make_shared<std::optional<bool>>();
        driveBooking(showBookTableForm(&window, bookServices(), walkInPicker()), result);
        pumpBooking();
        ASSERT_NE(overlay(), nullptr);
        shot(QStringLiteral("book"), language);
        // No customer has been picked yet, so this click must be refused and the result must stay
        // empty.
        inDialog<V1Button>(QStringLiteral("bookButton"))->click();
        pumpBooking();
        shot(QStringLiteral("book_refused"), language);
        EXPECT_FALSE(result->has_value()) << "a refusal keeps the form open";
        // Leaving with Escape ends the task with false, which tells the caller that nothing was
        // booked.
        pressBooking(Qt::Key_Escape);
        pumpBooking();
        ASSERT_TRUE(result->has_value());
        EXPECT_FALSE(**result);
    }

    auto result = std::make_shared<std::optional<bool>>();
    auto services = bookServices();
    driveBooking(showBookTableForm(&window, services, walkInPicker()), result);
    pumpBooking();
    inDialog<V1Button>(QStringLiteral("bookFindCustomer"))->click();
    pumpBooking();
    EXPECT_EQ(inDialog<QLabel>(QStringLiteral("bookCustomer"))->text(), QStringLiteral("Nguyễn Quốc Hà"));
    inDialog<V1TextInput>(QStringLiteral("bookGuests"))->setText(QStringLiteral("6"));
    // Tomorrow through the state's date: the system picker is the kit's own.
    auto* button = inDialog<V1Button>(QStringLiteral("bookButton"));
    // The form opened at 19:00:30 and offers 19:00, already 30 seconds past. Moving the clock to
    // 18:59:00 puts that time one minute ahead. The change reaches the open form because its clock
    // service reads this member at each call.
    clock = localAt(2026, 12, 14, 18, 59, 0);
    button->click();
    pumpBooking(30);
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(**result);
    // The number 1 in the id also shows that the refused forms above used up no booking id.
    EXPECT_EQ(stored(QStringLiteral("7B1"))->numOfGuest, 6);
}

TEST_F(BookingDialogsTest, ArrangingByKeyboardAndACancelThatFails) {
    storeBooking(QStringLiteral("B1"), QStringLiteral("DH0001"), localAt(2026, 12, 14, 20, 0));
    storeBooking(QStringLiteral("B2"), QStringLiteral("DH0002"), localAt(2026, 12, 14, 21, 30));
    // One table per area, so picking the second area must leave exactly one tile.
    areas = {Area{QStringLiteral("A1"), QStringLiteral("Tầng trệt")}, Area{QStringLiteral("A2"), QStringLiteral("Tầng 2")}};
    tables = {DiningTable{QStringLiteral("T1"), QStringLiteral("A1"), QStringLiteral("Bàn 1")},
              DiningTable{QStringLiteral("T17"), QStringLiteral("A2"), QStringLiteral("Bàn 17")}};
    for (const QString& language : pictureLanguages()) {
        applyAppLocale(QLocale(language));
        auto result = std::make_shared<std::optional<bool>>();
        driveBooking(showArrangeTableForm(&window, arrangeServices()), result);
        pumpBooking();
        auto* table = inDialog<QTableView>(QStringLiteral("arrangeTable"));
        ASSERT_NE(table, nullptr);
        // Still two rows in every pass, because the failed cancel and the Escape leave both
        // bookings waiting.
        ASSERT_EQ(table->model()->rowCount(), 2);
        table->setFocus();
        table->selectRow(1);
        pumpBooking();
        shot(QStringLiteral("arrange"), language);
        // Set before the click, but it takes effect only when the confirmed cancel reaches the
        // queue; the confirmation itself opens normally.
        failQueue = true;
        inDialog<V1Button>(QStringLiteral("arrangeCancel"))->click();
        pumpBooking();
        // The confirmation is now the top overlay. Once it closes, the lookup of the error label
        // below finds the arranging dialog again.
        auto* yes = overlay()->findChild<V1Button*>(QStringLiteral("v1ConfirmYes"));
        ASSERT_NE(yes, nullptr);
        yes->click();
        pumpBooking();
        EXPECT_FALSE(result->has_value()) << "a failing cancel keeps the dialog open";
        // The sentence is translated, while "disk full" is the text of the thrown exception,
        // passed on unchanged in every language.
        EXPECT_EQ(inDialog<QLabel>(QStringLiteral("arrangeError"))->text(),
                  pickText(QStringLiteral("Không huỷ được lần đặt bàn: disk full"),
                           QStringLiteral("Could not cancel the booking: disk full"),
                           QStringLiteral("Impossible d'annuler la réservation : disk full")));
        shot(QStringLiteral("arrange_cancel_failed"), language);
        failQueue = false;
        pressBooking(Qt::Key_Escape);
        pumpBooking();
        ASSERT_TRUE(result->has_value());
    }

    // The table picker in each language; Escape leaves it in the first two,
    // the English one places the booking.
    for (const QString& language : {QStringLiteral("vi"), QStringLiteral("fr"), QStringLiteral("en")}) {
        // English has to come last: placing B1 takes it off the waiting list, and row 0 would then
        // be B2 for a later pass.
        applyAppLocale(QLocale(language));
        auto result = std::make_shared<std::optional<bool>>();
        driveBooking(showArrangeTableForm(&window, arrangeServices()), result);
        pumpBooking();
        inDialog<QTableView>(QStringLiteral("arrangeTable"))->selectRow(0);
        inDialog<V1Button>(QStringLiteral("arrangeButton"))->click();
        pumpBooking();
        auto chips = overlay()->findChildren<V1Button*>(QStringLiteral("pickArea"));
        ASSERT_EQ(chips.size(), 2);
        // The second chip is area A2, whose only table is T17.
        chips[1]->click();
        pumpBooking();
        auto tiles = overlay()->findChildren<V1Button*>(QStringLiteral("pickTable"));
        ASSERT_EQ(tiles.size(), 1);
        tiles[0]->click();
        pumpBooking();
        shot(QStringLiteral("arrange_picker"), language);
        if (language != QLatin1String("en")) {
            // One Escape may close just the picker and leave the form open, so the key is repeated
            // until the task ends. The limit of four turns a dialog that ignores Escape into a
            // failed assertion instead of an endless loop.
            for (int i = 0; i < 4 && !result->has_value(); ++i) {
                pressBooking(Qt::Key_Escape);
                pumpBooking();
            }
            ASSERT_TRUE(result->has_value()) << "Escape leaves the picker and the form";
            EXPECT_FALSE(**result);
            continue;
        }
        overlay()->findChild<V1Button*>(QStringLiteral("pickConfirm"))->click();
        pumpBooking(20);
        ASSERT_TRUE(result->has_value());
        EXPECT_TRUE(**result);
    }
    // Proves the whole path: row 0 was B1, the second chip was A2, and its single tile was T17.
    EXPECT_EQ(stored(QStringLiteral("B1"))->tableName.value_or(QString()), QStringLiteral("Bàn 17"));
}

}  // namespace
}  // namespace vyk::test
