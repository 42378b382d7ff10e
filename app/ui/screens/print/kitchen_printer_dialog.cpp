/*
 * Shows a modal form that edits one kitchen printer and gives the edited entry back to the
 * awaiting caller. The values being edited live in a state object: the form writes the user's
 * input into it and redraws when it reports a change. Host and port travel back to the panel on a
 * signal of their own. Save closes the route with a config only if the state yields one, while
 * Cancel dismisses the route without a value. The state reaches printer listing, test printing and
 * texts through functions handed to it, and the form adopts it as a child.
 */
#include "ui/screens/print/kitchen_printer_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/print_settings/kitchen_printer_dialog_state.h"
#include "core/error_handling.h"
#include "l10n/app_localizations.h"
#include "ui/screens/print/printer_config_panel.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

constexpr int kKitchenDialogWidth = 460;

QLabel* kitchenDialogCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(13));
    label->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    return label;
}

QLineEdit* kitchenDialogField(const QString& text, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setPlaceholderText(hint);
    field->setFont(kitFont(14));
    field->setFixedHeight(36);
    field->setStyleSheet(v1FieldStyleSheet(false));
    return field;
}

/// The dialog's form, bound to its state.
class KitchenPrinterForm final : public QWidget {
public:
    // Widgets are filled from the state first, the state's signals are connected next, and the
    // printer load starts last. The form takes ownership of the state, so callers must not delete
    // it or share it with a second form.
    KitchenPrinterForm(V1DialogRoute& route, KitchenPrinterDialogState* state) : _route(&route), _state(state) {
        setObjectName(QStringLiteral("KitchenPrinterForm"));
        state->setParent(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(
            kitchenDialogCaption(pickText(QStringLiteral("Tên"), QStringLiteral("Name"), QStringLiteral("Nom")), this));
        _name =
            kitchenDialogField(state->_name,
                               pickText(QStringLiteral("VD: Tầng 2, Bể cá"), QStringLiteral("E.g. Floor 2, Fish tank"),
                                        QStringLiteral("Ex. : Étage 2, Vivier")),
                               this);
        _name->setObjectName(QStringLiteral("kitchenPrinterName"));
        // textEdited fires for the user's typing, not for setText(). Since refresh() leaves this
        // field alone as well, the cursor is not moved while the user types.
        connect(_name, &QLineEdit::textEdited, this, [this](const QString& text) { _state->_name = text; });
        column->addWidget(_name);

        // The callbacks below hold a guarded pointer rather than the raw one: it turns null when
        // the state is destroyed, and a late callback then does nothing.
        QPointer<KitchenPrinterDialogState> watched(state);
        _panel = new PrinterConfigPanel(PrinterConfigPanel::Callbacks{
                                            .onTransportChanged =
                                                [watched](PrinterTransport t) {
                                                    if (watched) watched->setTransport(t);
                                                },
                                            .onWindowsPrinterChanged =
                                                [watched](const QString& name) {
                                                    if (watched) watched->setWinPrinter(name);
                                                },
                                            .onReloadPrinters =
                                                [watched] {
                                                    // The callback is a plain function and cannot await,
                                                    // so the task goes to startGuarded().
                                                    if (watched) startGuarded(watched->loadPrinters());
                                                },
                                            .onHostEdited =
                                                [watched](const QString& text) {
                                                    // Host and port are stored as typed, with no setter
                                                    // in between. The other choices go through setters
                                                    // of the state.
                                                    if (watched) watched->_host = text;
                                                },
                                            .onPortEdited =
                                                [watched](const QString& text) {
                                                    if (watched) watched->_port = text;
                                                },
                                            .onPrintTest =
                                                [watched] {
                                                    if (watched) startGuarded(watched->printTest());
                                                },
                                        },
                                        this);
        column->addWidget(_panel);

        column->addWidget(kitchenDialogCaption(
            pickText(QStringLiteral("Khổ giấy in"), QStringLiteral("Paper size"), QStringLiteral("Taille de papier")),
            this));
        // The row deals in plain ints, so the enum is cast on the way in and cast back in the
        // callback. Both casts must use the same enum, or a click would select the wrong paper.
        _paper = new V1RadioRow(
            static_cast<int>(state->_paperSize),
            {{static_cast<int>(PaperSize::k58), QStringLiteral("K58")},
             {static_cast<int>(PaperSize::k80), QStringLiteral("K80")}},
            [watched](const QVariant& value) {
                if (watched) watched->setPaperSize(static_cast<PaperSize>(value.toInt()));
            },
            this);
        _paper->setObjectName(QStringLiteral("kitchenPaper"));
        column->addWidget(_paper);
        column->addWidget(kitchenDialogCaption(
            pickText(QStringLiteral("Số liên"), QStringLiteral("Copies"), QStringLiteral("Num. copies")), this));
        _copies = new V1RadioRow(
            state->_copies,
            {{1, QStringLiteral("1")}, {2, QStringLiteral("2")}, {3, QStringLiteral("3")}, {4, QStringLiteral("4")}},
            [watched](const QVariant& value) {
                if (watched) watched->setCopies(value.toInt());
            },
            this);
        _copies->setObjectName(QStringLiteral("kitchenCopies"));
        column->addWidget(_copies);
        column->addWidget(kitchenDialogCaption(
            pickText(QStringLiteral("Mô tả"), QStringLiteral("Description"), QStringLiteral("Description")), this));
        _description = kitchenDialogField(state->_description, QString(), this);
        _description->setObjectName(QStringLiteral("kitchenPrinterDescription"));
        connect(_description, &QLineEdit::textEdited, this,
                [this](const QString& text) { _state->_description = text; });
        column->addWidget(_description);
        _message = new QLabel(this);
        _message->setObjectName(QStringLiteral("kitchenPrinterMessage"));
        _message->setWordWrap(true);
        _message->setFont(kitFont(13));
        _message->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        column->addWidget(_message);

        connect(state, &KitchenPrinterDialogState::changed, this, [this] { refresh(); });
        // Kept apart from changed because refresh() does not pass host and port to the panel.
        // Rewriting them on each change could disturb a text that is still being typed.
        connect(state, &KitchenPrinterDialogState::fieldsRewritten, this,
                [this] { _panel->setFields(_state->_host, _state->_port); });
        // No signal has fired yet at this point, so the first fill is done by hand: host and port
        // here, the rest through refresh().
        _panel->setFields(state->_host, state->_port);
        refresh();
        // Started after the connections above, so that a change reported during the load already
        // reaches refresh().
        startGuarded(state->loadPrinters());
    }

    // Each call creates a new pair of buttons without a parent, so call it once and hand the
    // result to the dialog. The save button calls back into this form and must not be used after
    // the form is gone.
    QList<QWidget*> actions() {
        auto* cancel = new V1Button(
            pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")), [route = _route] {
                if (route) route->dismiss();
            });
        cancel->setObjectName(QStringLiteral("kitchenPrinterCancel"));
        auto* save =
            new V1Button(pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")),
                         [this] { saveAndClose(); });
        save->setObjectName(QStringLiteral("kitchenPrinterSave"));
        return {cancel, save};
    }

    // When the state returns no config, the dialog stays open with the input intact and the caller
    // keeps waiting.
    void saveAndClose() {
        const std::optional<KitchenPrinterConfig> saved = _state->save();
        if (!saved) return;
        // focusWidget() is the child of this form that has or last had the focus, null if there
        // was none. It gives up the focus while the form still exists.
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        // The route may be gone or closed by now, so both are checked before the result is
        // delivered.
        if (_route && !_route->isClosed()) _route->close(*saved);
    }

private:
    // Copies the state to the widgets, in that direction only. Name, description, host and port
    // are left out, so a redraw does not overwrite typed text. An empty message hides its label,
    // which then takes no room in the column.
    void refresh() {
        _panel->update(_state->_transport, _state->_winPrinter, _state->printers());
        _paper->setCurrent(static_cast<int>(_state->_paperSize));
        _copies->setCurrent(_state->_copies);
        _message->setText(_state->message());
        _message->setVisible(!_state->message().isEmpty());
    }

    // Guarded because the form does not own the route.
    QPointer<V1DialogRoute> _route;
    // A raw pointer is enough: the state is a child of this form and is deleted with it.
    KitchenPrinterDialogState* _state;
    QLineEdit* _name = nullptr;
    PrinterConfigPanel* _panel = nullptr;
    V1RadioRow* _paper = nullptr;
    V1RadioRow* _copies = nullptr;
    QLineEdit* _description = nullptr;
    QLabel* _message = nullptr;
};

}  // namespace

// The entry is taken by value and copied again into the builder, so the coroutine and the dialog
// depend on nothing that the caller may destroy while waiting.
QCoro::Task<std::optional<KitchenPrinterConfig>> showKitchenPrinterDialog(QWidget* context,
                                                                          KitchenPrinterConfig entry) {
    V1DialogBuilder builder = [entry](V1DialogRoute& route) -> QWidget* {
        KitchenPrinterDialogState::Dependencies deps{
            .loadPrinters = [](QString current) { return loadPrinters(std::move(current)); },
            .testPrint = [](TestPrintRequest request) { return testPrint(std::move(request), appL10n()); },
            .texts = []() -> const AppLocalizations& { return appL10n(); },
        };
        auto* state = new KitchenPrinterDialogState(std::move(deps), entry);
        auto* form = new KitchenPrinterForm(route, state);
        auto* scroll = new QScrollArea;
        // The frame draws no focus: Tab goes to the controls it holds.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(form);
        // The form's wanted height plus 4 pixels, but at most 560: a hint of 400 gives a minimum
        // of 404, a hint of 700 gives 560 and the form can scroll.
        scroll->setMinimumHeight(qMin(560, form->sizeHint().height() + 4));
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->viewport()->setAutoFillBackground(false);
        // setWidget() switches this property on for the form, so it must be switched off after
        // that call, or the form would fill its own background.
        form->setAutoFillBackground(false);
        auto* dialog = new V1Dialog(
            route, V1DialogOptions{
                       .title = pickText(QStringLiteral("Cài đặt máy in bếp"), QStringLiteral("Kitchen printer setup"),
                                         QStringLiteral("Réglage de l'imprimante de cuisine")),
                       .body = scroll,
                       .width = kKitchenDialogWidth,
                       .actions = form->actions(),
                       .showCloseButton = true,
                       .bodyInsets = QMargins(20, 12, 20, 12),
                   });
        return dialog;
    };
    // The type named here has to be the one saveAndClose() passes to the route's close().
    co_return co_await showV1Dialog<KitchenPrinterConfig>(context, std::move(builder));
}

}  // namespace vyk
