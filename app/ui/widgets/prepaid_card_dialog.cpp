#include "ui/widgets/prepaid_card_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/pay/dialogs/payment_choice.h"
#include "application/providers/cart_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "core/error_handling.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/panel_key_forwarder.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

QString prepaidMoney(const Decimal& amount) {
    return fmtMoney(amount) + QStringLiteral(" đ");
}

QLabel* prepaidNote(const char* color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(kitFont(13, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color:%1").arg(QLatin1String(color)));
    return label;
}

// The dialog's body: PrepaidCardState with its rows, keypad and swipe prompt.
class PrepaidCardPanel : public QWidget {
public:
    PrepaidCardPanel(V1DialogRoute& route, PrepaidCardServices services, PrepaidCardState::Options options)
        : _route(&route), _services(std::move(services)), _state(std::move(options)) {
        setObjectName(QStringLiteral("prepaidCardBody"));
        setFixedWidth(390);
        setFocusPolicy(Qt::StrongFocus);
        setProperty("v1Autofocus", true);
        _stack = new QStackedLayout(this);
        // The swipe prompt covers the content until a card is read.
        auto* prompt = new QWidget(this);
        auto* promptColumn = new QVBoxLayout(prompt);
        promptColumn->addStretch(1);
        _promptText = new QLabel(prompt);
        _promptText->setObjectName(QStringLiteral("prepaidPrompt"));
        _promptText->setAlignment(Qt::AlignCenter);
        _promptText->setWordWrap(true);
        _promptText->setFont(kitFont(16, QFont::DemiBold));
        _promptText->setStyleSheet(QStringLiteral("color:#F0F0F0"));
        promptColumn->addWidget(_promptText);
        _swipeError = prepaidNote("#FF6B5A", prompt);
        _swipeError->setObjectName(QStringLiteral("prepaidSwipeError"));
        _swipeError->setAlignment(Qt::AlignCenter);
        promptColumn->addWidget(_swipeError);
        promptColumn->addStretch(1);
        prompt->setMinimumHeight(200);
        _stack->addWidget(prompt);

        auto* content = new QWidget(this);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* amount = new PayAmountRow(
            pickText(QStringLiteral("Số tiền"), QStringLiteral("Amount"), QStringLiteral("Montant")), 20, content);
        amount->setAmountText(prepaidMoney(_state.options().amount));
        column->addWidget(amount);
        if (_state.options().loyaltyEligible) {
            _pointsRow = new PayAmountRow(pickText(QStringLiteral("Sử dụng điểm"), QStringLiteral("Pay by point"),
                                                   QStringLiteral("Utiliser les points")),
                                          15, content);
            column->addWidget(_pointsRow);
            _pointsLine = new KitElidedLabel(QString(), kitFont(12), QColor::fromRgba(0xFF9E9E9E), content);
            column->addWidget(_pointsLine);
            _pointsError = prepaidNote("#F9D134", content);
            _pointsError->setObjectName(QStringLiteral("prepaidPointsError"));
            column->addWidget(_pointsError);
            _retry = new V1Button(pickText(QStringLiteral("Thử lại"), QStringLiteral("Try again"),
                                           QStringLiteral("Réessayer")),
                                  [this] { loadPoints(); }, V1ButtonStyle{.height = 32});
            _retry->setObjectName(QStringLiteral("prepaidRetry"));
            column->addWidget(_retry, 0, Qt::AlignLeft);
            _due = new PayAmountRow(pickText(QStringLiteral("Số tiền phải trả"), QStringLiteral("Amount due"),
                                             QStringLiteral("Montant à payer")),
                                    15, content);
            column->addWidget(_due);
        }
        _balance = new PayAmountRow(pickText(QStringLiteral("Số dư thẻ"), QStringLiteral("Card balance"),
                                             QStringLiteral("Solde de la carte")),
                                    15, content);
        _balance->setObjectName(QStringLiteral("prepaidBalanceRow"));
        column->addWidget(_balance);
        _error = prepaidNote("#FF6B5A", content);
        _error->setObjectName(QStringLiteral("prepaidError"));
        column->addWidget(_error);
        _keypad = new NumberKeypad([this](const QString& key) { edit([&] { _state.key(key); }); },
                                   [this] { edit([&] { _state.key(QStringLiteral("<")); }); },
                                   [this] { edit([&] { _state.clearPoints(); }); }, true, content, false);
        column->addWidget(_keypad);
        column->addStretch(1);  // the rows stay together under the prompt's height
        _stack->addWidget(content);
        refresh();
        if (_state.wantsPoints()) loadPoints();
    }

    PrepaidCardState& state() { return _state; }

    QList<QWidget*> actions() {
        const bool deposit = _state.options().depositMode;
        QList<QWidget*> buttons;
        if (deposit || !_state.options().sellPrintInvoice) {
            auto* plain = new V1Button(
                deposit ? pickText(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer"))
                        : pickText(QStringLiteral("Thanh toán"), QStringLiteral("Pay"), QStringLiteral("Payer")),
                [this] { confirm(false); }, V1ButtonStyle{.gradient = pos_palette::kPayNormalGradient(), .minWidth = 110});
            plain->setObjectName(QStringLiteral("prepaidConfirm"));
            buttons << plain;
        }
        auto* print = new V1Button(
            deposit ? pickText(QStringLiteral("Xác nhận + In"), QStringLiteral("Confirm + Print"),
                               QStringLiteral("Confirmer + Imprimer"))
                    : pickText(QStringLiteral("Thanh toán + In"), QStringLiteral("Pay + Print"),
                               QStringLiteral("Payer + Imprimer")),
            [this] { confirm(true); }, payPrintButtonStyle(130));
        print->setObjectName(QStringLiteral("prepaidConfirmPrint"));
        buttons << print;
        return buttons;
    }

    // Keys reaching the dialog: the reader's swipe until a card is held, then
    // the points keypad and Enter.
    bool takeKey(QKeyEvent* event) {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (event->key() == Qt::Key_Escape) return false;  // the dialog's close
        if (!_state.card()) {
            if (enter) {
                if (!event->isAutoRepeat()) submitSwipe();
            } else {
                _state.swipeCharacter(event->text());
            }
            return true;
        }
        if (enter) {
            // A held Enter never takes money.
            if (!event->isAutoRepeat()) confirm(_state.enterPrints());
            return true;
        }
        if (!_state.showsKeypad()) return false;
        return _keypad->handleKey(event);
    }

private:
    template <class Change>
    void edit(Change change) {
        change();
        refresh();
    }

    void submitSwipe() {
        const auto number = _state.submitSwipe();
        refresh();
        if (number) startGuarded(lookup(*number));
    }

    QCoro::Task<> lookup(QString number) {
        QPointer<PrepaidCardPanel> self(this);
        std::optional<CustomerPrepaidCard> card;
        bool failed = !_services.lookupCard;
        if (_services.lookupCard) {
            try {
                auto work = _services.lookupCard(number);
                card = co_await work;
            } catch (...) {
                failed = true;
                log::warn(QStringLiteral("pay"), QStringLiteral("prepaid card lookup failed"),
                          exceptionText(std::current_exception()));
            }
        }
        if (!self) co_return;
        if (failed)
            _state.lookupFailed();
        else
            _state.lookupDone(card);
        refresh();
    }

    void loadPoints() {
        if (!_state.wantsPoints() || !_services.memberPoints) return;
        _state.pointsLoading();
        refresh();
        startGuarded(readPoints());
    }

    QCoro::Task<> readPoints() {
        QPointer<PrepaidCardPanel> self(this);
        std::optional<MemberPoints> points;
        try {
            auto work = _services.memberPoints(_state.options().customerId, _services.documentId);
            points = co_await work;
        } catch (...) {
            log::warn(QStringLiteral("pay"), QStringLiteral("loyalty points lookup failed"),
                      exceptionText(std::current_exception()));
        }
        if (!self) co_return;
        if (points)
            _state.pointsLoaded(points->points, points->serverKnown);
        else
            _state.pointsFailed();
        refresh();
    }

    void confirm(bool print) {
        if (!_route || _route->isClosed()) return;
        if (const auto result = _state.confirm(print)) {
            _route->close(*result);
            return;
        }
        refresh();
    }

    void refresh() {
        publishState();
        const bool held = _state.card().has_value();
        _stack->setCurrentIndex(held ? 1 : 0);
        _promptText->setText(_state.lookingUp()
                                 ? QStringLiteral("…")
                                 : pickText(QStringLiteral("Vui lòng quẹt thẻ để thanh toán"),
                                            QStringLiteral("Please swipe the card to pay"),
                                            QStringLiteral("Veuillez passer la carte pour payer")));
        const QString swipeError = _state.swipeError().value_or(QString());
        _swipeError->setText(swipeError);
        _swipeError->setVisible(!swipeError.isEmpty());
        if (_pointsRow) {
            const bool pointsError = _state.pointsError().has_value();
            _pointsRow->setVisible(!pointsError);
            _pointsRow->setAmountText(_state.pointsText().isEmpty() ? QStringLiteral("0") : _state.pointsText());
            _pointsLine->setVisible(!pointsError);
            _pointsLine->setText(_state.currentPointsLine());
            _pointsError->setText(_state.pointsError().value_or(QString()));
            _pointsError->setVisible(pointsError);
            _retry->setVisible(pointsError);
            _due->setAmountText(prepaidMoney(_state.dueAfterPoints()));
        }
        _balance->setAmountText(held ? prepaidMoney(_state.card()->balance) : QString());
        const QString error = _state.error().value_or(QString());
        _error->setText(error);
        _error->setVisible(!error.isEmpty());
        _keypad->setVisible(_state.showsKeypad());
    }

    // What the cashier sees, readable from outside as properties of the
    // body ("prepaidCardBody"): amounts as plain decimal text, the card's
    // code empty until a card is held.
    void publishState() {
        const std::optional<CustomerPrepaidCard>& card = _state.card();
        setProperty("amount", _state.options().amount.toString());
        setProperty("due", _state.dueAfterPoints().toString());
        setProperty("prepaidAmount", _state.prepaidAmount().toString());
        setProperty("cardCode", card ? card->cardCode : QString());
        setProperty("cardHolder", card ? card->cardHolderName : QString());
        setProperty("cardBalance", card ? card->balance.toString() : QString());
        setProperty("pointsText", _state.pointsText());
        setProperty("currentPoints", _state.currentPoints() ? QVariant::fromValue(*_state.currentPoints()) : QVariant());
        setProperty("lookingUp", _state.lookingUp());
        setProperty("error", _state.error().value_or(QString()));
    }

    QPointer<V1DialogRoute> _route;
    PrepaidCardServices _services;
    PrepaidCardState _state;
    QStackedLayout* _stack = nullptr;
    QLabel* _promptText = nullptr;
    QLabel* _swipeError = nullptr;
    PayAmountRow* _pointsRow = nullptr;
    KitElidedLabel* _pointsLine = nullptr;
    QLabel* _pointsError = nullptr;
    V1Button* _retry = nullptr;
    PayAmountRow* _due = nullptr;
    PayAmountRow* _balance = nullptr;
    QLabel* _error = nullptr;
    NumberKeypad* _keypad = nullptr;
};

}  // namespace

PrepaidCardServices PrepaidCardServices::fromContainer(ProviderContainer& container) {
    PrepaidCardServices services;
    const auto& session = container.read(sessionProvider).state();
    auto gateway = container.read(masterDataGatewayProvider);
    if (session && gateway) {
        const PosIdentity identity = session->identity();
        services.lookupCard = [gateway, identity](QString number) {
            return gateway->getPrepaidCardByNumber(identity, number);
        };
    }
    if (session && !session->accountId.isEmpty()) {
        if (auto book = container.read(memberPointsBookProvider))
            services.memberPoints = [book](QString customerId, QString documentId) {
                return book->before(customerId, documentId);
            };
    }
    return services;
}

QWidget* makePrepaidCardPanel(V1DialogRoute& route, const PrepaidCardServices& services,
                              PrepaidCardState::Options options) {
    auto* body = new PrepaidCardPanel(route, services, std::move(options));
    V1Dialog* dialog = makeV1AlertDialog(
        route, V1AlertOptions{.title = body->state().title(), .content = body, .actions = body->actions()});
    dialog->setObjectName(QStringLiteral("prepaidCardDialog"));
    // Every key reaching the frame goes to the panel first (the swipe capture
    // takes them all until a card is held; Escape still closes).
    auto* keys = new PanelKeyForwarder<PrepaidCardPanel>(body, dialog);
    dialog->installEventFilter(keys);
    body->installEventFilter(keys);
    return dialog;
}

QCoro::Task<std::optional<PaymentOutcome>> payByPrepaidCard(QWidget* context, PrepaidCardServices services,
                                                            SaleDocument document, bool canSellDebit,
                                                            bool loyaltyEligible, bool sellPrintInvoice) {
    PrepaidCardState::Options options;
    // A transfer already received for the sale is its bank part: the card
    // pays the rest.
    const Decimal received = document.keptTransfer ? document.keptTransfer->amount : Decimal();
    const Decimal rest = document.amount - document.depositApplied - received;
    options.amount = rest > Decimal() ? rest : Decimal();
    options.canSellDebit = canSellDebit;
    options.loyaltyEligible = loyaltyEligible;
    options.customerId = document.customerId;
    options.sellPrintInvoice = sellPrintInvoice;
    services.documentId = document.id;
    const std::optional<PrepaidCardResult> card = co_await showPrepaidCardDialog(context, services, options);
    if (!card) co_return std::nullopt;
    PaymentOutcome outcome;
    outcome.input.prepaid = card->prepaidAmount;
    outcome.input.bank = received;
    outcome.input.points = card->pointsAmount;
    outcome.input.cardId = card->cardId;
    outcome.input.cardCode = card->cardCode;
    outcome.input.cardHolderName = card->cardHolderName;
    outcome.printChoice = card->print ? ReceiptChoice::print : ReceiptChoice::noPrint;
    outcome.memberPoints = card->memberCurrentPoints;
    outcome.prepaidBalance = card->balanceAfter;
    co_return outcome;
}

PrepaidPaymentRoute prepaidPaymentRoute(ProviderContainer& container) {
    ProviderContainer* c = &container;
    return [c](QWidget* context, SaleDocument document) -> QCoro::Task<std::optional<PaymentOutcome>> {
        const PaymentDialogServices payment = PaymentDialogServices::fromContainer(*c);
        const bool debt =
            PaymentChoice::canSellDebit(payment.params, document, payment.walkInCustomerId, payment.hasFnb);
        bool eligible = false;
        if (!document.customerId.isEmpty() && !document.isDefaultCustomer) {
            const auto& program = c->read(loyaltyProgramProvider);
            eligible = program.value && *program.value && (*program.value)->appliesToCategory(document.customerCategoryId);
        }
        PrepaidCardServices services = PrepaidCardServices::fromContainer(*c);
        co_return co_await payByPrepaidCard(context, std::move(services), std::move(document), debt, eligible,
                                            payment.params.sellPrintInvoice);
    };
}

PrepaidDepositRoute prepaidDepositRoute(ProviderContainer& container) {
    ProviderContainer* c = &container;
    return keepClosureAlive([c](QWidget* context, Decimal orderAmount) -> QCoro::Task<std::optional<DepositResult>> {
        PrepaidCardState::Options options;
        options.depositMode = true;
        options.amount = orderAmount;
        PrepaidCardServices services = PrepaidCardServices::fromContainer(*c);
        const std::optional<PrepaidCardResult> card = co_await showPrepaidCardDialog(context, services, options);
        if (!card) co_return std::nullopt;
        DepositResult result;
        result.type = DepositType::prepaid;
        result.amount = card->prepaidAmount;
        result.cardId = card->cardId;
        result.cardCode = card->cardCode;
        result.cardHolderName = card->cardHolderName;
        result.print = card->print;
        co_return result;
    });
}

QCoro::Task<std::optional<PrepaidCardResult>> showPrepaidCardDialog(QWidget* context, PrepaidCardServices services,
                                                                    PrepaidCardState::Options options) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        return makePrepaidCardPanel(route, services, options);
    };
    co_return co_await showV1Dialog<PrepaidCardResult>(context, build);
}

}  // namespace vyk
