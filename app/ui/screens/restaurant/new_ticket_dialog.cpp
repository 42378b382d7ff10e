/*
 * Shows the popup that seats guests at a table now or books it for later, and edits an existing
 * entry. NewTicketPanel is a thin view over NewTicketState: a press or key changes the state, then
 * refresh() copies the state back into the widgets. Customer, date and time come from further
 * dialogs awaited as coroutines. submit() asks the state for a result and closes the route with
 * it, which ends the wait in showNewTicketPopup().
 */
#include "ui/screens/restaurant/new_ticket_dialog.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QtMath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr QRgb kNewTicketYellow = 0xFFF9D134;

/// The row captions of the popup, in the current language.
struct NewTicketCaptions {
    // Picked when the struct is built, so a new panel gets the language current at that moment.
    QString table = pickText("Bàn", "Table", "Table");
    QString date = pickText("Ngày đặt", "Reserve for date", "Réserver pour");
    QString customer = pickText("Khách hàng", "Customer", "Client");
    QString guests = pickText("Số khách", "Num. guest", "Nombre de client");

    /// The captions' column: 112 wide, or as wide as the widest caption
    /// when a language needs more, so none is cut.
    int width() const {
        // Has to be the font newTicketRow() gives its caption, or the measured width would not fit
        // the drawn text.
        const QFontMetricsF metrics(kitFont(14));
        int widest = 112;
        // A widest caption of 120.3 gives 121 + 2 = 123; one of 100 stays at 112.
        for (const QString* caption : {&table, &date, &customer, &guests})
            widest = std::max(widest, qCeil(metrics.horizontalAdvance(*caption)) + 2);
        return widest;
    }
};

// Puts a caption of fixed width before a field that takes the rest. Passing the same width for all
// rows lines the fields up in one column.
QWidget* newTicketRow(const QString& caption, int captionWidth, QWidget* field, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = new KitElidedLabel(caption, kitFont(14), QColor::fromRgba(0xFFB5B5B5), row);
    label->setFixedWidth(captionWidth);
    line->addWidget(label);
    line->addWidget(field, 1);
    return row;
}

V1Button* newTicketButton(const QString& caption, std::function<void()> onPressed, qreal fontSize, qreal height,
                          QWidget* parent) {
    V1ButtonStyle style;
    style.height = height;
    style.minWidth = 40;
    style.fontSize = fontSize;
    auto* button = new V1Button(caption, std::move(onPressed), style, parent);
    // Expanding both ways lets the pad keys fill their grid cells, including the two that span two
    // rows; callers that need a narrow button fix its width afterwards.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

}  // namespace

// `openers.clock` must be read before `openers` is moved from. Members are initialised in the
// order of their declaration, so `_state` has to be declared ahead of `_openers`. `route` may be
// null; submit() checks it before closing.
NewTicketPanel::NewTicketPanel(NewTicketRequest request, NewTicketOpeners openers, V1DialogRoute* route,
                               QWidget* parent)
    : QWidget(parent), _state(std::move(request), openers.clock), _openers(std::move(openers)), _route(route) {
    setObjectName(QStringLiteral("new-ticket-popup"));
    // The panel itself takes the typed guests and Enter, whatever opened it;
    // the dialog would otherwise give the focus to its first button, "Close".
    setFocusPolicy(Qt::StrongFocus);
    setProperty("v1Autofocus", true);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const NewTicketCaptions captions;
    const int captionWidth = captions.width();

    // The two modes, only for a new ticket.
    _tabs = new QWidget(this);
    auto* tabRow = new QHBoxLayout(_tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(6);
    _arrangeTab = newTicketButton(NewTicketState::arrangeTab(), [this] {
        _state.setBooking(false);
        refresh();
    }, 15, 38, _tabs);
    _bookTab = newTicketButton(NewTicketState::bookTab(), [this] {
        _state.setBooking(true);
        refresh();
    }, 15, 38, _tabs);
    _arrangeTab->setObjectName(QStringLiteral("new-ticket-arrange"));
    _bookTab->setObjectName(QStringLiteral("new-ticket-book"));
    tabRow->addWidget(_arrangeTab);
    tabRow->addWidget(_bookTab);
    // Hidden rather than left out when editing, because refresh() styles both tabs in either case.
    _tabs->setVisible(!_state.edit());
    column->addWidget(_tabs);

    auto* table = new KitElidedLabel(_state.tableName(), kitFont(15, QFont::DemiBold), Qt::white, this);
    column->addWidget(newTicketRow(captions.table, captionWidth, table, this));

    auto* when = new QWidget(this);
    auto* whenRow = new QHBoxLayout(when);
    whenRow->setContentsMargins(0, 0, 0, 0);
    whenRow->setSpacing(6);
    // Date, time, customer, guest count and the save button start without text; the refresh() at
    // the end of the constructor fills them. A click handler cannot await, so the picker
    // coroutines are handed to startGuarded().
    _date = newTicketButton(QString(), [this] { startGuarded(pickDate()); }, 15, 36, when);
    _time = newTicketButton(QString(), [this] { startGuarded(pickTime()); }, 15, 36, when);
    _date->setObjectName(QStringLiteral("new-ticket-date"));
    _time->setObjectName(QStringLiteral("new-ticket-time"));
    whenRow->addWidget(_date, 3);
    whenRow->addWidget(_time, 2);
    // Kept as a member so that refresh() can hide the caption together with both buttons when not
    // booking.
    _dateRow = newTicketRow(captions.date, captionWidth, when, this);
    column->addWidget(_dateRow);

    auto* who = new QWidget(this);
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(6);
    _customer = new KitElidedLabel(QString(), kitFont(15, QFont::DemiBold), Qt::white, who);
    whoRow->addWidget(_customer, 1);
    auto* find = newTicketButton(QStringLiteral("🔍"), [this] { startGuarded(pickCustomer()); }, 14, 36, who);
    find->setFixedWidth(44);
    find->setToolTip(pickText("Tìm khách hàng", "Find a customer", "Rechercher un client"));
    find->setAccessibleName(find->toolTip());
    find->setObjectName(QStringLiteral("new-ticket-find-customer"));
    // The caller may leave out either customer opener; its button is then hidden and the coroutine
    // behind it returns at once.
    find->setVisible(static_cast<bool>(_openers.pickCustomer));
    whoRow->addWidget(find);
    auto* add = newTicketButton(QStringLiteral("+"), [this] { startGuarded(addCustomer()); }, 18, 36, who);
    add->setFixedWidth(44);
    add->setToolTip(pickText("Thêm khách hàng", "Add customer", "Ajouter un client"));
    add->setAccessibleName(add->toolTip());
    add->setObjectName(QStringLiteral("new-ticket-add-customer"));
    add->setVisible(static_cast<bool>(_openers.addCustomer));
    whoRow->addWidget(add);
    column->addWidget(newTicketRow(captions.customer, captionWidth, who, this));

    auto* count = new QWidget(this);
    auto* countRow = new QHBoxLayout(count);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(6);
    // Minus and plus go through the state like the typed digits, so the label shows what the state
    // holds and not a count kept here.
    auto* minus = newTicketButton(QStringLiteral("−"), [this] {
        _state.bump(-1);
        refresh();
    }, 18, 36, count);
    auto* plus = newTicketButton(QStringLiteral("+"), [this] {
        _state.bump(1);
        refresh();
    }, 18, 36, count);
    minus->setFixedWidth(44);
    plus->setFixedWidth(44);
    minus->setObjectName(QStringLiteral("new-ticket-minus"));
    plus->setObjectName(QStringLiteral("new-ticket-plus"));
    _guests = new KitElidedLabel(QString(), kitFont(18, QFont::Bold), Qt::white, count, Qt::AlignCenter);
    _guests->setObjectName(QStringLiteral("new-ticket-guests"));
    countRow->addWidget(minus);
    countRow->addWidget(_guests, 1);
    countRow->addWidget(plus);
    column->addWidget(newTicketRow(captions.guests, captionWidth, count, this));

    // The whole message wraps: a cut error would not tell what to fix.
    _error = new QLabel(this);
    _error->setWordWrap(true);
    _error->setFont(kitFont(13));
    _error->setStyleSheet(QStringLiteral("color: #FF6B6B;"));
    // Plain text keeps an error that contains markup characters from being rendered as rich text.
    _error->setTextFormat(Qt::PlainText);
    _error->setObjectName(QStringLiteral("new-ticket-error"));
    column->addWidget(_error);

    V1ButtonStyle saveStyle;
    saveStyle.gradient = pos_palette::kPayGradient();
    saveStyle.height = 44;
    saveStyle.fontSize = 16;
    saveStyle.fontWeight = QFont::Bold;
    _save = new V1Button(QString(), [this] { submit(); }, saveStyle, this);
    _save->setObjectName(QStringLiteral("new-ticket-save"));
    column->addWidget(_save);

    // The number keyboard: digits, "000", "0", "." (inert); ⌫ and Enter double height on the right.
    auto* pad = new QWidget(this);
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const QStringList digits = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "000", "0", "."};
    // Fills three columns row by row: index 9, "000", lands at row 3, column 0, and index 11, ".",
    // at row 3, column 2.
    for (int i = 0; i < digits.size(); ++i) {
        const QString caption = digits[i];
        std::function<void()> press;
        if (caption != QLatin1String(".")) {
            // `caption` is captured by value because it goes out of scope with each turn of the
            // loop, long before the key is pressed.
            press = [this, caption] {
                _state.key(caption);
                refresh();
            };
        } else {
            press = [] {};  // shown, does nothing
        }
        auto* key = newTicketButton(caption, press, 22, 46, pad);
        _keys.push_back(key);
        grid->addWidget(key, i / 3, i % 3);
    }
    auto* back = newTicketButton(QStringLiteral("⌫"), [this] {
        // "<" is the erase token of the state's key(); Backspace and Delete on the keyboard send
        // it too.
        _state.key(QStringLiteral("<"));
        refresh();
    }, 22, 46, pad);
    auto* enter = newTicketButton(pickText("Nhập", "Enter", "Entrer"), [this] { submit(); }, 18, 46, pad);
    _keys.push_back(back);
    _keys.push_back(enter);
    // The fourth column holds two keys over two rows each: erase on rows 0 and 1, Enter on rows 2
    // and 3.
    grid->addWidget(back, 0, 3, 2, 1);
    grid->addWidget(enter, 2, 3, 2, 1);
    for (int row = 0; row < 4; ++row) grid->setRowMinimumHeight(row, 46);
    column->addWidget(pad);
    refresh();
}

// Finds a key of the number pad by its shown caption, or gives null. The minus and plus beside the
// guest count are not in `_keys`, and the Enter key's caption depends on the language.
V1Button* NewTicketPanel::key(const QString& caption) const {
    for (V1Button* key : _keys) {
        if (key->text() == caption) return key;
    }
    return nullptr;
}

// Copies the state into the widgets, never the other way, so it has to follow each change of
// `_state` or the popup shows old values.
void NewTicketPanel::refresh() {
    auto tabStyle = [](V1Button* tab, bool current) {
        // Starts from the tab's own style so that its height and font size survive; colour and
        // weight alone mark the current mode.
        V1ButtonStyle style = tab->style();
        style.textColor = current ? QColor::fromRgba(kNewTicketYellow) : QColor(Qt::white);
        style.fontWeight = current ? QFont::Bold : QFont::Normal;
        tab->setButtonStyle(style);
    };
    tabStyle(_arrangeTab, !_state.booking());
    tabStyle(_bookTab, _state.booking());
    _dateRow->setVisible(_state.booking());
    _date->setText(_state.dateText());
    _time->setText(_state.timeText());
    _customer->setText(_state.customerText());
    _guests->setText(_state.guests());
    _error->setText(_state.error());
    // Hidden when empty so that the layout keeps no gap for it.
    _error->setVisible(!_state.error().isEmpty());
    _save->setText(_state.saveLabel());
}

// Shared by the save button, the pad's Enter and the keyboard's Enter. Without a result the popup
// stays open and refresh() shows the error the state holds; with a result but no route, nothing is
// closed.
void NewTicketPanel::submit() {
    if (const auto result = _state.submit()) {
        if (_route) _route->close(*result);
        return;
    }
    refresh();
}

void NewTicketPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        _state.key(QStringLiteral("<"));
        refresh();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        submit();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Tests the typed character, not the key code, so the digit row and the numeric keypad both
    // work. Digits of other scripts and text longer than one character fall through.
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
        _state.key(text);
        refresh();
        return;
    }
    // Unhandled keys go to the base class, so that Escape, for example, can travel on to the
    // dialog.
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> NewTicketPanel::pickCustomer() {
    if (!_openers.pickCustomer) co_return;
    // The panel can be destroyed while the other dialog is open. `self` turns null then and must
    // be tested before any member is touched; an empty answer leaves the state as it was.
    QPointer<NewTicketPanel> self(this);
    const auto picked = co_await _openers.pickCustomer(this);
    if (!self || !picked) co_return;
    _state.setCustomer(*picked);
    refresh();
}

QCoro::Task<void> NewTicketPanel::addCustomer() {
    if (!_openers.addCustomer) co_return;
    QPointer<NewTicketPanel> self(this);
    const auto created = co_await _openers.addCustomer(this);
    if (!self || !created) co_return;
    // A customer just created goes in through a different setter than a picked one, so the state
    // can tell the two apart.
    _state.setNewCustomer(*created);
    refresh();
}

QCoro::Task<void> NewTicketPanel::pickDate() {
    QPointer<NewTicketPanel> self(this);
    // The state supplies both the current date and the range offered, so the limits are not
    // repeated here.
    const auto date = co_await showV1DatePicker(this, _state.date(), _state.firstDate(), _state.lastDate());
    if (!self || !date) co_return;
    _state.setDate(*date);
    refresh();
}

QCoro::Task<void> NewTicketPanel::pickTime() {
    QPointer<NewTicketPanel> self(this);
    const auto time = co_await showV1TimePicker(this, _state.time());
    if (!self || !time) co_return;
    _state.setTime(*time);
    refresh();
}

QCoro::Task<std::optional<NewTicketResult>> showNewTicketPopup(QWidget* context, NewTicketRequest request,
                                                               NewTicketOpeners openers) {
    // Captures by value, so the builder owns its request and openers while the coroutine is
    // suspended, and copies them into the panel it makes.
    auto builder = [request, openers](V1DialogRoute& route) -> QWidget* {
        auto* panel = new NewTicketPanel(request, openers, &route);
        // No action buttons are given because the panel carries its own save button. When editing,
        // a temporary state is built just to word the title; the panel keeps a separate one.
        QWidget* dialog = makeV1AlertDialog(
            route, V1AlertOptions{.title = request.edit ? NewTicketState(request, openers.clock).title()
                                                        : pickText("Thông tin bàn", "Table information",
                                                                   "Informations sur la table"),
                                  .content = panel,
                                  .actions = {},
                                  .showCloseButton = true});
        return dialog;
    };
    co_return co_await showV1Dialog<NewTicketResult>(context, builder);
}

}  // namespace vyk
