/*
 * Asks whether an order needs delivery and, if so, shows a dialog that prints the order or a
 * delivery slip. The panel's inputs write each edit straight into _state, and the date and time
 * buttons change it through pickers, so the slip button reads finished values without a submit
 * step. Prints run as coroutines that do not depend on the panel and report on the screen behind
 * it. Because the panel and the screen can disappear during any wait, both are held through
 * QPointer and checked again after it.
 */
#include "ui/widgets/delivery_service_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "application/delivery/delivery_print.h"
#include "core/date_formats.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// Of the body's 430, a field row gives 110 to the label and 10 to the gap, which leaves 310 for
// the input. In the date row, the label, two gaps of 8 and the buttons at minimum width take 110 +
// 8 + 140 + 8 + 90 = 356.
constexpr int kDeliveryLabelWidth = 110;
constexpr int kDeliveryBodyWidth = 430;

QLabel* deliveryLabel(const QString& text, QWidget* parent, qreal size = 14, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size, weight));
    label->setStyleSheet(QStringLiteral("color:#F0F0F0"));
    label->setWordWrap(true);
    return label;
}

// A row made by the dialog's field helper: a label 110 wide beside the input.
QHBoxLayout* deliveryFieldRow(const QString& caption, QWidget* input, QWidget* parent) {
    // Made without a parent: the caller has to add the row to the panel's layout, which then owns
    // it.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel* label = deliveryLabel(caption, parent);
    label->setFixedWidth(kDeliveryLabelWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The inset lowers the caption towards the input's first line of text. With the top alignment
    // it stays there beside a taller input such as the two-line address.
    label->setContentsMargins(0, 8, 0, 0);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(input, 1);
    return row;
}

// Shows the print's answer once it is known, over the screen when it is still there.
QCoro::Task<> runDeliveryPrint(QCoro::Task<QString> print, QPointer<QWidget> screen) {
    // The task and the pointer are taken by value, so they live in the coroutine after the click
    // handler has returned and dropped the outer task. The dialog may be closed by the time the
    // text arrives; only the screen matters then.
    const QString text = co_await std::move(print);
    if (screen) PosSnackBar::show(screen, text);
}

}  // namespace

// The state is built from the _order member because the parameter has already been moved from, so
// _order must be declared before _state. The container is kept as a plain pointer and has to
// outlive the panel.
DeliveryServicePanel::DeliveryServicePanel(ProviderContainer& container, SaleDocument order, QPointer<QWidget> screen,
                                           QWidget* parent)
    : QWidget(parent),
      _container(&container),
      _order(std::move(order)),
      _screen(std::move(screen)),
      _state(_order, QDateTime::currentDateTime()) {
    setObjectName(QStringLiteral("deliveryServiceBody"));
    setFixedWidth(kDeliveryBodyWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(deliveryLabel(pickText(QStringLiteral("Thông tin người nhận"),
                                             QStringLiteral("Recipient information"),
                                             QStringLiteral("Info du destinataire")),
                                    this, 15, QFont::DemiBold));

    _recipient = new V1TextInput(V1TextInputOptions{.text = _state.recipient}, this);
    _recipient->setObjectName(QStringLiteral("deliveryRecipient"));
    if (_recipient->editor()) _recipient->editor()->setProperty("v1Autofocus", true);
    connect(_recipient, &V1TextInput::textChanged, this, [this](const QString& text) { _state.recipient = text; });
    column->addLayout(deliveryFieldRow(
        pickText(QStringLiteral("Người nhận"), QStringLiteral("Recipient"), QStringLiteral("Destinataire")), _recipient,
        this));

    _phone = new V1TextInput(V1TextInputOptions{}, this);
    _phone->setObjectName(QStringLiteral("deliveryPhone"));
    // This guides on-screen keyboards and is not a filter: the hint does not stop letters from a
    // hardware keyboard or a paste.
    if (_phone->lineEdit()) _phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(_phone, &V1TextInput::textChanged, this, [this](const QString& text) { _state.phone = text; });
    column->addLayout(deliveryFieldRow(pickText(QStringLiteral("Số điện thoại"), QStringLiteral("Phone number"),
                                                QStringLiteral("Numéro de téléphone")),
                                       _phone, this));

    _address = new V1TextInput(V1TextInputOptions{.maxLines = 2}, this);
    _address->setObjectName(QStringLiteral("deliveryAddress"));
    connect(_address, &V1TextInput::textChanged, this, [this](const QString& text) { _state.address = text; });
    column->addLayout(deliveryFieldRow(
        pickText(QStringLiteral("Địa chỉ"), QStringLiteral("Address"), QStringLiteral("Adresse")), _address, this));

    auto* when = new QHBoxLayout;
    when->setSpacing(8);
    QLabel* whenLabel = deliveryLabel(
        pickText(QStringLiteral("Ngày giao hàng"), QStringLiteral("Delivery date"), QStringLiteral("Date de livraison")),
        this);
    whenLabel->setFixedWidth(kDeliveryLabelWidth);
    when->addWidget(whenLabel);
    // Capturing plain this is enough here, since the layout makes the button a child of the panel
    // and it goes when the panel goes. The text is empty until refreshWhen fills it.
    _dateButton = new V1Button(QString(), [this] { runPickDate(); },
                               V1ButtonStyle{.minWidth = 140, .leadingImage = kitIcon(kCalendarIconAsset, QSize(18, 18))});
    _dateButton->setObjectName(QStringLiteral("deliveryDate"));
    when->addWidget(_dateButton);
    _timeButton = new V1Button(QString(), [this] { runPickTime(); }, V1ButtonStyle{.minWidth = 90});
    _timeButton->setObjectName(QStringLiteral("deliveryTime"));
    when->addWidget(_timeButton);
    when->addStretch(1);
    column->addLayout(when);
    // Has to follow the creation of both buttons, which refreshWhen uses without a check.
    refreshWhen();
}

// Each call makes a new pair of buttons without a parent, so the caller must place them. They sit
// outside the panel and could outlive it, hence the guarded pointer in their handlers.
QList<QWidget*> DeliveryServicePanel::actions() {
    QPointer<DeliveryServicePanel> self(this);
    auto* order = new V1Button(
        pickText(QStringLiteral("In đơn đặt hàng"), QStringLiteral("Print order"), QStringLiteral("Imprimer la commande")),
        [self] {
            if (!self) return;
            // Prints from the order alone; what was typed into the panel goes only onto the slip.
            runDeliveryPrint(printDeliveryOrder(deliveryPrintContext(*self->_container), self->_order), self->_screen);
        });
    order->setObjectName(QStringLiteral("deliveryPrintOrder"));
    auto* slip = new V1Button(pickText(QStringLiteral("In phiếu giao hàng"), QStringLiteral("Print delivery slip"),
                                       QStringLiteral("Imprimer le bon de livraison")),
                              [self] {
                                  if (!self) return;
                                  // Read at the click, so the slip carries the fields as they
                                  // stand at that moment, and a second click after an edit prints
                                  // the new values.
                                  const DeliveryDialogState& s = self->_state;
                                  runDeliveryPrint(printDeliverySlip(deliveryPrintContext(*self->_container),
                                                                     self->_order,
                                                                     DeliveryRecipient{s.recipient, s.phone, s.address,
                                                                                       s.deliveryAt()}),
                                                   self->_screen);
                              });
    slip->setObjectName(QStringLiteral("deliveryPrintSlip"));
    return {order, slip};
}

void DeliveryServicePanel::pickDate(const QDate& date) {
    _state.pickDate(date);
    refreshWhen();
}

void DeliveryServicePanel::pickTime(const QTime& time) {
    _state.pickTime(time);
    refreshWhen();
}

void DeliveryServicePanel::refreshWhen() {
    const QString localeName = appL10n().localeName();
    // The state holds a date while the formatter takes a QDateTime. Noon stays clear of midnight,
    // which some time zones skip on the day their clocks change.
    _dateButton->setText(dayFormat(localeName).format(QDateTime(_state.date(), QTime(12, 0))));
    // Follows the app's language, not the system's: half past two reads 14:30 in French and 2:30
    // PM in US English.
    _timeButton->setText(QLocale(localeName).toString(_state.time(), QLocale::ShortFormat));
    // The new text can need another width, so the layout is told to ask for the size hints again.
    _dateButton->updateGeometry();
    _timeButton->updateGeometry();
}

QCoro::Task<> DeliveryServicePanel::runPickDate() {
    // The panel can be destroyed while the picker is open. After the wait only self may be used,
    // and this no longer. Closing the picker without a choice gives no day and leaves the state as
    // it was.
    QPointer<DeliveryServicePanel> self(this);
    const std::optional<QDate> day = co_await showV1DatePicker(this, _state.date(), _state.firstDay(), _state.lastDay());
    if (!self || !day) co_return;
    self->pickDate(*day);
    // Returns the focus to the button that opened the picker, so keyboard users continue from
    // where they were.
    if (self->_dateButton) self->_dateButton->setFocus();
}

QCoro::Task<> DeliveryServicePanel::runPickTime() {
    QPointer<DeliveryServicePanel> self(this);
    const std::optional<QTime> time = co_await showV1TimePicker(this, _state.time());
    if (!self || !time) co_return;
    self->pickTime(*time);
    if (self->_timeButton) self->_timeButton->setFocus();
}

QCoro::Task<> showDeliveryServiceDialog(QWidget* screen, ProviderContainer& container, SaleDocument order) {
    QPointer<QWidget> anchor(screen);
    // Captures by reference, which holds because this coroutine's frame, with the builder and its
    // arguments, stays alive until the dialog's wait below ends.
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        // The order is copied rather than moved, so the builder would still find it if it were
        // called again.
        auto* body = new DeliveryServicePanel(container, order, anchor);
        V1Dialog* dialog = makeV1AlertDialog(
            route, V1AlertOptions{.title = pickText(QStringLiteral("In dịch vụ chuyển hàng"),
                                                    QStringLiteral("Print delivery service"),
                                                    QStringLiteral("Impression du service de livraison")),
                                  .content = body,
                                  .actions = body->actions()});
        dialog->setObjectName(QStringLiteral("deliveryServiceDialog"));
        return dialog;
    };
    co_await showV1DialogAny(screen, build);
}

QCoro::Task<> maybePrintDeliveryService(QWidget* screen, ProviderContainer& container, SaleDocument order) {
    QPointer<QWidget> anchor(screen);
    // Without a screen there is nothing to ask over, so the call ends without a question.
    if (!anchor) co_return;
    // Named, not a temporary: see scripts/check-await-temporaries.
    const V1ConfirmLabels labels{
        .yesLabel = pickText(QStringLiteral("Mở"), QStringLiteral("Open"), QStringLiteral("Ouvrir")),
        .noLabel = pickText(QStringLiteral("Bỏ qua"), QStringLiteral("Ignore"), QStringLiteral("Ignorer"))};
    const bool open = co_await showV1Confirm(
        anchor,
        pickText(QStringLiteral("Đơn cần giao hàng? Mở phiếu giao / in đơn đặt hàng."),
                 QStringLiteral("Does this order need delivery? Open the delivery slip / print the order."),
                 QStringLiteral("Cette commande doit-elle être livrée ? Ouvrez le bon de livraison / imprimez la "
                                "commande.")),
        pickText(QStringLiteral("In dịch vụ chuyển hàng?"), QStringLiteral("Print the delivery slip?"),
                 QStringLiteral("Imprimer le bon de livraison ?")),
        labels);
    // The screen may have been closed or hidden while the question was open. In either case a
    // "yes" no longer leads to the dialog.
    if (!open || !anchor || !anchor->isVisible()) co_return;
    // The order is moved because this is its last use. The container is only a reference, so it
    // must stay alive through both the question and the dialog.
    co_await showDeliveryServiceDialog(anchor, container, std::move(order));
}

}  // namespace vyk
