/*
 * Lets the user pick one day or a range of days from a calendar in a dialog. Both pickers read
 * today's date, build their content in a builder, and await showV1Dialog with the type their
 * buttons put in the route's std::any. ordersCalendar gives them the same look and the same
 * limits. The single picker reads its answer from the calendar's selection, while the range picker
 * keeps its own pair, which clicks and Enter change and which is painted onto the calendar after
 * each change.
 */
#include "ui/screens/orders/orders_date_pickers.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

const QString kOrdersCalendarStyle = QStringLiteral(
    "QCalendarWidget QWidget { background: #2B2B2B; color: white; alternate-background-color: #333333; }"
    "QCalendarWidget QAbstractItemView { selection-background-color: #1E88E5; selection-color: white;"
    " font-size: 14px; outline: 0; }"
    "QCalendarWidget QAbstractItemView:disabled { color: #666666; }"
    "QCalendarWidget QToolButton { color: white; font-size: 14px; padding: 4px 8px; }"
    "QCalendarWidget QSpinBox { color: white; background: #2B2B2B; }"
    "QCalendarWidget QAbstractItemView:focus { border: 2px solid #64B5F6; }");

// The pickable range is set before the selection, so that current is held to these limits and not
// to the calendar's default ones.
QCalendarWidget* ordersCalendar(QDate current, const QDate& today) {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("ordersCalendar"));
    const auto [first, last] = ordersPickableDays(today);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(current);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setLocale(QLocale(appL10n().localeName()));
    // After the locale, which would bring its own first day back.
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setStyleSheet(kOrdersCalendarStyle);
    calendar->setMinimumSize(340, 260);
    return calendar;
}

QString ordersCancelText() {
    return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"));
}

QString ordersOkText() {
    return pickText(QStringLiteral("Chọn"), QStringLiteral("OK"), QStringLiteral("OK"));
}

/// Paints the days between the range's ends.
void ordersMarkRange(QCalendarWidget* calendar, const QDate& from, const QDate& to) {
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat inRange;
    inRange.setBackground(QColor(0x1E, 0x4F, 0x7A));
    inRange.setForeground(Qt::white);
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) calendar->setDateTextFormat(day, inRange);
}

}  // namespace

// First and last day offered, both included. Any day in 2024 as today gives 1 January 2021 to 1
// January 2025.
std::pair<QDate, QDate> ordersPickableDays(const QDate& today) {
    return {QDate(today.year() - 3, 1, 1), QDate(today.year() + 1, 1, 1)};
}

QCoro::Task<std::optional<QDate>> showOrdersDatePicker(QWidget* context, QDate current, QString title) {
    const QDate today = QDate::currentDate();
    const V1DialogBuilder builder = [current, today, title](V1DialogRoute& route) -> QWidget* {
        auto* calendar = ordersCalendar(current, today);
        // Enter or a double click on a day answers at once, without the OK button. The std::any
        // must hold a QDate, the type awaited below.
        QObject::connect(calendar, &QCalendarWidget::activated, calendar,
                         [&route](QDate day) { route.close(std::any(day)); });
        auto* cancel = new V1Button(ordersCancelText(), [&route] { route.dismiss(); });
        // Reads the selection when pressed, not when built, so it returns the day last selected,
        // or the starting one if nothing was touched.
        auto* ok = new V1Button(ordersOkText(), [&route, calendar] { route.close(std::any(calendar->selectedDate())); });
        calendar->setFocus();
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = calendar,
                                                   .width = 380,
                                                   .actions = {cancel, ok},
                                                   .bodyInsets = QMargins(12, 12, 12, 12)});
    };
    co_return co_await showV1Dialog<QDate>(context, builder);
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> showOrdersRangePicker(QWidget* context, QDate from, QDate to,
                                                                          QString title) {
    using Range = std::pair<QDate, QDate>;
    const QDate today = QDate::currentDate();
    const V1DialogBuilder builder = [from, to, today, title](V1DialogRoute& route) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(body);
        label->setObjectName(QStringLiteral("ordersRangeLabel"));
        label->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
        auto* calendar = ordersCalendar(from, today);
        column->addWidget(label);
        column->addWidget(calendar);
        // The range being picked: the first click starts it, the second ends it.
        auto picked = std::make_shared<Range>(from, to);
        // True between the first pick and the second.
        auto awaitingEnd = std::make_shared<bool>(false);
        const auto show = [label, calendar, picked] {
            label->setText(picked->first.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" – ") +
                           picked->second.toString(QStringLiteral("dd/MM/yyyy")));
            ordersMarkRange(calendar, picked->first, picked->second);
        };
        // Shows the range passed in before anything is picked.
        show();
        // A click or Enter on a day: the first sets the start, the second the
        // end; Enter on the end closes with the range.
        const auto pick = [picked, awaitingEnd, show](QDate day) {
            if (!*awaitingEnd) {
                *picked = {day, day};
            } else if (day < picked->first) {
                *picked = {day, picked->first};
            } else {
                picked->second = day;
            }
            *awaitingEnd = !*awaitingEnd;
            show();
            return !*awaitingEnd;
        };
        // A mouse click never closes the dialog, even when it completes the range; the result is
        // dropped here.
        QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [pick](QDate day) { pick(day); });
        QObject::connect(calendar, &QCalendarWidget::activated, calendar, [&route, pick, picked](QDate day) {
            // A double click already counted as clicks.
            if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
            // pick runs first and updates the pair, so the copy handed to the route includes this
            // day. Enter twice on the same day closes with a one-day range.
            if (pick(day)) route.close(std::any(*picked));
        });
        auto* cancel = new V1Button(ordersCancelText(), [&route] { route.dismiss(); });
        // Needs no second pick: after only one, the pair holds that day as both ends and a one-day
        // range is returned. With no pick it returns the range passed in.
        auto* ok = new V1Button(ordersOkText(), [&route, picked] { route.close(std::any(*picked)); });
        calendar->setFocus();
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = body,
                                                   .width = 400,
                                                   .actions = {cancel, ok},
                                                   .bodyInsets = QMargins(12, 12, 12, 12)});
    };
    co_return co_await showV1Dialog<Range>(context, builder);
}

}  // namespace vyk
