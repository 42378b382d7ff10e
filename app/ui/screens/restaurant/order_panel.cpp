/*
 * Shows the open order of the selected restaurant table and passes taps on to the order's edits
 * and the screen state's actions. build() creates the widgets once, mostly blank; refresh() then
 * gathers inputs(), turns them into an OrderPanelView and writes that into the widgets. Changes
 * come in through the state's signal, the provider subscriptions, a timer and size changes, and
 * they all end in refresh(). Since refreshes are frequent, the costly parts (staff picker, totals,
 * row layout, buttons) compare with what was last shown and act only on a difference.
 */
#include "ui/screens/restaurant/order_panel.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "application/cart/cart_lines_model.h"
#include "application/providers/cart_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "core/counter/counter_table_seller.h"
#include "core/error_handling.h"
#include "core/session.h"
#include "domain/counter/counter_permission_set.h"
#include "l10n/app_localizations.h"
#include "ui/screens/restaurant/order_panel_line_delegate.h"
#include "ui/screens/restaurant/order_panel_parts.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/cart/cart_skin_widgets.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/counter_seller_line.h"
#include "ui/widgets/invoice_rules/customer_fields_text.h"
#include "ui/widgets/kit_label.h"
#include "ui/pos_theme.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_metrics.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/restaurant_order_totals.h"
#include "ui/widgets/salesperson_dropdown.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

// A plain child widget paints its palette's Window colour only with autoFillBackground on. The
// colour goes through fromRgba, which keeps alpha, so callers write the leading 0xFF; without it
// the band would be fully transparent.
QWidget* orderPanelBand(QRgb colour, QWidget* parent) {
    auto* band = new QWidget(parent);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(colour));
    band->setPalette(palette);
    return band;
}

// Draws at double density: the pixmap holds 28 x 28 device pixels but counts as 14 x 14 in layout
// and painting, so the icon rectangle stays 14 wide and the lock is sharp on high-density screens.
QPixmap orderPanelLockPixmap() {
    QPixmap pixmap(QSize(14, 14) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    cart_skin::paintLockIcon(painter, QRectF(0, 0, 14, 14), Qt::white);
    return pixmap;
}

// The lock mark before the invoice discount.
class OrderPanelLockMark : public QWidget {
public:
    explicit OrderPanelLockMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(14, 14);
        // Clicks on the mark go to whatever lies beneath it, as if the mark were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        cart_skin::paintLockIcon(painter, QRectF(rect()), QColor::fromRgba(cart_skin::kGrey));
    }
};

// Reads a provider's value, or a default-constructed T while it holds none. For the table sets
// that means an empty set, so a table counts as neither occupied, reserved nor printed until the
// set has arrived.
template <typename T>
T orderPanelValueOr(const AsyncState<T>& state) {
    return state.value ? *state.value : T{};
}

}  // namespace

// The container may be null: the panel then has no subscriptions, no custom-field row and no
// seller line, and draws from the state alone. The state is held by reference and must outlive the
// panel.
RestaurantOrderPanel::RestaurantOrderPanel(RestaurantScreenState& state, RestaurantOrderEdits& edits,
                                           ProviderContainer* container, QWidget* parent)
    : QWidget(parent), _state(state), _edits(edits), _container(container) {
    _compact = PosMetrics::of(parent).compact;
    // Comes before the connections and the first refresh(), because refresh() uses the widgets,
    // the model and the delegate without null checks.
    build();
    connect(&_state, &RestaurantScreenState::changed, this, &RestaurantOrderPanel::refresh);
    if (_container) {
        // These three bear on the whole panel (seller, permissions, operator, session), so they
        // skip the comparison that tableSetsMoved() makes.
        auto again = [this](const auto&) { refresh(); };
        // Tables open and close all evening on other terminals: only the
        // shown table's part in the sets repaints the panel.
        auto setsMoved = [this](const auto&) { tableSetsMoved(); };
        _subscriptions.push_back(_container->listen(occupiedTablesProvider, setsMoved));
        _subscriptions.push_back(_container->listen(reservedTablesProvider, setsMoved));
        _subscriptions.push_back(_container->listen(provisionalPrintedTablesProvider, setsMoved));
        _subscriptions.push_back(_container->listen(tableSellerPickedProvider, again));
        _subscriptions.push_back(_container->listen(counterPermissionsProvider, again));
        _subscriptions.push_back(_container->listen(counterOperatorProvider, again));
        _subscriptions.push_back(_container->listen(sessionProvider, again));
    }
    // The elapsed time in the header moves on by itself.
    _minuteTick = new QTimer(this);
    // Two ticks a minute keep a time shown in whole minutes at most about 30 seconds late. The
    // tick also re-runs the checkinDate test in inputs(), which depends on the clock and would
    // otherwise wait for some other change.
    _minuteTick->setInterval(30'000);
    connect(_minuteTick, &QTimer::timeout, this, &RestaurantOrderPanel::refresh);
    _minuteTick->start();
    refresh();
}

// The callbacks capture this, so the subscriptions are cancelled first. The line view is a child
// widget, which Qt would delete only in the QWidget base destructor, after the members and with
// them _model are gone; hence the explicit delete while the model still exists.
RestaurantOrderPanel::~RestaurantOrderPanel() {
    for (auto& subscription : _subscriptions) subscription.cancel();
    // The lines go before their model.
    delete _lines;
    _lines = nullptr;
}

// Builds the column from top to bottom: header, amount, body, actions. Texts, visibility and
// button actions are left to refresh(), so a new widget whose content varies needs a line there
// too.
void RestaurantOrderPanel::build() {
    const PosMetrics& metrics = _compact ? PosMetrics::compactSet() : PosMetrics::v1();
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the ticket on a tap, the guests on the right.
    auto* headerBand = orderPanelBand(0xFF1F1F1F, this);
    headerBand->setFixedHeight(_compact ? 50 : 58);
    auto* headerRow = new QHBoxLayout(headerBand);
    headerRow->setContentsMargins(6, 4, 8, 4);
    headerRow->setSpacing(6);
    _header = new OrderPanelHeaderText(_compact, headerBand);
    // The header stays clickable when there is no order, where refresh() only changes its focus
    // and cursor, so the click itself checks for one.
    connect(_header, &QAbstractButton::clicked, this, [this] {
        if (_state.order()) startGuarded(_edits.editTicket());
    });
    _guests = new OrderPanelIconButton(paintOrderPanelGuestsIcon,
                                       pickText("Số khách", "Num. guest", "Nombre de client"), headerBand);
    _guests->setObjectName(QStringLiteral("order-panel-guests"));
    connect(_guests, &QAbstractButton::clicked, this, [this] { startGuarded(_edits.editGuests()); });
    headerRow->addWidget(_header, 1);
    headerRow->addWidget(_guests);
    column->addWidget(headerBand);

    // Amount band.
    auto* amountBand = orderPanelBand(0xFF000000, this);
    amountBand->setFixedHeight(static_cast<int>(_compact ? 52 : metrics.totalBoxHeight - 6));
    auto* amountRow = new QHBoxLayout(amountBand);
    amountRow->setContentsMargins(12, 0, 12, 0);
    // Large bold figures of one width: the amount keeps its place as it changes.
    QFont amountFont = moneyStyle(_compact ? 32 : 38).font;
    _amount = new KitElidedLabel(QString(), amountFont, QColor::fromRgba(0xFF35D04F), amountBand, Qt::AlignRight);
    _amount->setObjectName(QStringLiteral("order-panel-amount"));
    amountRow->addWidget(_amount);
    column->addWidget(amountBand);

    // Body: the hint without an order, else the order.
    auto* body = new QWidget(this);
    // refresh() picks the page by number: the hint is added first and is page 0, the order body
    // second and is page 1. Swapping the two addWidget calls would show the wrong page.
    _bodyStack = new QStackedLayout(body);
    _hint = new QWidget(body);
    auto* hintColumn = new QVBoxLayout(_hint);
    hintColumn->setContentsMargins(20, 0, 20, 0);
    // The hint wraps: a long language needs two lines at the panel's width.
    _hintText = new QLabel(_hint);
    _hintText->setFont(kitFont(15));
    _hintText->setTextFormat(Qt::PlainText);
    _hintText->setWordWrap(true);
    _hintText->setAlignment(Qt::AlignCenter);
    QPalette hintPalette = _hintText->palette();
    hintPalette.setColor(QPalette::WindowText, QColor::fromRgba(cart_skin::kGrey));
    _hintText->setPalette(hintPalette);
    _hintText->setObjectName(QStringLiteral("order-panel-hint"));
    hintColumn->addStretch(1);
    hintColumn->addWidget(_hintText);
    hintColumn->addStretch(1);
    _bodyStack->addWidget(_hint);

    auto* orderBody = new QWidget(body);
    auto* orderColumn = new QVBoxLayout(orderBody);
    orderColumn->setContentsMargins(0, 0, 0, 0);
    orderColumn->setSpacing(0);

    auto* customerBand = new CartBand(_compact ? 44 : 48, 8, orderBody);
    _chip = new OrderPanelCustomerChip(customerBand);
    // selectTab is an optional callback; while it is unset a tap on the chip does nothing.
    connect(_chip, &QAbstractButton::clicked, this, [this] {
        if (_edits.selectTab) _edits.selectTab(RestaurantOrderEdits::Tab::customers);
    });
    _clearCustomer = new CartRemoveButton([this] { _edits.clearCustomer(); },
                                          pickText("Bỏ chọn khách", "Clear customer", "Retirer le client"), 20,
                                          customerBand);
    _clearCustomer->setObjectName(QStringLiteral("order-panel-clear-customer"));
    // With the application's container the counter's own mark follows the
    // person at the counter, as on the other sale screens; a panel without
    // one draws what its view says.
    if (_container)
        _discountLock = new CounterLockMark(*_container, QStringLiteral("counter.discount"),
                                            QColor::fromRgba(cart_skin::kGrey), customerBand);
    else
        _discountLock = new OrderPanelLockMark(customerBand);
    // The size policy is Fixed because refresh() sets the width from the measured text. The chip,
    // with the only stretch in this row, takes the remaining width.
    _discountLabel = new KitElidedLabel(QString(), kitFont(12.5), QColor::fromRgba(cart_skin::kGrey), customerBand);
    _discountLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _discount = new AdjustValueBox(QString(), [this] { startGuarded(_edits.editOrderDiscount()); }, true,
                                   customerBand);
    _discount->setObjectName(QStringLiteral("order-panel-discount"));
    customerBand->row()->setSpacing(6);
    customerBand->row()->addWidget(_chip, 1);
    customerBand->row()->addWidget(_clearCustomer);
    customerBand->row()->addWidget(_discountLock);
    customerBand->row()->addWidget(_discountLabel);
    customerBand->row()->addWidget(_discount);
    orderColumn->addWidget(customerBand);
    if (_container) {
        // The customer's custom-field values, under the customer; the row
        // folds away while there are none.
        auto* fieldsRow = new QWidget(orderBody);
        auto* fieldsLine = new QHBoxLayout(fieldsRow);
        fieldsLine->setContentsMargins(14, 0, 14, 0);
        CustomerFieldsText::Style fieldsStyle;
        fieldsStyle.valuesFont = kitFont(12);
        _customerFields = new CustomerFieldsText(*_container, fieldsStyle, fieldsRow);
        _customerFields->setObjectName(QStringLiteral("order-panel-customer-fields"));
        fieldsLine->addWidget(_customerFields);
        orderColumn->addWidget(fieldsRow);
    }

    auto* staffBand = new CartBand(static_cast<int>(metrics.salespersonRowHeight), 10, orderBody);
    _staffLabel = new KitElidedLabel(QString(), kitFont(12.5), QColor::fromRgba(cart_skin::kGrey), staffBand);
    _staffLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // pickedByHand is passed on untouched, so the edits can tell a person's choice from one the
    // dropdown made by itself.
    _staff = new SalespersonDropdown({}, [this](const StaffUser& member, bool pickedByHand) {
        _edits.pickStaff(member, pickedByHand);
    }, staffBand);
    _staff->setPlainTextColor(QColor::fromRgba(cart_skin::kInk));
    _staff->setFixedHeight(qMin(28, static_cast<int>(metrics.salespersonRowHeight)));
    if (_container) _staff->followStaff(*_container);
    staffBand->row()->addWidget(_staffLabel);
    staffBand->row()->addWidget(_staff, 1);
    orderColumn->addWidget(staffBand);

    // The lines, a view over the order's lines diffed by id.
    _model = std::make_unique<CartLinesModel>([this]() -> const std::vector<SaleLine>* {
        return _state.order() ? &_state.order()->details : nullptr;
    });
    _delegate = new OrderPanelLineDelegate();
    _lines = new CartLineView(*_model, _delegate, orderBody);
    _lines->setObjectName(QStringLiteral("order-panel-lines"));
    _lines->setPalette(white);
    // Reads _view.hint at paint time, not when it is set. That is why the hint is part of the
    // LinesLook comparison in refresh(): a new hint must trigger a repaint of an empty list.
    _lines->setEmptyPainter([this](QPainter& painter, const QRect& box) {
        painter.setFont(kitFont(15));
        painter.setPen(QColor::fromRgba(cart_skin::kGrey));
        painter.drawText(box, Qt::AlignCenter, _view.hint);
    });
    connect(_lines, &CartLineView::tapped, this, &RestaurantOrderPanel::tapLine);
    orderColumn->addWidget(_lines, 1);

    // Starts with a blank document; refresh() hands over the real one as soon as its id or a
    // figure differs.
    _totals = new RestaurantOrderTotals(
        SaleDocument{}, true,
        RestaurantOrderTotals::Actions{[this] { startGuarded(_edits.editOrderSurcharge()); },
                                       [this] { startGuarded(_edits.editOrderNote()); }},
        orderBody);
    _totals->setObjectName(QStringLiteral("order-panel-totals"));
    orderColumn->addWidget(_totals);
    // The last row of figures keeps clear of the action band.
    orderColumn->addSpacing(4);
    if (_container) {
        _sellerLine = new CounterSellerLine(*_container, QMargins(12, 2, 12, 2), QString(),
                                            QColor::fromRgba(cart_skin::kGrey), orderBody);
        orderColumn->addWidget(_sellerLine);
    }
    _bodyStack->addWidget(orderBody);
    column->addWidget(body, 1);

    // Actions.
    auto* actionBand = orderPanelBand(0xFF1F1F1F, this);
    auto* actionRow = new QHBoxLayout(actionBand);
    actionRow->setContentsMargins(6, 6, 6, 6);
    actionRow->setSpacing(6);
    const qreal height = _compact ? 44 : metrics.actionButtonHeight;
    // Makes an action button without label or action; setButton in refresh() supplies both. The
    // Ignored width policy keeps the label from influencing the layout, so widths follow the flex
    // weights alone. The weights 17, 17, 11, 10 and 10 appear again in refresh() and must be
    // changed in both places.
    auto button = [&](const V1Gradient& face, const char* name, int flex) {
        V1ButtonStyle style;
        style.gradient = face;
        style.height = height;
        style.minWidth = 40;
        style.fontSize = _compact ? 14 : 15;
        style.fontWeight = QFont::Bold;
        auto* made = new V1Button(QString(), nullptr, style, actionBand);
        made->setObjectName(QString::fromLatin1(name));
        made->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        actionRow->addWidget(made, flex);
        return made;
    };
    _serving = button(pos_palette::kPayGradient(), "order-panel-serving", 17);
    _pay = button(pos_palette::kPayGradient(), "order-panel-pay", 17);
    _kitchen = button(pos_palette::kKitchenGradient(), "order-panel-kitchen", 11);
    _print = button(pos_palette::kRestPrintGradient(), "order-panel-print", 10);
    _cancel = button(pos_palette::kRestDeleteGradient(), "order-panel-cancel", 10);
    column->addWidget(actionBand);
}

// An explicit choice wins for good: _compactChosen is set even if the size is already right, and
// from then on resizeEvent() no longer picks the size from the window height.
void RestaurantOrderPanel::setCompact(bool compact) {
    _compactChosen = true;
    if (compact == _compact) return;
    _compact = compact;
    _header->setCompact(compact);
    refresh();
}

// Goes by the height of the whole window, not of the panel. The comparison with _compact limits
// the refresh to the moment the threshold is crossed, not every step of a resize.
void RestaurantOrderPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_compactChosen || !window()) return;
    const bool compact = PosMetrics::forUsableHeight(window()->height()).compact;
    if (compact != _compact) {
        _compact = compact;
        _header->setCompact(compact);
        refresh();
    }
}

// Collects what OrderPanelView::of() needs, so that the view is worked out from plain values. The
// flags start from the shared table sets and are then corrected by the order itself, which may
// know more than the sets do.
OrderPanelView::Inputs RestaurantOrderPanel::inputs() const {
    OrderPanelView::Inputs in;
    in.order = _state.order();
    in.table = _state.table();
    // The state's own clock is used if it has one, so the panel's times agree with the state's;
    // otherwise the system time is used.
    const auto& clock = _state.dependencies().clock;
    in.now = clock ? clock() : DateTime::now();
    in.canPay = _state.canPayHere();
    in.canPrint = _state.canPrintProvisionalHere();
    in.sending = _state.sending();
    in.pendingKitchen = _state.pendingKitchen();
    in.compact = _compact;
    const QString tableId = in.table ? in.table->tableId : QString();
    if (_container) {
        in.occupied = orderPanelValueOr(_container->read(occupiedTablesProvider)).contains(tableId);
        in.reserved = orderPanelValueOr(_container->read(reservedTablesProvider)).contains(tableId);
        in.printed = orderPanelValueOr(_container->read(provisionalPrintedTablesProvider)).contains(tableId);
        // With no permission set to ask, the lacks flags keep their defaults. Each one is the
        // negation of a permission, so true means the person at the counter may not do it.
        if (const auto& counter = _container->read(counterPermissionsProvider)) {
            in.lacksSell = !counter->can(QStringLiteral("counter.sell"));
            in.lacksVoid = !counter->can(QStringLiteral("counter.void_draft"));
            in.lacksDiscount = !counter->can(QStringLiteral("counter.discount"));
            in.lacksEditPrice = !counter->can(QStringLiteral("counter.edit_price"));
        }
    } else {
        in.occupied = in.order.has_value();
    }
    // A table opened here and not stored yet already has its order.
    if (in.order && !in.occupied) in.occupied = true;
    // The order's own print stamp is enough, even if the printed set does not list the table.
    // These corrections only ever switch a flag on, never off.
    if (in.order && in.order->provisionalPrintedAt) in.printed = true;
    // A booking for later is what the reserved set holds.
    if (in.order && in.order->checkinDate && *in.order->checkinDate > in.now) in.reserved = true;
    return in;
}

// Tells the staff picker whom the order names, with the signed-in user as fallback when there is a
// session. The picker is told only when one of the four values differs from the last call, so
// repeated refreshes leave it alone.
void RestaurantOrderPanel::followStaffWanted() {
    const auto& order = _state.order();
    if (!order) return;
    SalespersonChoices::Wanted wanted{order->updUser.value_or(QString()), order->invoiceFullName.value_or(QString()),
                                      QString(), QStringLiteral("—")};
    if (_container) {
        if (const auto& session = _container->read(sessionProvider).state()) {
            wanted.fallbackId = session->userId;
            wanted.fallbackName = session->displayName();
        }
    }
    const bool same = _wanted && _wanted->selectedId == wanted.selectedId &&
                      _wanted->selectedName == wanted.selectedName && _wanted->fallbackId == wanted.fallbackId &&
                      _wanted->fallbackName == wanted.fallbackName;
    if (same) return;
    _wanted = wanted;
    _staff->setWanted(wanted);
}

// The shown table's id with its membership in the three sets. Without a container or a table the
// flags keep their defaults. Unlike inputs(), it leaves out the order's corrections, because it
// serves only to detect movement in the sets.
RestaurantOrderPanel::TableSetsPlace RestaurantOrderPanel::tableSetsPlace() const {
    TableSetsPlace place;
    if (const auto& table = _state.table()) place.tableId = table->tableId;
    if (!_container || place.tableId.isEmpty()) return place;
    auto holds = [&](const AsyncState<std::set<QString>>& set) { return set.value && set.value->contains(place.tableId); };
    place.occupied = holds(_container->read(occupiedTablesProvider));
    place.reserved = holds(_container->read(reservedTablesProvider));
    place.printed = holds(_container->read(provisionalPrintedTablesProvider));
    return place;
}

// Example: table A is shown and table B gets occupied elsewhere. The occupied set changed, but A's
// id and three flags equal _shownPlace, so nothing is redrawn. If A itself enters a set, one flag
// differs and the panel refreshes.
void RestaurantOrderPanel::tableSetsMoved() {
    if (tableSetsPlace() != _shownPlace) refresh();
}

// Brings all widgets in line with the current state and may be called at any time after build().
// _shownPlace is recorded on every run, whatever caused it, so that tableSetsMoved() compares with
// what is really on display.
void RestaurantOrderPanel::refresh() {
    ++_refreshes;
    _shownPlace = tableSetsPlace();
    _view = OrderPanelView::of(inputs());
    const OrderPanelView& v = _view;
    _header->setContent(v.title, v.subtitle, v.status ? std::optional(QColor::fromRgba(v.statusColor)) : std::nullopt,
                        v.statusLabel);
    _header->setFocusPolicy(v.hasOrder ? Qt::StrongFocus : Qt::NoFocus);
    _header->setCursor(v.hasOrder ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _guests->setVisible(v.hasOrder);
    _amount->setText(v.amount);
    _hintText->setText(v.hint);
    _bodyStack->setCurrentIndex(v.hasOrder ? 1 : 0);
    // This branch dereferences _state.order(), so hasOrder may be true only while the state holds
    // an order. Without one these widgets keep their old content, hidden behind the hint page.
    if (v.hasOrder) {
        _chip->setContent(v.customerName, v.customerPoints);
        if (_customerFields) _customerFields->showCustomerOf(*_state.order());
        _clearCustomer->setVisible(v.clearCustomer);
        // Only the plain mark is shown or hidden here. A CounterLockMark follows the permissions
        // by itself, and setting its visibility too would interfere with that.
        if (!qobject_cast<CounterLockMark*>(_discountLock)) _discountLock->setVisible(v.discountLocked);
        _discountLabel->setText(v.discountLabel);
        // Measured with the same 12.5 font the label was built with, plus a few pixels to spare,
        // so the text is not elided. Changing the font in build() means changing it here too.
        _discountLabel->setFixedWidth(QFontMetrics(kitFont(12.5)).horizontalAdvance(v.discountLabel) + 4);
        _discount->setValue(v.discountText, v.discountMuted);
        _staffLabel->setText(v.staffLabel);
        _staffLabel->setFixedWidth(QFontMetrics(kitFont(12.5)).horizontalAdvance(v.staffLabel) + 6);
        followStaffWanted();
        // The totals rebuild their rows: only when a figure they show moved.
        const SaleDocument& order = *_state.order();
        const SaleDocument& shown = _totals->document();
        // A new figure in the totals must be added to this comparison as well, or a change in that
        // figure alone would not reach the screen.
        if (shown.id != order.id || shown.amount != order.amount || shown.totalAmount != order.totalAmount ||
            shown.quantity != order.quantity || shown.taxAmount != order.taxAmount ||
            shown.productReductionAmount != order.productReductionAmount ||
            shown.reductionAmount != order.reductionAmount || shown.reductionPercent != order.reductionPercent ||
            shown.surchargeAmount != order.surchargeAmount || shown.surchargePercent != order.surchargePercent ||
            shown.invoiceNote != order.invoiceNote) {
            _totals->setDocument(order);
        }
        if (_sellerLine && _container) {
            const auto& picked = _container->read(tableSellerPickedProvider).state();
            // The name is optional; an empty text replaces it, so the previous order's seller does
            // not remain.
            const auto seller = counterTableSeller(*_state.order(), _container->read(counterOperatorProvider),
                                                   picked.contains(_state.order()->id));
            _sellerLine->setSellerName(seller.second.value_or(QString()));
        }
    } else {
        // Forgets the last staff choice, so the next order sets the picker anew even if it names
        // the same person.
        _wanted.reset();
    }
    _delegate->setLockMarks(v.lineDiscountLocked, v.linePriceLocked);
    // An item view keeps the row positions it has worked out, so a repaint alone would draw the
    // new rows at the old heights.
    if (_delegate->twoRows() != v.twoRowLines) {
        _delegate->setTwoRows(v.twoRowLines);
        _lines->doItemsLayout();  // rows change height
    }
    _model->refresh();
    // Lines that changed repaint through the model's notices; the whole list
    // only when what every row or the empty list shows moved.
    const LinesLook look{v.lineDiscountLocked, v.linePriceLocked, v.hint};
    if (look != _linesLook) {
        _linesLook = look;
        _lines->viewport()->update();
    }

    // Each shown button's share of the row, by its flex weight.
    const int shownFlex = (v.serving.shown ? 17 : 0) + (v.pay.shown ? 17 : 0) + 11 + (v.print.shown ? 10 : 0) + 10;
    const int shownCount = (v.serving.shown ? 1 : 0) + (v.pay.shown ? 1 : 0) + 2 + (v.print.shown ? 1 : 0);
    const qreal rowWidth = kWidth - 12 - 6.0 * (shownCount - 1);
    const qreal baseSize = _compact ? 14 : 15;
    // A short button whose label would not fit even in the smallest type (a
    // French label beside a lock: "Annuler") takes the room it needs from the
    // widest shown button, Pay or Serving.
    std::map<V1Button*, int> flexOf{{_serving, 17}, {_pay, 17}, {_kitchen, 11}, {_print, 10}, {_cancel, 10}};
    V1Button* widest = v.pay.shown ? _pay : _serving;
    // With neither pay nor serving shown there is nobody to take from: spare is 0 and every weight
    // stays as it was.
    const int spare = v.pay.shown || v.serving.shown ? 7 : 0;  // Pay keeps at least 10
    for (const auto& [button, shown] : {std::pair{_kitchen, &v.kitchen}, std::pair{_print, &v.print},
                                        std::pair{_cancel, &v.cancel}}) {
        if (!shown->shown) continue;
        // The width the label takes in the smallest bold type, with padding and, if locked, room
        // for the lock.
        const qreal need = QFontMetricsF(kitFont(10, QFont::Bold)).horizontalAdvance(shown->label) + 14 +
                           (shown->locked ? 18 : 0);
        // Turns pixels into weight, rounded up. Example: at a row width of 480 and a total weight
        // of 48, one unit is 10 pixels, so a need of 125 gives 13. Kitchen has 11 and takes 2, and
        // pay drops from 17 to 15.
        const int needed = int(std::ceil(need * std::max(1, shownFlex) / rowWidth));
        // 17 minus the widest button's present weight is what earlier buttons already took, so all
        // three share the 7 units in the order kitchen, print, cancel. The inner max keeps the
        // upper bound from falling below 0, which std::clamp does not allow. The total weight
        // never changes, so shownFlex stays valid.
        const int taken = std::clamp(needed - flexOf[button], 0, std::max(0, spare - (17 - flexOf[widest])));
        flexOf[button] += taken;
        flexOf[widest] -= taken;
    }
    // The row is laid out again only when a share moved.
    if (flexOf != _buttonFlex) {
        // _buttonFlex starts out empty, so the first refresh always sets the stretch factors.
        _buttonFlex = flexOf;
        if (auto* row = qobject_cast<QBoxLayout*>(_cancel->parentWidget()->layout())) {
            for (const auto& [button, flex] : flexOf) row->setStretchFactor(button, flex);
        }
    }
    // Applies one button's view: finds a type size that fits, then updates the button only if its
    // view or size changed. It must run after the weights are settled, since the room is computed
    // from them.
    const auto setButton = [&](V1Button* button, const OrderPanelButton& shown, std::function<void()> action) {
        // A long label ("Kitchen(12)", "Imprimer") takes a smaller type rather than an ellipsis.
        const int flex = flexOf[button];
        const qreal room = rowWidth * flex / std::max(1, shownFlex) - 12 - (shown.locked ? 18 : 0);
        // Shrinks in half-point steps from 15 (14 when compact) and stops at 10 even if the label
        // is still too wide; the weights moved above are meant to make 10 enough.
        qreal fontSize = baseSize;
        while (fontSize > 10 &&
               QFontMetricsF(kitFont(fontSize, button->style().fontWeight)).horizontalAdvance(shown.label) > room) {
            fontSize -= 0.5;
        }
        // Most refreshes (a dish added) leave a button as it was: it is not
        // restyled, so neither laid out nor repainted. Its action reads the
        // state when pressed, so the one it holds stays right.
        const ShownButton now{shown, fontSize};
        const auto before = _shownButtons.find(button);
        if (before != _shownButtons.end() && before->second == now) return;
        _shownButtons[button] = now;
        button->setVisible(shown.shown);
        button->setText(shown.label);
        V1ButtonStyle style = button->style();
        style.leadingImage = shown.locked ? orderPanelLockPixmap() : QPixmap();
        style.fontSize = fontSize;
        button->setButtonStyle(style);
        // A disabled button gets no action at all, so a press on it cannot start anything.
        button->setOnPressed(shown.enabled ? std::move(action) : nullptr);
    };
    setButton(_serving, v.serving, [this] { _state.markServing(); });
    setButton(_pay, v.pay, [this] { startGuarded(_state.pay()); });
    setButton(_kitchen, v.kitchen, [this] { startGuarded(_state.sendToKitchen()); });
    // The order is checked at the press, because it may have gone since the button was last set
    // up.
    setButton(_print, v.print, [this] {
        if (_state.order()) startGuarded(_state.printProvisional(*_state.order()));
    });
    setButton(_cancel, v.cancel, [this] { startGuarded(_state.cancelOrder()); });
}

// Maps the touched part of a line to its edit. Lines are named by id, not by row, so a tap still
// reaches the right line if rows have shifted. Having no default case lets the compiler warn when
// a new CartTarget is not handled.
void RestaurantOrderPanel::tapLine(const QString& lineId, CartTarget target) {
    switch (target) {
    case CartTarget::remove:
        startGuarded(_edits.removeLine(lineId));
        break;
    case CartTarget::name:
        startGuarded(_edits.editLine(lineId));
        break;
    case CartTarget::minus:
        startGuarded(_edits.stepLine(lineId, -1));
        break;
    case CartTarget::plus:
        startGuarded(_edits.stepLine(lineId, 1));
        break;
    case CartTarget::quantity:
        startGuarded(_edits.editLineQuantity(lineId));
        break;
    case CartTarget::discount:
        startGuarded(_edits.editLineDiscount(lineId));
        break;
    case CartTarget::price:
        startGuarded(_edits.editLinePrice(lineId));
        break;
    case CartTarget::note:
        startGuarded(_edits.editLineNote(lineId));
        break;
    }
}

void RestaurantOrderPanel::finishFades() {
    if (_lines) _lines->finishFades();
}

}  // namespace vyk
