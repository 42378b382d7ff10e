/*
 * Takes a sale document from the choice of payment method to a finished outcome.
 * showPaymentDialog() gathers the services and hands over to showPaymentDialogWith(), which
 * settles the method, through the picker if needed, and then awaits either the prepaid route or
 * the dialog for cash, debt and bank. In that dialog a panel owns a MethodPaymentState: keys, taps
 * and buttons change the state, and refresh() copies it back to the widgets. A successful
 * confirm() closes the route with the outcome, which travels back through the awaiting coroutines;
 * a closed dialog gives nothing.
 */
#include "ui/widgets/payment_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "application/pay/dialogs/method_payment_state.h"
#include "application/pay/dialogs/payment_choice.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/panel_key_forwarder.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/payment_method_picker.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/prepaid_card_dialog.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kMethodPaymentWidth = 420;

QString methodPaymentMoney(const Decimal& amount) {
    return fmtMoney(amount) + QStringLiteral(" đ");
}

// The body of the cash, debt and bank dialog: binds MethodPaymentState to
// its rows, fields and keypad, and takes the dialog's keys.
class MethodPaymentPanel : public QWidget {
public:
    // Builds the rows top to bottom from the state, which is initialised first because its method,
    // breakdown and points decide which rows exist. The choice of rows is made once; later changes
    // alter their text, colour or frame, not which of them there are.
    MethodPaymentPanel(V1DialogRoute& route, const SaleDocument& document, MethodPaymentState::Options options)
        : _route(&route), _state(document, options) {
        setObjectName(QStringLiteral("methodPaymentBody"));
        setFixedWidth(kMethodPaymentWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);

        auto* amount = new PayAmountRow(
            pickText(QStringLiteral("Khách hàng phải trả"), QStringLiteral("Amount"), QStringLiteral("Somme")), 20,
            this);
        amount->setAmountText(methodPaymentMoney(_state.amount()));
        column->addWidget(amount);
        for (const PaymentBreakdownRow& line : _state.breakdown()) {
            auto* row = new PayAmountRow(line.label, 14, this);
            // The minus sign of a negated line is put in front of the formatted text; the amount
            // itself is passed on unchanged.
            row->setAmountText((line.negated ? QStringLiteral("-") : QString()) + methodPaymentMoney(line.amount));
            column->addWidget(row);
        }
        // When the points rows are left out, _pointsField and _pointsLine both stay null, and
        // refresh() skips them together.
        if (_state.showsPoints()) addPointsRows(column);
        auto* rule = new QWidget(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:#555555"));
        column->addWidget(rule);
        if (_state.method() == PaymentMethod::cash) {
            _due = new PayAmountRow(pickText(QStringLiteral("Tiền mặt phải trả"), QStringLiteral("Cash to pay"),
                                             QStringLiteral("Espèces à payer")),
                                    15, this);
            column->addWidget(_due);
            _amountField = new PayAmountField([this] { activate(false); }, this);
            _amountField->setObjectName(QStringLiteral("payAmountField"));
            _amountField->setProperty("v1Autofocus", true);
            column->addWidget(fieldRow(
                pickText(QStringLiteral("Tiền mặt"), QStringLiteral("Cash"), QStringLiteral("Espèces")), _amountField));
            _change = new PayAmountRow(
                pickText(QStringLiteral("Tiền thừa"), QStringLiteral("Change"), QStringLiteral("À rendre")), 15, this);
            _change->setObjectName(QStringLiteral("payChangeRow"));
            column->addWidget(_change);
        } else {
            const QString label =
                _state.method() == PaymentMethod::loan
                    ? pickText(QStringLiteral("Ghi nợ"), QStringLiteral("Debit"), QStringLiteral("Crédit"))
                    : pickText(QStringLiteral("Chuyển khoản"), QStringLiteral("Bank transfer"),
                               QStringLiteral("Virement bancaire"));
            _due = new PayAmountRow(
                label + pickText(QStringLiteral(" phải trả"), QStringLiteral(" due"), QStringLiteral(" à payer")), 15,
                this);
            column->addWidget(_due);
            // A transfer received above the bill: its excess is handed back.
            if (_state.transferExcess() > Decimal()) {
                // refresh() fills this row but does not create it, so the decision taken here
                // holds for the life of the panel.
                _change = new PayAmountRow(
                    pickText(QStringLiteral("Tiền thừa"), QStringLiteral("Change"), QStringLiteral("À rendre")), 15,
                    this);
                _change->setObjectName(QStringLiteral("payChangeRow"));
                column->addWidget(_change);
            }
        }
        _error = new QLabel(this);
        _error->setObjectName(QStringLiteral("payError"));
        _error->setWordWrap(true);
        _error->setFont(kitFont(13, QFont::Medium));
        _error->setStyleSheet(QStringLiteral("color:#FF6B5A"));
        column->addWidget(_error);
        // Taps on the keypad enter through these callbacks and do not pass through takeKey(). The
        // second one carries no text, so it reaches the state as the key "<", by the same path as
        // the typed characters.
        _keypad = new NumberKeypad([this](const QString& key) { typed(key); }, [this] { typed(QStringLiteral("<")); },
                                   [this] { cleared(); }, true, this);
        column->addWidget(_keypad);
        // Without a cash field the body takes the focus (so Enter confirms
        // rather than pressing the close button) and the keys edit the points.
        // A ring round the body shows where the keys go.
        if (!_amountField) {
            // The margin keeps the rows clear of the ring drawn at the body's edge.
            column->setContentsMargins(4, 4, 4, 4);
            setFocusPolicy(Qt::StrongFocus);
            setProperty("v1Autofocus", true);
            drawFocusRingWhileFocused(this, this, 6);
            // With no cash field to type into, the points are the active entry from the start. If
            // there is no points field either, the state keeps the setting it was made with.
            if (_pointsField) _state.setPointsActive(true);
        }
        // This has to stay last: refresh() uses _due and _error without a null check, and it gives
        // the rows their first amounts and hides the empty error label.
        refresh();
    }

    MethodPaymentState& state() { return _state; }

    // Makes new buttons on each call and passes them no parent, so the caller must hand them to a
    // dialog that takes them over. Their callbacks hold `this`, so the buttons must not be pressed
    // after the panel is gone.
    QList<QWidget*> actions() {
        QList<QWidget*> buttons;
        if (_state.offersPlainPay()) {
            auto* pay = new V1Button(pickText(QStringLiteral("Thanh toán"), QStringLiteral("Pay"), QStringLiteral("Payer")),
                                     [this] { confirm(false); },
                                     V1ButtonStyle{.gradient = pos_palette::kPayNormalGradient(), .minWidth = 120});
            pay->setObjectName(QStringLiteral("payConfirm"));
            buttons << pay;
        }
        auto* print = new V1Button(
            pickText(QStringLiteral("Thanh toán + In"), QStringLiteral("Pay + Print"), QStringLiteral("Payer + Imprimer")),
            [this] { confirm(true); }, payPrintButtonStyle(140));
        print->setObjectName(QStringLiteral("payConfirmPrint"));
        buttons << print;
        return buttons;
    }

    // The dialog's keys: digits, point, Backspace, Delete/Ctrl+A, Enter.
    bool takeKey(QKeyEvent* event) {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A held Enter from an earlier dialog never takes money here.
            if (!event->isAutoRepeat()) confirm(_state.enterPrints());
            // A repeated Enter that was dropped above still counts as used, so it is not passed on
            // as an unhandled key.
            return true;
        }
        // Clears the active entry only, the cash or the points. This test comes before the keypad
        // is asked, so the keypad does not see these two keys.
        if ((key == Qt::Key_A && event->modifiers() & Qt::ControlModifier) || key == Qt::Key_Delete) {
            cleared();
            return true;
        }
        // Points are typed without a decimal part: while they are active, the point and the comma
        // are swallowed here and reported as used, and the keypad is not asked.
        if ((key == Qt::Key_Period || key == Qt::Key_Comma) && _state.pointsActive()) return true;
        // The keypad's answer becomes the answer of takeKey(), and so decides whether
        // PanelKeyForwarder stops the event or lets it travel on.
        return _keypad->handleKey(event);
    }

    // Starts the read only when the state wants points, there is an account and a reader was
    // supplied; otherwise the state is not told of any points. The returned task is dropped on
    // purpose: a QCoro task starts at once and runs on without its handle, so the dialog does not
    // wait for the read.
    void loadPoints(const PaymentDialogServices& services, const QString& customerId, const QString& documentId) {
        if (!_state.wantsPoints() || !services.hasAccount || !services.memberPoints) return;
        startPointsLoad(services.memberPoints, customerId, documentId);
    }

private:
    // The parameters are taken by value because the coroutine outlives the call that started it;
    // references could dangle after the first suspension. The copied callable also keeps its own
    // captures alive while its task runs.
    QCoro::Task<> startPointsLoad(
        std::function<QCoro::Task<MemberPoints>(QString customerId, QString documentId)> memberPoints,
        QString customerId, QString documentId) {
        QPointer<MethodPaymentPanel> self(this);
        std::optional<MemberPoints> points;
        try {
            points = co_await memberPoints(customerId, documentId);
        } catch (...) {
            // A failed read leaves the points unknown; the checks are skipped.
        }
        // The dialog may have been closed and the panel destroyed during the read, so no member
        // may be touched before this check. The guard is a local in the coroutine frame and stays
        // readable even then.
        if (!self || !points) co_return;
        _state.pointsLoaded(points->points, points->serverKnown);
        refresh();
    }

    void addPointsRows(QVBoxLayout* column) {
        _pointsField = new PayAmountField([this] { activate(true); }, this);
        _pointsField->setObjectName(QStringLiteral("payPointsField"));
        auto* use = new V1Button(pickText(QStringLiteral("Sử dụng"), QStringLiteral("Use"), QStringLiteral("Utiliser")),
                                 [this] {
                                     _state.applyPoints();
                                     refresh();
                                 },
                                 V1ButtonStyle{.height = 36, .minWidth = 70});
        use->setObjectName(QStringLiteral("payUsePoints"));
        auto* row = fieldRow(pickText(QStringLiteral("Sử dụng điểm"), QStringLiteral("Pay by point"),
                                      QStringLiteral("Utiliser les points")),
                             _pointsField);
        // The cast holds because fieldRow() gives each row a QHBoxLayout; a change of layout there
        // must be matched here.
        static_cast<QHBoxLayout*>(row->layout())->addWidget(use);
        column->addWidget(row);
        _pointsLine = new KitElidedLabel(QString(), kitFont(12), QColor::fromRgba(0xFF9E9E9E), this);
        _pointsLine->setObjectName(QStringLiteral("payPointsLine"));
        column->addWidget(_pointsLine);
    }

    // Adding the field to the layout reparents it from the panel to the new row, so the row owns
    // it from then on.
    QWidget* fieldRow(const QString& label, PayAmountField* field) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        layout->addWidget(new KitElidedLabel(label, kitFont(15), QColor::fromRgba(0xFFD0D0D0), row), 1);
        layout->addWidget(field);
        return row;
    }

    // Run by the fields on focus or press, possibly twice for one press, which is harmless because
    // it sets a value instead of toggling it. Typing follows this flag and not the focused widget:
    // moving the focus to a button leaves the same entry active.
    void activate(bool points) {
        _state.setPointsActive(points);
        refresh();
    }

    void typed(const QString& key) {
        _state.key(key);
        refresh();
    }

    void cleared() {
        _state.clearActive();
        refresh();
    }

    // Both buttons and the Enter key end here. The first check makes a second press do nothing
    // once the route is closed or destroyed. An empty result from the state keeps the dialog open,
    // and refresh() then shows the error the state holds, if there is one.
    void confirm(bool print) {
        if (!_route || _route->isClosed()) return;
        const auto outcome = _state.confirm(print);
        if (outcome) {
            _route->close(*outcome);
            return;
        }
        refresh();
    }

    // The one path from the state to the screen, to be called after each change of the state.
    // Nothing is read back from the widgets as input, so calling it more often than needed does no
    // harm.
    void refresh() {
        publishState();
        _due->setAmountText(methodPaymentMoney(_state.due()));
        if (_amountField) {
            // The state keeps the text as typed; it is parsed and formatted for display only. The
            // "cashText" property carries the unformatted text.
            _amountField->setValue(fmtMoney(parseRawAmount(_state.amountText())));
            _amountField->setActive(!_state.pointsActive());
        }
        if (_change) {
            const Decimal change = _state.change();
            _change->setAmountText(methodPaymentMoney(change));
            // A change below zero is drawn in the error colour; exactly zero counts as fine and
            // stays white.
            _change->setAmountColor(change.isNegative() ? QColor::fromRgba(kit_colors::kError) : Qt::white);
        }
        if (_pointsField) {
            _pointsField->setValue(fmtMoney(parseRawAmount(_state.pointsText())));
            _pointsField->setActive(_state.pointsActive());
            _pointsLine->setText(_state.currentPointsLine());
        }
        const QString error = _state.error().value_or(QString());
        if (_error->text() != error) _error->setText(error);
        // A hidden label takes no room in the column, so the space for the message appears only
        // along with a message.
        _error->setVisible(!error.isEmpty());
    }

    // What the cashier sees, readable from outside as properties of the
    // body ("methodPaymentBody"): amounts as plain decimal text.
    void publishState() {
        // The class declares no Q_PROPERTY for these names, so they are dynamic properties.
        // Readers depend on the exact spelling: a renamed key would simply create another property
        // and leave no error behind.
        setProperty("amount", _state.amount().toString());
        setProperty("due", _state.due().toString());
        setProperty("cashText", _state.amountText());
        setProperty("change", _state.change().toString());
        setProperty("transferReceived", _state.transferReceived().toString());
        setProperty("pointsText", _state.pointsText());
        setProperty("pointsActive", _state.pointsActive());
        setProperty("error", _state.error().value_or(QString()));
    }

    // Becomes null when the route is destroyed, which is why confirm() tests it before use.
    QPointer<V1DialogRoute> _route;
    MethodPaymentState _state;
    PayAmountRow* _due = nullptr;
    // Present for cash, and for the other methods only with a transfer excess; null otherwise.
    PayAmountRow* _change = nullptr;
    // Set for cash only. A null value also tells the constructor to make the body itself take the
    // focus.
    PayAmountField* _amountField = nullptr;
    PayAmountField* _pointsField = nullptr;
    KitElidedLabel* _pointsLine = nullptr;
    QLabel* _error = nullptr;
    NumberKeypad* _keypad = nullptr;
};

}  // namespace

// The panel is made before the dialog because the dialog's title and buttons come from it. The
// dialog is returned at once, while the points may still be loading.
QWidget* makeMethodPaymentPanel(V1DialogRoute& route, const PaymentDialogServices& services,
                                const SaleDocument& document, PaymentMethod method) {
    MethodPaymentState::Options options;
    options.method = method;
    options.sellDebit = services.params.sellDebit;
    options.canSellDebit =
        PaymentChoice::canSellDebit(services.params, document, services.walkInCustomerId, services.hasFnb);
    options.sellPrintInvoice = services.params.sellPrintInvoice;
    auto* body = new MethodPaymentPanel(route, document, options);
    V1Dialog* dialog = makeV1AlertDialog(
        route, V1AlertOptions{.title = body->state().title(), .content = body, .actions = body->actions()});
    dialog->setObjectName(QStringLiteral("methodPaymentDialog"));
    // Keys that reach the dialog's frame unhandled (from the body, a field or a
    // button) go to the panel.
    auto* keys = new PanelKeyForwarder<MethodPaymentPanel>(body, dialog);
    dialog->installEventFilter(keys);
    // The body needs the filter as well, since without a cash field it holds the focus and
    // receives the keys itself. A key used at the body goes no further; one left alone can be
    // offered again at the dialog's frame.
    body->installEventFilter(keys);
    body->loadPoints(services, document.customerId, document.id);
    return dialog;
}

QCoro::Task<std::optional<PaymentOutcome>> showMethodPaymentDialog(QWidget* context, PaymentDialogServices services,
                                                                   SaleDocument document, PaymentMethod method) {
    // The builder captures by reference. That works because the services and the document are
    // by-value parameters kept in this coroutine's frame, which lives until the awaited dialog has
    // completed.
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        return makeMethodPaymentPanel(route, services, document, method);
    };
    co_return co_await showV1Dialog<PaymentOutcome>(context, build);
}

QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialogWith(QWidget* context, PaymentDialogServices services,
                                                                 SaleDocument document,
                                                                 std::optional<PaymentMethod> presetMethod,
                                                                 PrepaidPaymentRoute prepaidRoute) {
    // The picker suspends this coroutine, and the screen may be destroyed meanwhile; the guard is
    // checked before `context` is used again.
    QPointer<QWidget> screen(context);
    const bool isReturn = document.isReturnBill();
    const PaymentChoice::Start start = PaymentChoice::start(services.params, services.hasFnb, isReturn, presetMethod);
    // The refusal message does not end the flow by itself: the method and askPicker in `start`
    // decide what follows.
    if (start.refusedDebt) PosSnackBar::show(context, PaymentChoice::debtRefusedText());
    std::optional<PaymentMethod> method = start.method;
    if (start.askPicker) {
        const QList<PaymentMethod> allowed = PaymentChoice::allowedMethods(services.params, isReturn);
        method = co_await showPaymentMethodPicker(context, allowed);
    }
    if (!method || !screen) co_return std::nullopt;
    if (*method == PaymentMethod::prepaid) {
        // The route defaults to an empty function, and calling an empty std::function throws, so
        // prepaid without a route ends with no outcome.
        if (!prepaidRoute) co_return std::nullopt;
        co_return co_await prepaidRoute(context, document);
    }
    co_return co_await showMethodPaymentDialog(context, std::move(services), std::move(document), *method);
}

QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(QWidget* context, ProviderContainer& container,
                                                             SaleDocument document,
                                                             std::optional<PaymentMethod> presetMethod) {
    PaymentDialogServices services = PaymentDialogServices::fromContainer(container);
    PrepaidPaymentRoute prepaid = prepaidPaymentRoute(container);
    co_return co_await showPaymentDialogWith(context, std::move(services), std::move(document), presetMethod,
                                             std::move(prepaid));
}

}  // namespace vyk
