/*
 * Runs the bank-transfer step of a sale and reports whether the money counts as received. It first
 * looks for an intent already paid, then tries to create a payment intent for a dynamic QR, and
 * falls back to the static QR when that isn't set up or fails. In the dynamic case a BankQrFlow
 * holds the state, and the panel redraws from it on change and closes the dialog when the flow
 * finishes. The steps are coroutines holding the SaleDocument by reference, so the document must
 * outlive the returned task.
 */
#include "ui/widgets/bank_qr_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "application/pay/dialogs/bank_qr_slip.h"
#include "core/error_handling.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/qr/emvco_qr.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/qr_matrix.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kBankQrSide = 240;
// White border around the code, which keeps the dark modules apart from the dialog's background so
// that a scanner can find the edge.
constexpr int kBankQrMargin = 12;

// A QR code drawn from its module matrix on a white square; the payload is
// encoded once, when it changes.
class BankQrView : public QWidget {
public:
    explicit BankQrView(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("bankQrView"));
        // 240 + 2 * 12 = 264 px on each side, whatever the matrix size, so a new payload doesn't
        // shift the layout.
        setFixedSize(kBankQrSide + 2 * kBankQrMargin, kBankQrSide + 2 * kBankQrMargin);
    }

    void setPayload(const QString& payload) {
        // The same payload is skipped if it has a matrix or is empty. One whose encoding gave no
        // matrix is tried again on the next call.
        if (payload == _payload && (_matrix || payload.isEmpty())) return;
        _payload = payload;
        _matrix = payload.isEmpty() ? std::nullopt : QrMatrix::encode(payload.toUtf8());
        // Counts changes to an empty payload too, not just real encodings.
        ++_encodings;
        setProperty("qrEncodings", _encodings);  // read by the tests
        update();
    }
    void setDimmed(bool dimmed) {
        if (dimmed == _dimmed) return;
        _dimmed = dimmed;
        update();
    }
    int encodings() const { return _encodings; }
    const QString& payload() const { return _payload; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Set before the white square is filled, so a dimmed code fades together with its
        // background.
        painter.setOpacity(_dimmed ? 0.3 : 1.0);
        if (!_matrix) return;  // an empty box while there is no payload
        painter.fillRect(rect(), Qt::white);
        // A fraction is fine here: a matrix of 25 modules gives 240 / 25 = 9.6 px for one module,
        // and the code still fills the full side.
        const qreal module = qreal(kBankQrSide) / _matrix->size;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int y = 0; y < _matrix->size; ++y)
            for (int x = 0; x < _matrix->size; ++x)
                if (_matrix->dark(x, y))
                    painter.drawRect(QRectF(kBankQrMargin + x * module, kBankQrMargin + y * module, module + 0.02,
                                            module + 0.02));
    }

private:
    QString _payload;
    std::optional<QrMatrix> _matrix;
    bool _dimmed = false;
    int _encodings = 0;
};

// Builds one centred, wrapping text line. The parent owns the label, so callers keep the pointer
// only if they change it later.
QLabel* bankQrLine(const QString& text, qreal size, QFont::Weight weight, const char* color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size, weight));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1").arg(QLatin1String(color)));
    return label;
}

QString bankQrCancelText() {
    return pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"));
}

// Grey leaves the switch and shares the final return with values outside the enum, so the result
// is a valid colour string in either case.
const char* bankQrToneColor(BankQrTone tone) {
    switch (tone) {
        case BankQrTone::green:
            return "#4CAF50";
        case BankQrTone::orange:
            return "#FF9800";
        case BankQrTone::red:
            return "#FF6B5A";
        case BankQrTone::grey:
            break;
    }
    return "#9E9E9E";
}

// Gathers what a printed slip needs, for both dialogs. The dynamic one passes the QR data and bank
// of its intent as overrides; the static one passes nullopt for both, so the slip has to be made
// from the settings and params.
BankQrSlipRequest bankQrSlipRequest(const BankQrServices& services, const SaleDocument& document,
                                    const Decimal& amount, std::optional<QString> qrData,
                                    std::optional<PaymentQrBank> bank) {
    BankQrSlipRequest request;
    // posSettings may be an empty std::function, and calling that would throw, so it is tested
    // first.
    request.settings = services.posSettings ? services.posSettings() : std::nullopt;
    request.params = services.params;
    request.reference = bankQrReference(document);
    request.amount = amount;
    request.qrDataOverride = std::move(qrData);
    request.bankOverride = std::move(bank);
    return request;
}

// Prints the slip; `done` gets its message while `owner` lives.
QCoro::Task<> printBankQrSlipFor(BankQrSlipRequest request, QPointer<QWidget> owner,
                                 std::function<void(const QString&)> done) {
    // The owner is tested after the await, since the widget can be deleted while the slip prints.
    // The QPointer is then null and the callback, which may capture that widget, is skipped.
    const QString message = co_await printBankQrSlip(std::move(request));
    if (owner && done) done(message);
}

// The dynamic dialog's body: binds a BankQrFlow. The countdown ticker only
// repaints the status line.
const char* bankQrPhaseName(PaymentQrPollPhase phase) {
    // These strings become the panel's "phase" property, so renaming one breaks whoever reads it.
    // There is no default case, which lets the compiler warn when a new phase is missing.
    switch (phase) {
        case PaymentQrPollPhase::waiting: return "waiting";
        case PaymentQrPollPhase::offline: return "offline";
        case PaymentQrPollPhase::paid: return "paid";
        case PaymentQrPollPhase::expired: return "expired";
        case PaymentQrPollPhase::cancelled: return "cancelled";
        case PaymentQrPollPhase::mismatch: return "mismatch";
        case PaymentQrPollPhase::failed: return "failed";
    }
    return "";
}

// The panel keeps no payment state of its own: it asks the flow for text, tone and offered actions
// and shows the answer. Its one piece of state is _printing, as printing runs outside the flow.
class DynamicQrPanel : public QWidget {
public:
    using SlipRequest = std::function<BankQrSlipRequest()>;

    // Creates every button once, then connects the flow and ends with refresh(), which decides
    // what is shown. The order matters: refresh() uses the labels and the button map, so they must
    // exist by then.
    DynamicQrPanel(V1DialogRoute& route, BankQrFlow& flow, std::chrono::milliseconds tick, SlipRequest slip)
        : _route(&route), _flow(&flow), _slip(std::move(slip)) {
        setObjectName(QStringLiteral("dynamicQrBody"));
        setFixedWidth(400);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        _qr = new BankQrView(this);
        column->addWidget(_qr, 0, Qt::AlignHCenter);
        column->addWidget(bankQrLine(flow.amountText(), 24, QFont::Bold, "#FFFFFF", this));
        _account = bankQrLine(QString(), 14, QFont::Normal, "#E0E0E0", this);
        column->addWidget(_account);
        _reference = bankQrLine(QString(), 13, QFont::Normal, "#9E9E9E", this);
        column->addWidget(_reference);
        _status = bankQrLine(QString(), 14, QFont::Normal, "#9E9E9E", this);
        _status->setObjectName(QStringLiteral("bankQrStatus"));
        column->addWidget(_status);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        actions->addStretch(1);
        addAction(actions, BankQrAction::cancel, bankQrCancelText(), "bankQrCancel", [this] { startGuarded(_flow->cancel()); });
        addAction(actions, BankQrAction::newQr,
                  pickText(QStringLiteral("Tạo QR mới"), QStringLiteral("New QR"), QStringLiteral("Nouveau QR")),
                  "bankQrNew", [this] { startGuarded(_flow->renew()); });
        addAction(actions, BankQrAction::accept,
                  pickText(QStringLiteral("Chấp nhận"), QStringLiteral("Accept"), QStringLiteral("Accepter")),
                  "bankQrAccept", [this] { _flow->accept(); });
        addAction(actions, BankQrAction::print, pickText(QStringLiteral("In"), QStringLiteral("Print"),
                                                         QStringLiteral("Imprimer")),
                  "bankQrPrint", [this] { print(); });
        addAction(actions, BankQrAction::manualConfirm,
                  pickText(QStringLiteral("Đã nhận tiền (xác nhận tay)"), QStringLiteral("Payment received (manual)"),
                           QStringLiteral("Paiement reçu (manuel)")),
                  "bankQrManual", [this] { startGuarded(_flow->manualConfirm()); });
        actions->addStretch(1);
        // Adding the row to the panel's layout makes the panel the parent of the buttons, which
        // were created without one. refresh() relies on this when it asks isVisibleTo(this).
        column->addLayout(actions);
        _buttons[BankQrAction::cancel]->setProperty("v1Autofocus", true);

        // With the panel as context object, Qt drops these connections when the panel is
        // destroyed, which matters because the flow can live longer than the dialog.
        QObject::connect(&flow, &BankQrFlow::changed, this, [this] { refresh(); });
        QObject::connect(&flow, &BankQrFlow::notice, this, [this](const QString& text) { PosSnackBar::show(this, text); });
        QObject::connect(&flow, &BankQrFlow::finished, this, [this](bool result) {
            // The route may already be gone or closed when the flow finishes, so both are checked
            // before the result is passed on.
            if (_route && !_route->isClosed()) _route->close(result);
        });
        _ticker = new QTimer(this);
        _ticker->setInterval(tick);
        // A tick refreshes just the status line; the code, the account and the buttons wait for
        // the flow's changed signal.
        QObject::connect(_ticker, &QTimer::timeout, this, [this] { refreshStatus(); });
        _ticker->start();
        refresh();
    }

    QTimer* ticker() const { return _ticker; }

private:
    void print() {
        // A second press during a print is dropped, and so is a press when no slip source was
        // given.
        if (_printing || !_slip) return;
        _printing = true;
        // Runs after _printing is set, so the Print button goes inactive before the slip is
        // started.
        refresh();
        QPointer<QWidget> self(this);
        // _slip() is called at the moment of the press, so the slip carries the intent the flow
        // holds then. The callback may use `this`, since printBankQrSlipFor() skips it once the
        // panel is gone.
        startGuarded(printBankQrSlipFor(_slip(), self, [this](const QString& message) {
            _printing = false;
            refresh();
            PosSnackBar::show(this, message);
        }));
    }

    template <class Run>
    void addAction(QHBoxLayout* row, BankQrAction action, const QString& label, const char* name, Run run) {
        // The two actions by which the cashier takes the money as received get the pay button's
        // style, to stand apart from the others.
        const bool money = action == BankQrAction::accept || action == BankQrAction::manualConfirm;
        auto* button = new V1Button(label, run, money ? payPrintButtonStyle(80) : V1ButtonStyle{.minWidth = 80});
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
        _buttons[action] = button;
        // A copy of the handler is kept because refresh() disables a button by taking its handler
        // away and needs this one to restore it.
        _runs[action] = run;
    }

    // Runs on each tick as well as from refresh(), so text and style sheet are set only when they
    // differ; setting a style sheet makes Qt restyle the label even if nothing changed.
    void refreshStatus() {
        const BankQrStatusLine line = _flow->statusLine();
        if (_status->text() != line.text) _status->setText(line.text);
        const QString style = QStringLiteral("color:%1").arg(QLatin1String(bankQrToneColor(line.tone)));
        if (_status->styleSheet() != style) _status->setStyleSheet(style);
        _status->setFont(kitFont(14, line.bold ? QFont::Bold : QFont::Normal));
    }

    void refresh() {
        // What the cashier sees, readable from outside as properties of the
        // body ("dynamicQrBody").
        setProperty("phase", QString::fromLatin1(bankQrPhaseName(_flow->phase())));
        setProperty("intentId", _flow->intent().intentId);
        setProperty("payload", _flow->intent().qrData.value_or(QString()));
        // Cheap to call on every change: the view encodes again only for a new payload or one that
        // failed before. An intent without QR data becomes an empty string and leaves the box
        // empty.
        _qr->setPayload(_flow->intent().qrData.value_or(QString()));
        _qr->setDimmed(_flow->dimmed());
        const QString account = _flow->accountLine();
        _account->setText(account);
        _account->setVisible(!account.isEmpty());
        _reference->setText(_flow->referenceLine());
        refreshStatus();
        // Only buttons that change are touched, so the focus stays where it is.
        const QList<BankQrActionState> offered = _flow->actions();
        for (auto& [action, button] : _buttons) {
            // An action missing from the flow's list is hidden, while one that is listed but not
            // enabled stays visible and inactive.
            const bool shown = std::any_of(offered.begin(), offered.end(),
                                           [action = action](const BankQrActionState& s) { return s.action == action; });
            // isVisibleTo() tells whether the button would show if the panel did. isVisible()
            // would be false for all buttons before the dialog opens, and the first refresh()
            // would then leave unwanted ones unhidden.
            if (button->isVisibleTo(this) != shown) button->setVisible(shown);
        }
        for (const BankQrActionState& state : offered) {
            const auto found = _buttons.find(state.action);
            if (found == _buttons.end()) continue;
            V1Button* button = found->second;
            // A disabled kit button is one without a press handler.
            const bool enabled = state.enabled && !(state.action == BankQrAction::print && _printing);
            if (button->isEnabled() != enabled) button->setOnPressed(enabled ? _runs[state.action] : V1Button::Handler());
            // The old mark is removed before a new one is added, so repeated refreshes don't pile
            // up: "… Cancel" becomes "Cancel" and then "… Cancel" again while busy.
            button->setText(state.busy ? QStringLiteral("… ") + button->text().remove(QStringLiteral("… "))
                                       : button->text().remove(QStringLiteral("… ")));
        }
    }

    // Guarded, because the flow can report its end after the route was deleted.
    QPointer<V1DialogRoute> _route;
    // Not owned. showDynamicQr() holds the flow in a shared_ptr while it waits for the dialog.
    BankQrFlow* _flow;
    BankQrView* _qr = nullptr;
    QLabel* _account = nullptr;
    QLabel* _reference = nullptr;
    QLabel* _status = nullptr;
    QTimer* _ticker = nullptr;
    std::map<BankQrAction, V1Button*> _buttons;
    std::map<BankQrAction, V1Button::Handler> _runs;
    SlipRequest _slip;
    bool _printing = false;
};

// Shows the dialog for an intent that already exists and waits for its end. The coroutine frame
// owns the flow, so the flow lives until the answer is known, even if the dialog is torn down
// earlier.
QCoro::Task<std::optional<bool>> showDynamicQr(QWidget* context, BankQrServices services, SaleDocument& document,
                                               Decimal amount, PaymentQrIntent intent,
                                               std::optional<PaymentQrActiveSettings> settings, bool printOnOpen) {
    BankQrFlow::Setup setup = bankQrFlowSetup(services, document, amount, settings);
    setup.canPrint = true;
    // The flow outlives the dialog: a dialog torn down still cancels first.
    auto flow = std::make_shared<BankQrFlow>(setup, intent);
    flow->start();
    const auto tick = services.tick;
    BankQrFlow* f0 = flow.get();
    // The intent and the bank are read from the flow at each call and not copied here, so a slip
    // printed after a renewal carries the data the flow has by then.
    DynamicQrPanel::SlipRequest slip = [services, &document, amount, f0] {
        return bankQrSlipRequest(services, document, amount, f0->intent().qrData, f0->receiveBank());
    };
    if (printOnOpen) startGuarded(printBankQrSlipFor(slip(), QPointer<QWidget>(context), {}));
    // Capturing by reference works because the locals stay in the coroutine frame while
    // showV1Dialog() is awaited.
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new DynamicQrPanel(route, *flow, tick, slip);
        BankQrFlow* f = flow.get();
        // The close button and Escape run Cancel; the dialog closes on the answer.
        route.setCanClose([f] {
            // Pressing Escape again while the flow is closing starts no second cancel, and a paid
            // intent isn't cancelled at all. Returning false keeps the dialog open until the
            // flow's finished signal closes the route.
            if (f->phase() != PaymentQrPollPhase::paid && !f->closing()) startGuarded(f->cancel());
            return false;
        });
        V1Dialog* dialog = makeV1AlertDialog(route, V1AlertOptions{.title = flow->title(), .content = body});
        dialog->setObjectName(QStringLiteral("dynamicQrDialog"));
        return dialog;
    };
    std::optional<bool> answer = co_await showV1Dialog<bool>(context, build, false);
    // No answer means the dialog went away without a result, for example with its screen. The flow
    // is then asked to wind up the intent, and its answer takes the place of the missing one.
    if (!answer) answer = co_await flow->abandon();
    if (*answer)
        document.paidQrIntentId = flow->paidIntentId();
    co_return answer;
}

// Builds the dialog for the fixed QR. No gateway watches this transfer, so the cashier decides:
// Cancel closes the route with false and Payment received with true.
QWidget* makeStaticQrDialog(V1DialogRoute& route, const QString& payload, const QString& amountText,
                            const QString& accountLine, const QString& reference,
                            std::function<BankQrSlipRequest()> slip) {
    // The button handlers hold the route weakly, so a late press after the route is gone does
    // nothing.
    QPointer<V1DialogRoute> r(&route);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("staticQrBody"));
    body->setFixedWidth(340);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* qr = new BankQrView(body);
    qr->setPayload(payload);
    body->setProperty("payload", payload);
    column->addWidget(qr, 0, Qt::AlignHCenter);
    column->addWidget(bankQrLine(amountText, 24, QFont::Bold, "#FFFFFF", body));
    column->addWidget(bankQrLine(accountLine, 14, QFont::Normal, "#E0E0E0", body));
    column->addWidget(bankQrLine(
        pickText(QStringLiteral("Nội dung: "), QStringLiteral("Reference: "), QStringLiteral("Motif : ")) + reference, 13,
        QFont::Normal, "#9E9E9E", body));
    auto* cancel = new V1Button(bankQrCancelText(), [r] {
        if (r) r->close(false);
    });
    cancel->setObjectName(QStringLiteral("bankQrCancel"));
    cancel->setProperty("v1Autofocus", true);
    // Shared between the press handler and the print callback, which outlives the handler's call;
    // a local bool would be gone when the slip is done.
    auto printing = std::make_shared<bool>(false);
    // Created without a handler, because the handler needs a pointer to the button itself and is
    // set just below.
    auto* print = new V1Button(pickText(QStringLiteral("In"), QStringLiteral("Print"), QStringLiteral("Imprimer")), {});
    print->setObjectName(QStringLiteral("bankQrPrint"));
    QPointer<V1Button> printButton(print);
    print->setOnPressed([printButton, printing, slip] {
        if (*printing || !printButton) return;
        *printing = true;
        printButton->setEnabled(false);
        // The button is its own owner for the print, so the callback runs only while it exists and
        // may use printButton without another check.
        QPointer<QWidget> owner(printButton.data());
        startGuarded(printBankQrSlipFor(slip(), owner, [printButton, printing](const QString& message) {
            *printing = false;
            printButton->setEnabled(true);
            PosSnackBar::show(printButton, message);
        }));
    });
    auto* received = new V1Button(
        pickText(QStringLiteral("Đã nhận tiền"), QStringLiteral("Payment received"), QStringLiteral("Paiement reçu")),
        [r] {
            if (r) r->close(true);
        },
        payPrintButtonStyle(120));
    received->setObjectName(QStringLiteral("bankQrReceived"));
    V1Dialog* dialog = makeV1AlertDialog(
        route, V1AlertOptions{.title = pickText(QStringLiteral("Chuyển khoản VietQR"), QStringLiteral("VietQR bank transfer"),
                                                QStringLiteral("Virement VietQR")),
                              .content = body,
                              .actions = {cancel, print, received}});
    dialog->setObjectName(QStringLiteral("staticQrDialog"));
    return dialog;
}

// Shows the store's fixed QR, either because no dynamic QR is set up or as the fallback, in which
// case `notice` holds the text explaining it.
QCoro::Task<std::optional<bool>> showStaticQr(QWidget* context, BankQrServices services, SaleDocument& document,
                                              Decimal amount, std::optional<QString> notice, bool printOnOpen) {
    // Refers into the by-value parameter, which lives in the coroutine frame and so stays valid
    // across the await.
    const SystemParams& params = services.params;
    if (params.bankBin.isEmpty() || params.bankAccountNumber.isEmpty()) {
        if (!notice && !printOnOpen) co_return true;  // no QR: the transfer counts as entered
        // Without an account there is nothing to show or print. A failed dynamic QR or a wish for
        // a slip therefore ends in a message and false, whereas a plain call was already answered
        // with true above.
        PosSnackBar::show(context, notice ? pickText(QStringLiteral("Không tạo được QR động và chưa cấu hình tài khoản ngân hàng"),
                                                     QStringLiteral("Dynamic QR unavailable and no bank account configured"),
                                                     QStringLiteral("QR dynamique indisponible et aucun compte bancaire configuré"))
                                          : pickText(QStringLiteral("Chưa cấu hình tài khoản ngân hàng. Liên hệ quản trị để thiết lập."),
                                                     QStringLiteral("No bank account configured. Ask an administrator to set one up."),
                                                     QStringLiteral("Aucun compte bancaire configuré. Demandez à un administrateur de le configurer.")));
        co_return false;
    }
    if (notice) PosSnackBar::show(context, *notice);
    const QString reference = bankQrReference(document);
    QString payload;
    try {
        EmvcoQr emvco;
        emvco.bankBin = params.bankBin;
        emvco.accountNumber = params.bankAccountNumber;
        emvco.amount = plainAmount(amount);
        // The memo is made from the same reference that the dialog shows, so the cashier can match
        // an incoming transfer to the sale.
        emvco.purpose = bankQrMemo(reference);
        payload = emvco.data();
    } catch (const std::exception&) {
        payload.clear();  // an unusable account shows an empty box; the transfer can still be confirmed
    }
    const QString accountLine = (params.bankAccountName.isEmpty() ? QString() : params.bankAccountName + QStringLiteral(" — ")) +
                                params.bankAccountNumber;
    const QString amountText = fmtMoney(amount) + QStringLiteral(" đ");
    // Takes its own copies of the services and the amount, but refers to the document, whose
    // reference is read when a slip is printed.
    std::function<BankQrSlipRequest()> slip = [services, &document, amount] {
        return bankQrSlipRequest(services, document, amount, std::nullopt, std::nullopt);
    };
    if (printOnOpen) {
        // The dialog isn't built yet, so the calling screen owns this print and shows its message.
        QPointer<QWidget> screen(context);
        startGuarded(printBankQrSlipFor(slip(), screen, [screen](const QString& message) {
            PosSnackBar::show(screen, message);
        }));
    }
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        return makeStaticQrDialog(route, payload, amountText, accountLine, reference, slip);
    };
    co_return co_await showV1Dialog<bool>(context, build, false);
}

}  // namespace

// Chooses between the two dialogs. After each await the screen may be gone, so `screen` is tested
// before `context` is used again.
QCoro::Task<std::optional<bool>> showBankQrDialogWith(QWidget* context, BankQrServices services,
                                                      SaleDocument& document, Decimal amount, bool printOnOpen) {
    QPointer<QWidget> screen(context);
    // An intent id on the document means the money has arrived. Answering true here, before any
    // gateway call, keeps a reopened step from creating a second intent for the same sale.
    if (document.paidQrIntentId) {
        PosSnackBar::show(context, pickText(QStringLiteral("Đơn này đã nhận tiền qua QR động"),
                                            QStringLiteral("This sale was already paid via dynamic QR"),
                                            QStringLiteral("Cette vente a déjà été payée par QR dynamique")));
        co_return true;
    }
    const std::optional<PaymentQrActiveSettings> settings = co_await bankQrSettings(services);
    if (!screen) co_return std::nullopt;
    // Both are needed: settings without a gateway lead to the static QR with a notice.
    if (settings && services.gateway) {
        std::optional<PaymentQrIntent> intent;
        try {
            intent = co_await createQrIntentWithin(services.gateway, qrIntentAmount(amount), services.locationId,
                                                   bankQrPosToken(document, services.deviceName),
                                                   bankQrReference(document), services.createLimit);
            // An empty result without an exception is logged as a timeout of createLimit. Like an
            // exception, it leaves `intent` empty and leads to the static QR.
            if (!intent) log::error(QStringLiteral("qr"), QStringLiteral("create intent failed"), QStringLiteral("timeout"));
        } catch (...) {
            log::error(QStringLiteral("qr"), QStringLiteral("create intent failed"), exceptionText(std::current_exception()));
        }
        if (intent) {
            if (!screen) {
                // The intent was created while the screen went away. No flow exists that could
                // cancel it, so it is cancelled here instead of staying open for payment.
                cancelOrphanQrIntent(services.gateway, intent->intentId);
                co_return false;
            }
            co_return co_await showDynamicQr(context, services, document, amount, *intent, settings, printOnOpen);
        }
        if (!screen) co_return std::nullopt;
    }
    std::optional<QString> notice;
    // Settings at this point mean a dynamic QR was expected but not obtained, so the cashier is
    // told. A store without QR payment gets the static QR with no notice.
    if (settings)
        notice = pickText(QStringLiteral("Không tạo được QR động, dùng QR tĩnh"),
                          QStringLiteral("Dynamic QR unavailable, using static QR"),
                          QStringLiteral("QR dynamique indisponible, QR statique utilisé"));
    co_return co_await showStaticQr(context, services, document, amount, notice, printOnOpen);
}

QCoro::Task<std::optional<bool>> showBankQrDialog(QWidget* context, ProviderContainer& container,
                                                  SaleDocument& document, Decimal amount, bool printOnOpen) {
    // The container is read just here, before the first await; from then on the step works with
    // its own services value.
    BankQrServices services = BankQrServices::fromContainer(container);
    co_return co_await showBankQrDialogWith(context, std::move(services), document, std::move(amount), printOnOpen);
}

}  // namespace vyk
