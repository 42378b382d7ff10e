/*
 * Asks how an order's deposit is paid, then collects the amount. The container overload gathers
 * the store parameters and the prepaid route and delegates to the general one, which shows the
 * tiles and branches on the chosen type: no deposit returns at once, prepaid goes to the supplied
 * route, and the remaining types open the amount dialog. In that dialog the keypad, the buttons
 * and forwarded keys change one DepositAmountState, the labels are redrawn from it, and confirming
 * closes the route with a DepositResult that the awaiting coroutine returns. An empty optional
 * means no choice was completed.
 */
#include "ui/widgets/deposit_picker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/panel_key_forwarder.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/payment_method_picker.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/prepaid_card_dialog.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kDepositAmountWidth = 320;

// Deposit types borrow the icons of the matching payment methods; none has no counterpart and
// falls out of the switch to an empty asset name.
QString depositIconAsset(DepositType type) {
    switch (type) {
        case DepositType::cash:
            return paymentMethodIconAsset(PaymentMethod::cash);
        case DepositType::prepaid:
            return paymentMethodIconAsset(PaymentMethod::prepaid);
        case DepositType::bank:
            return paymentMethodIconAsset(PaymentMethod::bank);
        case DepositType::none:
            break;
    }
    return {};
}

// The amount dialog's body: DepositAmountState on a keypad and the keyboard.
class DepositAmountPanel : public QWidget {
public:
    // The labels are created empty and filled by refresh() at the end, which dereferences them
    // unchecked, so they must exist by then.
    DepositAmountPanel(V1DialogRoute& route, DepositType type, const Decimal& orderAmount)
        : _route(&route), _state(type, orderAmount) {
        setObjectName(QStringLiteral("depositAmountBody"));
        setFixedWidth(kDepositAmountWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* total = new PayAmountRow(
            pickText(QStringLiteral("Tổng đơn"), QStringLiteral("Order total"), QStringLiteral("Total de la commande")),
            15, this);
        total->setAmountText(fmtMoney(orderAmount));
        column->addWidget(total);
        _line = new QLabel(this);
        _line->setObjectName(QStringLiteral("depositAmountLine"));
        _line->setFont(kitFont(16, QFont::DemiBold));
        _line->setStyleSheet(QStringLiteral("color:#F0F0F0; border:1px solid #7F7F7F; border-radius:3px; padding:6px"));
        column->addWidget(_line);
        _error = new QLabel(this);
        _error->setObjectName(QStringLiteral("depositError"));
        _error->setWordWrap(true);
        _error->setFont(kitFont(13, QFont::Medium));
        _error->setStyleSheet(QStringLiteral("color:#FF6B5A"));
        column->addWidget(_error);
        _keypad = new NumberKeypad(
            [this](const QString& key) { edit([&] { _state.key(key); }); },
            [this] { edit([&] { _state.key(QStringLiteral("<")); }); }, [this] { edit([&] { _state.clear(); }); },
            true, this, false);
        column->addWidget(_keypad);
        refresh();
    }

    // Builds new, parentless buttons on every call, so call it once and hand the result to the
    // dialog. The callbacks capture this panel, so a button must not be pressed after the panel is
    // gone.
    QList<QWidget*> actions() {
        auto* full = new V1Button(
            pickText(QStringLiteral("Cọc toàn bộ"), QStringLiteral("Full deposit"), QStringLiteral("Acompte total")),
            [this] { edit([&] { _state.fillFull(); }); }, V1ButtonStyle{.minWidth = 90});
        full->setObjectName(QStringLiteral("depositFull"));
        auto* confirm = new V1Button(
            pickText(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer")),
            [this] { finish(false); }, V1ButtonStyle{.gradient = pos_palette::kSaveGradient(), .minWidth = 90});
        confirm->setObjectName(QStringLiteral("depositConfirm"));
        auto* print = new V1Button(
            pickText(QStringLiteral("Xác nhận + In"), QStringLiteral("Confirm + Print"),
                     QStringLiteral("Confirmer + Imprimer")),
            [this] { finish(true); }, payPrintButtonStyle(110));
        print->setObjectName(QStringLiteral("depositConfirmPrint"));
        print->setProperty("v1Autofocus", true);
        return {full, confirm, print};
    }

    // Returns true when the key was consumed. Auto-repeated Enter is swallowed without confirming,
    // so an Enter still held down from an earlier dialog cannot also confirm and print a deposit
    // here.
    bool takeKey(QKeyEvent* event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (!event->isAutoRepeat()) finish(true);
            return true;
        }
        return _keypad->handleKey(event);
    }

private:
    template <class Change>
    void edit(Change change) {
        change();
        refresh();
    }

    // The guard makes a second press, or one arriving after the route was destroyed, do nothing.
    // When confirm() yields no amount the dialog stays open and refresh() shows the state's error;
    // otherwise the route closes with the type, the amount and whether to print.
    void finish(bool print) {
        if (!_route || _route->isClosed()) return;
        const auto amount = _state.confirm();
        if (!amount) {
            refresh();
            return;
        }
        DepositResult result;
        result.type = _state.type();
        result.amount = *amount;
        result.print = print;
        _route->close(result);
    }

    void refresh() {
        _line->setText(pickText(QStringLiteral("Số tiền cọc: "), QStringLiteral("Deposit amount: "),
                                QStringLiteral("Montant de l’acompte : ")) +
                       fmtMoney(_state.amount()));
        const QString error = _state.error().value_or(QString());
        _error->setText(error);
        _error->setVisible(!error.isEmpty());
    }

    QPointer<V1DialogRoute> _route;
    DepositAmountState _state;
    QLabel* _line = nullptr;
    QLabel* _error = nullptr;
    NumberKeypad* _keypad = nullptr;
};

}  // namespace

// The title comes from a temporary DepositAmountState; the panel edits its own.
QWidget* makeDepositAmountPanel(V1DialogRoute& route, DepositType type, const Decimal& orderAmount) {
    auto* body = new DepositAmountPanel(route, type, orderAmount);
    V1Dialog* dialog = makeV1AlertDialog(route, V1AlertOptions{.title = DepositAmountState(type, orderAmount).title(),
                                                               .content = body,
                                                               .actions = body->actions()});
    dialog->setObjectName(QStringLiteral("depositAmountDialog"));
    // Keys the buttons leave alone reach the frame and go to the panel: Enter
    // confirms and prints, digits and Backspace/Delete edit the amount.
    dialog->installEventFilter(new PanelKeyForwarder<DepositAmountPanel>(body, dialog));
    return dialog;
}

QCoro::Task<std::optional<DepositResult>> showDepositPicker(QWidget* context, Decimal orderAmount,
                                                            std::optional<SystemParams> params,
                                                            PrepaidDepositRoute prepaidRoute) {
    // Turns null if the screen is destroyed while the tile dialog is awaited; the raw context must
    // not be used after that wait without checking this pointer.
    QPointer<QWidget> screen(context);
    const QList<DepositType> types = depositTypesOffered(params.value_or(SystemParams::defaults()));
    QList<PayTileChoice> tiles;
    // Tiles are added in the order of types, so the picked index maps straight back to it.
    for (DepositType type : types) tiles << PayTileChoice{depositIconAsset(type), depositTypeLabel(type), false};
    const QString title = depositPickerTitle();
    const std::optional<int> picked = co_await showPayTilePicker(context, title, tiles);
    if (!picked || *picked < 0 || *picked >= types.size()) co_return std::nullopt;
    const DepositType type = types[*picked];
    // No deposit needs no further window, so it returns before the screen check, with printing
    // requested and the amount left as DepositResult initialises it.
    if (type == DepositType::none) {
        DepositResult noDeposit;
        noDeposit.type = DepositType::none;
        noDeposit.print = true;
        co_return noDeposit;
    }
    if (!screen) co_return std::nullopt;
    if (type == DepositType::prepaid) {
        if (!prepaidRoute) co_return std::nullopt;
        co_return co_await prepaidRoute(context, orderAmount);
    }
    // The captured references stay valid because orderAmount and type live in the coroutine frame,
    // which lasts until the awaited dialog completes.
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        return makeDepositAmountPanel(route, type, orderAmount);
    };
    co_return co_await showV1Dialog<DepositResult>(context, build);
}

}  // namespace vyk

namespace vyk {

QCoro::Task<std::optional<DepositResult>> showDepositPicker(QWidget* context, ProviderContainer& container,
                                                            Decimal orderAmount) {
    // Taken once, before any dialog opens; when nothing is loaded, the empty optional makes the
    // other overload use the defaults.
    const std::optional<SystemParams> params = loadedSystemParams(container.read(systemParamsProvider));
    PrepaidDepositRoute prepaid = prepaidDepositRoute(container);
    co_return co_await showDepositPicker(context, std::move(orderAmount), params, std::move(prepaid));
}

}  // namespace vyk
