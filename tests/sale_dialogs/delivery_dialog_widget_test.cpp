// The question after an order and the delivery dialog, driven by keys under
// the offscreen platform, printing to a capture printer on 127.0.0.1. Its
// pictures go to build/<preset>/screens/sale-dialogs/.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "application/delivery/delivery_dialog_state.h"
#include "application/providers/settings_providers.h"
#include "core/pos_settings_notifier.h"
#include "domain/sale/sale_line.h"
#include "shift/shift_fixture.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "ui/widgets/delivery_service_dialog.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

using test::pump;
using test::waitUntil;

// The order carries a customer name but no phone or address, so the dialog can fill in only the
// recipient.
SaleDocument deliveryWidgetOrder() {
    SaleDocument order;
    order.id = QStringLiteral("O9");
    order.code = QStringLiteral("DH.261215.1.00009");
    order.customerName = QStringLiteral("Nguyễn Quốc Hà");
    SaleLine line;
    line.id = QStringLiteral("l1");
    line.productName = QStringLiteral("Phí giao hàng");
    line.quantity = Decimal(1);
    order.details = {line};
    order.quantity = Decimal(1);
    return order;
}

// Adds a window for overlays to the shared shift fixture, which provides the container. The base
// SetUp runs first because the tests read that container.
class DeliveryDialogWidget : public test::ShiftFixture {
protected:
    void SetUp() override {
        test::ShiftFixture::SetUp();
        window.resize(1024, 720);
        new QVBoxLayout(&window);
        window.show();
        pump();
    }
    // Points the stored printer settings at the given port on this machine. The paper size matters
    // as well, as it sets the line width of the slip.
    void printTo(quint16 port, PaperSize paper) {
        auto& settings = container->read(posSettingsProvider);
        // The settings load in the background and are null until then, so the update waits for
        // them.
        ASSERT_TRUE(waitUntil([&] { return settings.value() != nullptr; }));
        auto pending = test::start(test::asDone(settings.update([port, paper](PosSettings s) {
            s.printerTransport = PrinterTransport::tcp;
            s.printerHost = QStringLiteral("127.0.0.1");
            s.printerPort = port;
            s.paperSize = paper;
            return s;
        })));
        // Waits for the update to finish, so that a print started afterwards uses the new
        // settings.
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    }
    // The window is const inside this method while the overlay lookup takes a plain pointer, hence
    // the cast.
    QWidget* top() const { return V1OverlayStack::of(const_cast<QWidget*>(static_cast<const QWidget*>(&window)))->top(); }
    // Searches only the topmost overlay, so while a picker is open over the delivery dialog, the
    // dialog's own buttons are not found.
    template <class T>
    T* find(const QString& name) const {
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    void shoot(const QString& name, const QString& language) {
        test::saveWindowIn(&window, QStringLiteral("sale-dialogs"), name, language);
    }
    QWidget window;
};

TEST_F(DeliveryDialogWidget, IgnoreOpensNothing) {
    auto pending = test::start(test::asDone(maybePrintDeliveryService(&window, *container, deliveryWidgetOrder())));
    pump();
    ASSERT_TRUE(find<QWidget>(QStringLiteral("v1ConfirmNo")));
    find<V1Button>(QStringLiteral("v1ConfirmNo"))->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    // Saying no ends the coroutine without a delivery panel having been left in the window.
    EXPECT_EQ(window.findChild<DeliveryServicePanel*>(), nullptr);
}

// Goes through the whole dialog once per language without the mouse. The printer and its job count
// are shared by all the runs, while the dialog is opened and closed in each.
TEST_F(DeliveryDialogWidget, ByKeysTheCashierFillsInPicksTheDayAndPrintsTheSlip) {
    test::TcpCaptureServer printer;
    printTo(printer.port(), PaperSize::k58);
    int jobs = 0;
    for (const QString& language : test::pictureLanguages()) {
        SCOPED_TRACE(language.toStdString());
        test::LanguageScope scope(language);
        // Removes the message left by the previous language, so the waits below see only messages
        // from this run.
        PosSnackBar::hideCurrent(&window);
        auto pending = test::start(test::asDone(maybePrintDeliveryService(&window, *container, deliveryWidgetOrder())));
        pump();
        shoot(QStringLiteral("delivery_keys_question"), language);
        auto* open = find<V1Button>(QStringLiteral("v1ConfirmYes"));
        ASSERT_TRUE(open);
        open->setFocus();
        test::press(open, Qt::Key_Return);
        // The panel appears only after the question's answer has gone through the event loop, so
        // it is waited for before its fields are read.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<DeliveryServicePanel*>() != nullptr; }));
        pump();
        auto* panel = window.findChild<DeliveryServicePanel*>();
        // The recipient comes from the order and takes the focus; phone and address start empty.
        EXPECT_EQ(panel->recipientField()->text(), QStringLiteral("Nguyễn Quốc Hà"));
        EXPECT_EQ(QApplication::focusWidget(), panel->recipientField()->editor());
        EXPECT_TRUE(panel->phoneField()->text().isEmpty());
        EXPECT_TRUE(panel->addressField()->text().isEmpty());
        shoot(QStringLiteral("delivery_open"), language);

        // Tab goes from recipient to phone and then to address, and the typing follows the focus.
        // This checks the tab order along with the fields.
        test::press(QApplication::focusWidget(), Qt::Key_Tab);
        test::typeText(QApplication::focusWidget(), QStringLiteral("0909123456"));
        test::press(QApplication::focusWidget(), Qt::Key_Tab);
        test::typeText(QApplication::focusWidget(), QStringLiteral("12 Le Loi"));
        EXPECT_EQ(panel->state().phone, QStringLiteral("0909123456"));
        EXPECT_EQ(panel->state().address, QStringLiteral("12 Le Loi"));

        // The day: the in-window calendar, one day on by the arrow key, Enter.
        const QDate start = panel->state().date();
        panel->dateButton()->setFocus();
        test::press(panel->dateButton(), Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return find<QCalendarWidget>(QStringLiteral("datePickerCalendar")) != nullptr; }));
        pump();
        auto* calendar = find<QCalendarWidget>(QStringLiteral("datePickerCalendar"));
        // The calendar takes its limits from the state, so a day the state would ignore cannot be
        // chosen there.
        EXPECT_EQ(calendar->minimumDate(), panel->state().firstDay());
        EXPECT_EQ(calendar->maximumDate(), panel->state().lastDay());
        shoot(QStringLiteral("delivery_keys_date_picker"), language);
        test::pressFocused(Qt::Key_Right);
        test::pressFocused(Qt::Key_Return);
        // The day reaches the state only after the picker has closed, so the change is waited for
        // before it is compared.
        ASSERT_TRUE(waitUntil([&] { return panel->state().date() != start; }));
        EXPECT_EQ(panel->state().date(), start.addDays(1));
        // The focus returns to the button that opened the picker, so the keyboard path goes on
        // from there.
        EXPECT_EQ(QApplication::focusWidget(), panel->dateButton());

        // The time: hour and minute typed, Enter.
        panel->timeButton()->setFocus();
        test::press(panel->timeButton(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return find<QSpinBox>(QStringLiteral("timePickerHour")) != nullptr; }));
        pump();
        auto* hour = find<QSpinBox>(QStringLiteral("timePickerHour"));
        EXPECT_EQ(QApplication::focusWidget(), hour);
        // The picker opens with the hour selected whole: typing replaces it.
        test::typeText(hour, QStringLiteral("17"));
        test::press(hour, Qt::Key_Tab);
        auto* minute = find<QSpinBox>(QStringLiteral("timePickerMinute"));
        EXPECT_EQ(QApplication::focusWidget(), minute);
        test::typeText(minute, QStringLiteral("45"));
        // Up adds one to the typed 45, which is why 17:46 is expected both in the state and on the
        // slip.
        test::press(minute, Qt::Key_Up);
        shoot(QStringLiteral("delivery_keys_time_picker"), language);
        test::press(minute, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return panel->state().time() == QTime(17, 46); }));
        shoot(QStringLiteral("delivery_filled"), language);

        auto* slip = find<V1Button>(QStringLiteral("deliveryPrintSlip"));
        ASSERT_TRUE(slip);
        slip->setFocus();
        test::press(slip, Qt::Key_Return);
        // The count goes up by two per language, so the slip is job 1 in the first run and job 3
        // in the second.
        ASSERT_TRUE(printer.waitForJobs(++jobs, 8000));
        // The print data is decoded onto a grid of 32 columns, the line width of the k58 paper set
        // above.
        const QString text = test::decodeEscPos(printer.jobs().back()).grid(32).join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("0909123456"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("17:46"))) << text.toStdString();
        // Taken while this language is in force, to be compared with the message on screen and
        // later to tell the second message from the first.
        const QString printed = DeliveryDialogState::slipPrintedText();
        ASSERT_TRUE(waitUntil([&] { return PosSnackBar::currentText(&window) == printed; }))
            << PosSnackBar::currentText(&window).toStdString();
        // Both actions stay, the dialog stays open: a second print is another job.
        test::press(find<V1Button>(QStringLiteral("deliveryPrintOrder")), Qt::Key_Return);
        // Waiting for the higher job number proves that the dialog still accepts a print after the
        // first one.
        ASSERT_TRUE(printer.waitForJobs(++jobs, 8000));
        EXPECT_TRUE(window.findChild<DeliveryServicePanel*>() != nullptr);
        // Its own message, in this language, before the next language's run.
        ASSERT_TRUE(waitUntil([&] {
            // An empty text means that no message is shown, and the slip's message may still be
            // up. Only a different text shows that the order print has reported.
            const QString shown = PosSnackBar::currentText(&window);
            return !shown.isEmpty() && shown != printed;
        }));

        // Escape is the close button's way out.
        panel->recipientField()->editor()->setFocus();
        // The editor inside the field has the focus, so Escape has to work from within a text
        // input as well.
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
        // The panel can outlive the end of the coroutine for a moment. The next language looks a
        // panel up by type and must not find this one.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<DeliveryServicePanel*>() == nullptr; }));
    }
}

TEST_F(DeliveryDialogWidget, WithoutAPrinterBothActionsOnlyExplain) {
    // The panel is used on its own, without the question or the dialog around it, so its action
    // buttons are clicked directly.
    DeliveryServicePanel panel(*container, deliveryWidgetOrder(), &window);
    // No printer host in the stored settings: each action only says so.
    auto actions = panel.actions();
    for (QWidget* action : actions) {
        static_cast<V1Button*>(action)->click();
        ASSERT_TRUE(waitUntil([&] {
            return PosSnackBar::currentText(&window) == QStringLiteral("Thermal printer not configured (Settings)");
        }));
        // Clears the message so that the second button has to show it again; otherwise the
        // leftover text would satisfy the wait.
        PosSnackBar::hideCurrent(&window);
        pump();
    }
    // No dialog has taken the buttons here, so the test deletes them itself.
    qDeleteAll(actions);
}

// Takes the pictures with fixed contact data. The pickers are opened directly with fixed values,
// so these two pictures do not depend on the current day.
TEST_F(DeliveryDialogWidget, Pictures) {
    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        auto question = test::start(test::asDone(maybePrintDeliveryService(&window, *container, deliveryWidgetOrder())));
        pump();
        shoot(QStringLiteral("delivery_question"), language);
        find<V1Button>(QStringLiteral("v1ConfirmYes"))->click();
        ASSERT_TRUE(waitUntil([&] { return window.findChild<DeliveryServicePanel*>() != nullptr; }));
        auto* panel = window.findChild<DeliveryServicePanel*>();
        panel->phoneField()->setText(QStringLiteral("0909 123 456"));
        panel->addressField()->setText(QStringLiteral("45 Hai Bà Trưng, Phường Bến Nghé, Quận 1, TP. Hồ Chí Minh"));
        shoot(QStringLiteral("delivery_dialog"), language);
        auto date = test::start(showV1DatePicker(&window, QDate(2026, 12, 15), QDate(2025, 1, 1), QDate(2028, 1, 1)));
        pump();
        shoot(QStringLiteral("delivery_date_picker"), language);
        // Escape closes only the picker on top, and the delivery dialog under it stays open for
        // the next picture.
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return date.finished(); }));
        // A picker closed by Escape finishes with no value, so a caller can tell cancelling from
        // choosing the same day again.
        EXPECT_EQ(*date.value(), std::nullopt);
        auto time = test::start(showV1TimePicker(&window, QTime(9, 5)));
        pump();
        shoot(QStringLiteral("delivery_time_picker"), language);
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return time.finished(); }));
        EXPECT_EQ(*time.value(), std::nullopt);
        // With both pickers gone, this Escape reaches the delivery dialog itself, and the
        // coroutine that began with the question ends.
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return question.finished(); }));
    }
}

}  // namespace
}  // namespace vyk
