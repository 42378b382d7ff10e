#include "ui/widgets/v1_date_time_pickers.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

QString pickerCancelText() { return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")); }
QString pickerOkText() { return pickText(QStringLiteral("Chọn"), QStringLiteral("Select"), QStringLiteral("Choisir")); }

// The calendar in the kit's dark colours, the focused day ringed in yellow.
const char* const kPickerCalendarStyle =
    "QCalendarWidget QWidget#qt_calendar_navigationbar { background: #2A2A2A; }"
    "QCalendarWidget QToolButton { color: #F0F0F0; background: transparent; font-size: 15px; padding: 4px 8px; }"
    "QCalendarWidget QToolButton:focus { border: 2px solid #F9D134; border-radius: 3px; }"
    "QCalendarWidget QMenu { background: #2A2A2A; color: #F0F0F0; }"
    "QCalendarWidget QSpinBox { background: #3A3A3A; color: #F0F0F0; }"
    "QCalendarWidget QAbstractItemView { background: #1E1E1E; color: #F0F0F0; font-size: 15px;"
    " selection-background-color: #F9D134; selection-color: #111111; outline: 0; }"
    "QCalendarWidget QAbstractItemView:focus { border: 2px solid #F9D134; }"
    "QCalendarWidget QAbstractItemView:disabled { color: #5A5A5A; }";

// A day of the calendar: Enter and a tap both pick it.
class PickerCalendar : public QCalendarWidget {
public:
    explicit PickerCalendar(std::function<void(QDate)> onPick, QWidget* parent = nullptr)
        : QCalendarWidget(parent), _onPick(std::move(onPick)) {
        connect(this, &QCalendarWidget::activated, this, [this](QDate day) { _onPick(day); });
        connect(this, &QCalendarWidget::clicked, this, [this](QDate day) { _onPick(day); });
    }

private:
    std::function<void(QDate)> _onPick;
};

// Two digits always; Enter picks the time.
class PickerTwoDigitSpin : public QSpinBox {
public:
    PickerTwoDigitSpin(int maximum, int value, std::function<void()> onEnter, QWidget* parent = nullptr)
        : QSpinBox(parent), _onEnter(std::move(onEnter)) {
        setRange(0, maximum);
        setWrapping(true);
        setValue(value);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignCenter);
        setFont(kitFont(30, QFont::Bold));
        setFixedSize(96, 64);
        setStyleSheet(QStringLiteral(
            "QSpinBox { background: #3A3A3A; color: #F0F0F0; border: 2px solid #3A3A3A; border-radius: 3px; }"
            "QSpinBox:focus { border: 2px solid #F9D134; }"));
    }

protected:
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
    // Both digits are selected however the field gets the keys (as the
    // picker opens, too), so a typed hour replaces the shown one instead of
    // making "237", which the field refuses.
    void focusInEvent(QFocusEvent* event) override {
        QSpinBox::focusInEvent(event);
        selectAll();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            interpretText();
            event->accept();
            _onEnter();
            return;
        }
        QSpinBox::keyPressEvent(event);
    }

private:
    std::function<void()> _onEnter;
};

QWidget* timePickerColumn(PickerTwoDigitSpin* field, const QString& name, const QString& caption, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(caption, column);
    label->setFont(kitFont(13));
    label->setStyleSheet(QStringLiteral("color:#BDBDBD"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* up = new V1Button(QStringLiteral("+"), [field] { field->stepBy(1); }, V1ButtonStyle{.minWidth = 96, .fontSize = 18});
    up->setObjectName(name + QStringLiteral("Up"));
    up->setFocusPolicy(Qt::NoFocus);  // the field takes Up/Down itself
    layout->addWidget(up);
    field->setParent(column);
    field->setObjectName(name);
    layout->addWidget(field, 0, Qt::AlignHCenter);
    auto* down = new V1Button(QStringLiteral("−"), [field] { field->stepBy(-1); }, V1ButtonStyle{.minWidth = 96, .fontSize = 18});
    down->setObjectName(name + QStringLiteral("Down"));
    down->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(down);
    return column;
}

}  // namespace

QCoro::Task<std::optional<QDate>> showV1DatePicker(QWidget* context, QDate selected, QDate first, QDate last) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> guard(&route);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("datePickerBody"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* calendar = new PickerCalendar(
            [guard](QDate day) {
                if (guard && !guard->isClosed() && day.isValid()) guard->close(day);
            },
            body);
        calendar->setObjectName(QStringLiteral("datePickerCalendar"));
        calendar->setLocale(QLocale(appL10n().localeName()));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(false);
        calendar->setDateRange(first, last);
        calendar->setSelectedDate(selected);
        calendar->setFixedSize(360, 280);
        calendar->setStyleSheet(QString::fromLatin1(kPickerCalendarStyle));
        // The weekday row and the weekend days in the dark colours as well
        // (the style sheet does not reach them).
        QTextCharFormat header;
        header.setBackground(QColor::fromRgba(0xFF2A2A2A));
        header.setForeground(QColor::fromRgba(0xFFBDBDBD));
        calendar->setHeaderTextFormat(header);
        QTextCharFormat weekend;
        weekend.setForeground(QColor::fromRgba(0xFFFF8A7A));
        calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
        calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
        calendar->setProperty("v1Autofocus", true);
        column->addWidget(calendar);
        auto* cancel = new V1Button(pickerCancelText(), [guard] {
            if (guard) guard->dismiss();
        });
        cancel->setObjectName(QStringLiteral("datePickerCancel"));
        auto* ok = new V1Button(pickerOkText(), [guard, calendar] {
            if (guard && !guard->isClosed()) guard->close(calendar->selectedDate());
        });
        ok->setObjectName(QStringLiteral("datePickerOk"));
        V1Dialog* dialog = makeV1AlertDialog(
            route, V1AlertOptions{.title = pickText(QStringLiteral("Chọn ngày"), QStringLiteral("Pick a date"),
                                                    QStringLiteral("Choisir une date")),
                                  .content = body,
                                  .actions = {cancel, ok}});
        dialog->setObjectName(QStringLiteral("datePickerDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<QDate>(context, build);
}

QCoro::Task<std::optional<QTime>> showV1TimePicker(QWidget* context, QTime initial) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> guard(&route);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("timePickerBody"));
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(24, 0, 24, 0);
        row->setSpacing(12);
        auto fields = std::make_shared<std::pair<QPointer<QSpinBox>, QPointer<QSpinBox>>>();
        auto pick = [guard, fields] {
            if (!guard || guard->isClosed() || !fields->first || !fields->second) return;
            guard->close(QTime(fields->first->value(), fields->second->value()));
        };
        const QTime start = initial.isValid() ? initial : QTime(0, 0);
        auto* hour = new PickerTwoDigitSpin(23, start.hour(), pick);
        auto* minute = new PickerTwoDigitSpin(59, start.minute(), pick);
        fields->first = hour;
        fields->second = minute;
        hour->setProperty("v1Autofocus", true);
        row->addStretch(1);
        row->addWidget(timePickerColumn(hour, QStringLiteral("timePickerHour"),
                                        pickText(QStringLiteral("Giờ"), QStringLiteral("Hour"), QStringLiteral("Heure")),
                                        body));
        auto* colon = new QLabel(QStringLiteral(":"), body);
        colon->setFont(kitFont(30, QFont::Bold));
        colon->setStyleSheet(QStringLiteral("color:#F0F0F0"));
        row->addWidget(colon);
        row->addWidget(timePickerColumn(minute, QStringLiteral("timePickerMinute"),
                                        pickText(QStringLiteral("Phút"), QStringLiteral("Minute"), QStringLiteral("Minute")),
                                        body));
        row->addStretch(1);
        auto* cancel = new V1Button(pickerCancelText(), [guard] {
            if (guard) guard->dismiss();
        });
        cancel->setObjectName(QStringLiteral("timePickerCancel"));
        auto* ok = new V1Button(pickerOkText(), pick);
        ok->setObjectName(QStringLiteral("timePickerOk"));
        V1Dialog* dialog = makeV1AlertDialog(
            route, V1AlertOptions{.title = pickText(QStringLiteral("Chọn giờ"), QStringLiteral("Pick a time"),
                                                    QStringLiteral("Choisir une heure")),
                                  .content = body,
                                  .actions = {cancel, ok}});
        dialog->setObjectName(QStringLiteral("timePickerDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<QTime>(context, build);
}

}  // namespace vyk
