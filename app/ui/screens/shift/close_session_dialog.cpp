/*
 * Shows the end-of-shift dialog: the report rows, a field for the counted cash, an error line and
 * two buttons that finish with or without printing. The panel is a view of CloseSessionState:
 * typing and presses go into the state, and its changed signal runs bind(), which redraws from it.
 * What the state needs from outside goes through a shared host, which shows snack bars on the
 * screen's window, dismisses the route, prints the report and navigates. The opening coroutine
 * ties these together while the dialog is being built and completes once it has closed.
 */
#include "ui/screens/shift/close_session_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/shift/close_session_state.h"
#include "application/shift/session_report_print.h"
#include "application/shift/shift_texts.h"
#include "core/error_handling.h"
#include "ui/pos_theme.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_scroll_frame.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// Width of the content between the panel's side margins of 20 each, so the dialog is given 420 +
// 40 = 460.
constexpr int kCloseSessionBodyWidth = 420;

// The rows ask for all their height, so the dialog grows to the window's
// before they scroll; then the frame is the Tab stop that scrolls them.
class CloseSessionRowsScroll : public KitScrollFrame {
public:
    using KitScrollFrame::KitScrollFrame;
    // Until setWidget() has run there is no content to measure and the base hint stands in.
    // Afterwards the content's own hint is used, because QScrollArea limits its hint to a fixed
    // number of text lines however long the content is.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

// A heading becomes a thin rule above an underlined label, and its value is not shown. Other rows
// put label and value side by side with equal stretch, so the values line up on the right from row
// to row.
QWidget* closeSessionRowWidget(const CloseSessionRow& row, QWidget* parent) {
    if (row.heading) {
        auto* box = new QWidget(parent);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 6, 0, 2);
        layout->setSpacing(6);
        auto* rule = new QFrame(box);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: #3D3D3D; background: #3D3D3D;"));
        rule->setFixedHeight(1);
        layout->addWidget(rule);
        auto* heading = new QLabel(row.label, box);
        QFont font = kitFont(15, QFont::DemiBold);
        font.setUnderline(true);
        heading->setFont(font);
        heading->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        layout->addWidget(heading);
        return box;
    }
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 1, 0, 1);
    const auto weight = row.bold ? QFont::Bold : QFont::Normal;
    layout->addWidget(new KitElidedLabel(row.label, kitFont(14, weight), QColor(0xCF, 0xCF, 0xCF), line), 1);
    layout->addWidget(new KitElidedLabel(row.value, kitFont(14, weight), Qt::white, line, Qt::AlignRight), 1);
    return line;
}

}  // namespace

// Takes over the state, which must not be null, and draws it once before returning.
CloseSessionPanel::CloseSessionPanel(CloseSessionState* state, QWidget* parent) : QWidget(parent), _state(state) {
    setObjectName(QStringLiteral("CloseSessionPanel"));
    // As a child of the panel the state is destroyed with it, so others who hold on to the state
    // have to watch for that.
    _state->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(8);

    auto* scroll = new CloseSessionRowsScroll(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rows = new QWidget(scroll);
    _rows->setObjectName(QStringLiteral("CloseSessionRows"));
    // The name selector keeps the rule to this one widget; a rule without it would also apply to
    // the row widgets inside.
    _rows->setStyleSheet(QStringLiteral("#CloseSessionRows { background: transparent; }"));
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(0, 0, 8, 0);
    _rowsLayout->setSpacing(2);
    // The layout is installed before this call, as QScrollArea requires. Rows added later still
    // resize the content because widgetResizable is on.
    scroll->setWidget(_rows);
    scroll->viewport()->setAutoFillBackground(false);
    // The rows give way first in a short window: the counted cash, its error
    // and the actions stay in view.
    scroll->setMinimumHeight(200);
    column->addWidget(scroll, 1);

    auto* label = new QLabel(ShiftTexts::countedField(), this);
    label->setFont(kitFont(13));
    label->setStyleSheet(QStringLiteral("color: #9A9A9A; background: transparent;"));
    column->addWidget(label);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("CloseSessionCounted"));
    _field->setStyleSheet(v1FieldStyleSheet(false));
    _field->setFont(moneyStyle(18).font);
    _field->setMinimumHeight(44);
    _field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _field->setProperty("v1Autofocus", true);
    label->setBuddy(_field);
    column->addWidget(_field);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("CloseSessionError"));
    _error->setWordWrap(true);
    _error->setFont(kitFont(14, QFont::Bold));
    _error->setStyleSheet(QStringLiteral("color: #FF6B4A; background: transparent;"));
    column->addWidget(_error);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    _end = new V1Button(ShiftTexts::endSession(), {}, {}, this);
    _end->setObjectName(QStringLiteral("CloseSessionEnd"));
    V1ButtonStyle filled;
    filled.fontWeight = QFont::Bold;
    filled.borderColor = QColor::fromRgba(theme_colors::kAccent);
    _endPrint = new V1Button(ShiftTexts::endSessionPrint(), {}, filled, this);
    _endPrint->setObjectName(QStringLiteral("CloseSessionEndPrint"));
    actions->addStretch(1);
    actions->addWidget(_end);
    actions->addWidget(_endPrint);
    column->addLayout(actions);

    // The two buttons differ only in the flag, which asks for the printed report. Enter in the
    // field takes the path without printing.
    _end->setOnPressed([this] { startGuarded(_state->finish(false)); });
    _endPrint->setOnPressed([this] { startGuarded(_state->finish(true)); });
    // Text flows from the field to the state only, as bind() never writes the field, so the cursor
    // is not disturbed by a redraw. Text the state already holds is not sent again.
    connect(_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != _state->countedText()) _state->setCountedText(text);
    });
    connect(_field, &QLineEdit::returnPressed, this, [this] { startGuarded(_state->finish(false)); });
    connect(_state, &CloseSessionState::changed, this, [this] { bind(); });
    // Focus given to the panel as a whole lands in the cash field.
    setFocusProxy(_field);
    // The first drawing comes last because bind() touches the rows, the field, both buttons and
    // the error label, which must all exist.
    bind();
}

QString CloseSessionPanel::errorText() const {
    return _error->text();
}

// Gives the rows as plain text, read from the state and not from the widgets. A heading "Cash"
// becomes "# Cash", and a row "Total" with value "50" becomes "Total=50".
QStringList CloseSessionPanel::rowTexts() const {
    QStringList texts;
    for (const auto& row : _state->rows()) {
        texts << (row.heading ? QStringLiteral("# ") + row.label : row.label + QLatin1Char('=') + row.value);
    }
    return texts;
}

// Empties the layout from the front until takeAt() returns null, then adds the current rows.
// takeAt() passes ownership of the item to the caller, hence the delete; the trailing stretch is
// an item without a widget and goes the same way.
void CloseSessionPanel::rebuildRows() {
    while (QLayoutItem* item = _rowsLayout->takeAt(0)) {
        // Deletion waits for the event loop, so a rebuild set off from within an event does not
        // destroy widgets on the spot. Until then the old rows remain children of _rows, outside
        // the layout.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const auto& row : _state->rows()) _rowsLayout->addWidget(closeSessionRowWidget(row, _rows));
    // The stretch goes in last and takes the spare height, which keeps a short list of rows at the
    // top.
    _rowsLayout->addStretch(1);
}

// Brings the whole panel in line with the state. While a close is under way the amount cannot be
// edited and neither button can be pressed. The field is made read-only instead of disabled,
// because a disabled widget loses the keyboard focus.
void CloseSessionPanel::bind() {
    rebuildRows();
    const bool busy = _state->busy();
    _field->setReadOnly(busy);
    _end->setEnabled(!busy);
    _endPrint->setEnabled(!busy);
    _error->setText(_state->error());
    // An empty error hides the label, so it takes no room in the column.
    _error->setVisible(!_state->error().isEmpty());
}

namespace {

/// The close dialog's host: the calling screen (snack bars, navigation) and
/// the dialog's route, both watched so that nothing is shown on a gone one.
class DialogCloseSessionHost : public CloseSessionHost {
public:
    // The screen may be null. The window is then null too, isShown() answers false and snack bars
    // are dropped.
    DialogCloseSessionHost(ProviderContainer& container, QWidget* screen,
                           std::function<void(const QString&)> navigate)
        : _container(container), _window(screen ? screen->window() : nullptr), _navigate(std::move(navigate)) {}

    // The host is created before the route exists. Until this is called dialogShown() is false and
    // closeDialog() does nothing.
    void setRoute(V1DialogRoute* route) { _route = route; }

    // The window, not the sale page: once the shift is closed the shift gate
    // takes that page down, and the sign-out replaces what it shows next.
    // The report's outcome ("Print error: …") must still reach the manager
    // on the sign-in page where they land.
    bool isShown() const override { return _window && _window->isVisible(); }
    void showSnackBar(const QString& text) override {
        if (_window) PosSnackBar::show(_window, text);
    }
    // The pointer clears itself when the route is destroyed, and isClosed() covers a route that is
    // closed but not yet deleted.
    bool dialogShown() const override { return _route && !_route->isClosed(); }
    void closeDialog() override {
        if (_route) _route->dismiss();
    }
    // The shift, the summary and the cash come in by reference and are used by a coroutine, so the
    // caller has to keep them alive until the task completes. The host itself must last as long,
    // since it is passed on as well.
    QCoro::Task<void> printReport(const WorkSession& shift, const SessionSummary& summary,
                                  const Decimal& countedCash) override {
        // The copy lives in this coroutine's frame, so a later setEmployee() cannot change the
        // name while the report is printing.
        const QString employee = _employee;
        co_await printSessionReport(_container, *this, shift, summary, countedCash, employee);
    }
    void navigate(const QString& route) override {
        if (_navigate) _navigate(route);
    }
    void setEmployee(const QString& name) { _employee = name; }

private:
    ProviderContainer& _container;
    QPointer<QWidget> _window;
    QPointer<V1DialogRoute> _route;
    std::function<void(const QString&)> _navigate;
    QString _employee;
};

}  // namespace

// The shift and the summary are taken by value, so they live in the coroutine's frame for as long
// as the dialog is open. The container is only referenced and must outlive it.
QCoro::Task<void> showCloseSessionDialog(QWidget* context, ProviderContainer& container,
                                         std::function<void(const QString&)> navigate, WorkSession shift,
                                         SessionSummary summary) {
    // Shared because the state receives the host too, while this coroutine needs it to set the
    // name and the route.
    auto host = std::make_shared<DialogCloseSessionHost>(container, context, std::move(navigate));
    // The builder may capture by reference because this frame, with the host and the arguments,
    // stays in place while the coroutine is suspended here.
    co_await showV1DialogAny(
        context,
        [&](V1DialogRoute& route) -> QWidget* {
            // The time handed over is the moment the dialog is built, not that of a later button
            // press.
            auto* state = new CloseSessionState(container, host, shift, summary, DateTime::now());
            // Name and route are set before the panel exists, so no button can ask for a report or
            // a close that the host is not ready for.
            host->setEmployee(state->_employeeName());
            host->setRoute(&route);
            auto* panel = new CloseSessionPanel(state);
            // A close under way finishes first: the shift is closed once and the
            // user signed out once, whatever is pressed meanwhile.
            QPointer<CloseSessionState> watched(state);
            // The guard holds a watched pointer, not the state itself. Once the state is gone it
            // answers true, so a vanished state cannot keep the dialog from closing.
            route.setCanClose([watched] { return !watched || !watched->busy(); });
            auto* dialog = new V1Dialog(route, V1DialogOptions{.title = ShiftTexts::endTitle(),
                                                               .body = panel,
                                                               .width = kCloseSessionBodyWidth + 40,
                                                               .showCloseButton = true});
            // The cash can be typed at once, without a click into the field first.
            panel->countedField()->setFocus();
            return dialog;
        },
        false);
}

}  // namespace vyk
