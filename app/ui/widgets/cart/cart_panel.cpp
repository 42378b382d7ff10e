#include "ui/widgets/cart/cart_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "application/cart/cart_lines_model.h"
#include "application/container/provider_container.h"
#include "application/invoice_rules/custom_field_texts.h"
#include "application/providers/invoice_rule_providers.h"
#include "core/current_sale.h"
#include "core/error_handling.h"
#include "domain/sale/sale_document.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_panel_line_delegate.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/cart/cart_skin_widgets.h"
#include "ui/widgets/cart/cart_totals_block.h"
#include "ui/widgets/cart/invoice_note_dialog.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/held_sales_sheet.h"
#include "ui/widgets/invoice_rules/customer_fields_text.h"
#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_metrics.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/restaurant_order_totals.h"
#include "ui/widgets/salesperson_dropdown.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

// A tap area holding other widgets (the customer block, the note row).
class PanelTapArea : public KitAbstractButton {
public:
    PanelTapArea(std::function<void(QPainter&, const QRect&, bool focused)> paint, QWidget* parent)
        : KitAbstractButton(parent), _paint(std::move(paint)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_paint) _paint(painter, rect(), hasFocus());
    }

private:
    std::function<void(QPainter&, const QRect&, bool)> _paint;
};

// A small painted box: the avatar, the lock mark.
class PanelPainted : public QWidget {
public:
    PanelPainted(QSize size, std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
        : QWidget(parent), _paint(std::move(paint)) {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        _paint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> _paint;
};

KitElidedLabel* panelLabel(const QString& text, QFont font, QColor color, QWidget* parent,
                           Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new KitElidedLabel(text, std::move(font), std::move(color), parent, alignment);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

V1Gradient panelFace(CartButtonFace face) {
    switch (face) {
    case CartButtonFace::save:
        return pos_palette::kSaveGradient();
    case CartButtonFace::pay:
        return pos_palette::kPayGradient();
    case CartButtonFace::danger:
        return pos_palette::kDeleteGradient();
    case CartButtonFace::dialog:
        break;
    }
    return pos_palette::kDialogBtnGradient();
}

QPixmap panelLockPixmap(const QColor& color) {
    QPixmap pixmap(QSize(16, 16) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    cart_skin::paintLockIcon(painter, QRectF(0, 0, 16, 16), color);
    return pixmap;
}

}  // namespace

CartPanel::CartPanel(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    _compact = PosMetrics::of(parent).compact;
    _state = CartPanelState::fromContainer(container, *this, _compact);
    heldSalesSheet = [&container, this](QWidget* context) { return vyk::showHeldSalesSheet(context, container, *this); };
    _container = &container;
    _followsWindow = true;
    build(_state->sale(), &container);
}

CartPanel::CartPanel(CurrentSale& sale, std::function<std::unique_ptr<CartPanelState>(CartPanelHost&)> bind,
                     bool compact, ProviderContainer* container, QWidget* parent)
    : QWidget(parent), _compact(compact), _container(container) {
    _state = bind(*this);
    _state->setCompact(compact);
    build(sale, container);
}

CartPanel::~CartPanel() {
    // The lines go before their model.
    delete _scroll;
    _scroll = nullptr;
}

void CartPanel::followWindowHeight(bool follow) {
    _followsWindow = follow;
    if (follow) relayout();
}

void CartPanel::relayout() {
    _relayoutQueued = false;
    const bool compact = PosMetrics::forUsableHeight(window()->height()).compact;
    if (compact == _compact) return;
    _compact = compact;
    _state->setCompact(compact);
    // The lines go before their model; everything is built again.
    delete _scroll;
    delete _bar;
    delete layout();
    _scroll = nullptr;
    _bar = nullptr;
    _scrolled = nullptr;
    _surchargeRow = nullptr;
    _surcharge = nullptr;
    _totals = nullptr;
    _compactTotals = nullptr;
    _noteRow = nullptr;
    _customerFields = nullptr;
    _buttons.clear();
    _bundle = {};
    _wanted.reset();
    _fieldsCustomerId.clear();
    _fieldsDefaultCustomer = false;
    _fieldsValues = {};
    _model.reset();
    build(_state->sale(), _container);
    emit rebuilt();
}

void CartPanel::build(CurrentSale& sale, ProviderContainer* container) {
    const PosMetrics& metrics = _compact ? PosMetrics::compactSet() : PosMetrics::v1();
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _scroll = new QScrollArea(this);
    // The frame draws no focus: Tab goes to the controls it holds.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setObjectName(QStringLiteral("cart-panel-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    _scrolled = new QWidget();
    _scrolled->setAutoFillBackground(true);
    _scrolled->setPalette(colours);
    auto* upper = new QVBoxLayout(_scrolled);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);
    _scroll->setWidget(_scrolled);
    column->addWidget(_scroll, 1);
    _scroll->viewport()->installEventFilter(this);

    // Customer band.
    _customerBand = new QWidget(_scrolled);
    _customerBand->setAutoFillBackground(true);
    QPalette dark = _customerBand->palette();
    dark.setColor(QPalette::Window, QColor::fromRgba(0xFF2B2B2B));
    _customerBand->setPalette(dark);
    if (_compact) _customerBand->setFixedHeight(56);
    auto* customerRow = new QHBoxLayout(_customerBand);
    // The compact band is 56 high: its three lines (name, subtitle, the
    // customer's field values) fit only with slimmer margins and type.
    customerRow->setContentsMargins(10, _compact ? 3 : 6, 10, _compact ? 3 : 6);
    customerRow->setSpacing(10);
    const int radius = _compact ? 20 : 22;
    customerRow->addWidget(new PanelPainted(QSize(radius * 2, radius * 2), [](QPainter& p, const QRect& box) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF4A4A4A));
        p.drawEllipse(box);
        cart_skin::paintPersonIcon(p, QRectF(box).adjusted(8, 8, -8, -8), QColor::fromRgba(0xFFDADADA));
    }, _customerBand));
    auto* customerBlock = new PanelTapArea([](QPainter& p, const QRect& box, bool focused) {
        if (focused) cart_skin::paintFocus(p, QRectF(box), 4, QColor::fromRgba(kit_colors::kFocusRing));
    }, _customerBand);
    customerBlock->setObjectName(QStringLiteral("cart-customer"));
    auto* customerText = new QVBoxLayout(customerBlock);
    customerText->setContentsMargins(4, _compact ? 0 : 2, 4, _compact ? 0 : 2);
    customerText->setSpacing(_compact ? 0 : 1);
    const qreal smallText = _compact ? 11 : 12;
    _customerName = panelLabel(QString(), kitFont(_compact ? 14 : 15, QFont::DemiBold), Qt::white, customerBlock);
    _customerSubtitle = panelLabel(QString(), kitFont(smallText), QColor::fromRgba(0xFFB5B5B5), customerBlock);
    customerText->addWidget(_customerName);
    customerText->addWidget(_customerSubtitle);
    if (container) {
        CustomerFieldsText::Style fieldsStyle;
        fieldsStyle.valuesFont = kitFont(smallText);
        _customerFields = new CustomerFieldsText(*container, fieldsStyle, customerBlock);
        _customerFields->setAttribute(Qt::WA_TransparentForMouseEvents);
        customerText->addWidget(_customerFields);
    }
    connect(customerBlock, &QAbstractButton::clicked, this, [this] { startGuarded(_state->pickCustomer()); });
    customerRow->addWidget(customerBlock, 1);
    const AppLocalizations& l10n = appL10n();
    _clearCustomer = new CartRemoveButton([this] { _state->clearCustomer(); },
                                          l10n.pick(QStringLiteral("Bỏ chọn khách"), QStringLiteral("Clear customer"),
                                                    QStringLiteral("Retirer le client")),
                                          20, _customerBand);
    customerRow->addWidget(_clearCustomer);
    upper->addWidget(_customerBand);

    // Amount band.
    auto* amountBand = new QWidget(_scrolled);
    amountBand->setAutoFillBackground(true);
    QPalette black = amountBand->palette();
    black.setColor(QPalette::Window, Qt::black);
    amountBand->setPalette(black);
    amountBand->setFixedHeight(static_cast<int>(metrics.totalBoxHeight));
    auto* amountRow = new QHBoxLayout(amountBand);
    amountRow->setContentsMargins(12, 0, 12, 0);
    _amount = panelLabel(QString(), kitFont(metrics.totalFontSize, QFont::Bold), QColor::fromRgba(0xFF35D04F),
                         amountBand, Qt::AlignRight);
    _amount->setObjectName(QStringLiteral("cart-amount"));
    _amount->setTabularFigures(true);
    amountRow->addWidget(_amount);
    upper->addWidget(amountBand);

    // Code row with the invoice discount.
    auto* codeRow = new CartBand(_compact ? 36 : 40, 12, _scrolled);
    _code = new CartCodeLabel(QString(), codeRow);
    // With the application's container the counter's own mark follows the
    // person at the counter; a panel without one draws what its view says.
    if (container)
        _discountLock = new CounterLockMark(*container, QStringLiteral("counter.discount"),
                                            QColor::fromRgba(cart_skin::kGrey), codeRow);
    else
        _discountLock = new PanelPainted(QSize(14, 14), [](QPainter& p, const QRect& box) {
            cart_skin::paintLockIcon(p, QRectF(box), QColor::fromRgba(cart_skin::kGrey));
        }, codeRow);
    _discountLabel = new CartFieldLabel(QString(), codeRow);
    _discountLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _discount = new AdjustValueBox(QString(), [this] { startGuarded(_state->editDiscount()); }, true, codeRow);
    _discount->setObjectName(QStringLiteral("pos-invoice-discount"));
    codeRow->row()->addWidget(_code);
    codeRow->row()->addStretch(1);
    codeRow->row()->addWidget(_discountLock);
    codeRow->row()->addWidget(_discountLabel);
    codeRow->row()->addWidget(_discount);
    upper->addWidget(codeRow);

    if (!_compact) {
        _surchargeRow = new CartBand(36, 12, _scrolled);
        _surcharge = new AdjustValueBox(QString(), [this] { startGuarded(_state->editSurcharge()); }, true,
                                        _surchargeRow);
        _surchargeRow->row()->addStretch(1);
        _surchargeRow->row()->addWidget(new CartFieldLabel(_state->view().surchargeLabel, _surchargeRow));
        _surchargeRow->row()->addWidget(_surcharge);
        upper->addWidget(_surchargeRow);
    }

    auto* staffRow = new CartBand(static_cast<int>(metrics.salespersonRowHeight), 12, _scrolled);
    _staffLabel = new CartFieldLabel(QString(), staffRow);
    _seller = new SalespersonDropdown({}, [this](const StaffUser& member, bool pickedByHand) {
        _state->setSalesperson(member, pickedByHand);
    }, staffRow);
    _seller->setPlainTextColor(QColor::fromRgba(cart_skin::kInk));
    _seller->setFixedHeight(qMin(28, static_cast<int>(metrics.salespersonRowHeight)));
    if (container) _seller->followStaff(*container);
    staffRow->row()->addWidget(_staffLabel);
    staffRow->row()->addWidget(_seller, 1);
    upper->addWidget(staffRow);

    // The lines, or the empty state.
    auto* lineArea = new QWidget(_scrolled);
    _lineStack = new QStackedLayout(lineArea);
    _model = std::make_unique<CartLinesModel>(sale);
    if (container) {
        // Each line's custom-field summary follows the current rule bundle.
        _model->setFieldSummary([container](const SaleLine& line) {
            return lineCustomFieldSummary(container->read(invoiceRuleBundleProvider).state(), line);
        });
        _bundle = container->listen(invoiceRuleBundleProvider, [this](InvoiceRuleBundleNotifier&) { _model->refresh(); });
    }
    _delegate = new CartPanelLineDelegate();
    _lines = new CartLineView(*_model, _delegate, lineArea);
    _lines->setObjectName(QStringLiteral("cart-lines"));
    _lines->setPalette(colours);
    _empty = new CartEmptyState(QString(), lineArea);
    _lineStack->addWidget(_lines);
    _lineStack->addWidget(_empty);
    connect(_lines, &CartLineView::tapped, this, &CartPanel::tapLine);
    lineArea->setMinimumHeight(64);
    upper->addWidget(lineArea, 1);

    QWidget* totals = nullptr;
    if (_compact) {
        _compactTotals = new RestaurantOrderTotals(
            sale.state(), true,
            RestaurantOrderTotals::Actions{[this] { startGuarded(_state->editSurcharge()); },
                                           [this] { startGuarded(_state->editNote()); }},
            _scrolled);
        totals = _compactTotals;
    } else {
        _totals = new CartTotalsBlock(_scrolled);
        totals = _totals;
    }
    totals->setObjectName(QStringLiteral("pos-totals-card"));
    auto* rule = new QWidget(_scrolled);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette ruleColour = rule->palette();
    ruleColour.setColor(QPalette::Window, QColor::fromRgba(cart_skin::kRule));
    rule->setPalette(ruleColour);
    upper->addWidget(rule);
    upper->addWidget(totals);

    if (!_compact) {
        auto* noteRow = new PanelTapArea([this](QPainter& p, const QRect& box, bool focused) {
            p.fillRect(box, QColor::fromRgba(0xFFF7F7F8));
            p.fillRect(QRect(0, 0, box.width(), 1), QColor::fromRgba(cart_skin::kRule));
            const QString note = _state->view().note;
            cart_skin::paintNoteIcon(p, QRectF(12, (box.height() - 16) / 2.0, 16, 16),
                                     QColor::fromRgba(note.isEmpty() ? cart_skin::kPale : cart_skin::kAmber), !note.isEmpty());
            p.setFont(kitFont(13));
            p.setPen(QColor::fromRgba(note.isEmpty() ? cart_skin::kPale : cart_skin::kInk));
            drawElidedText(p, QRectF(36, 0, box.width() - 48, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           note.isEmpty() ? _state->view().noteHint : note);
            if (focused) cart_skin::paintFocus(p, QRectF(box), 4);
        }, _scrolled);
        noteRow->setObjectName(QStringLiteral("cart-invoice-note"));
        noteRow->setFixedHeight(36);
        connect(noteRow, &QAbstractButton::clicked, this, [this] { startGuarded(_state->editNote()); });
        _noteRow = noteRow;
        upper->addWidget(noteRow);
    }

    // Action bar: two rows of equally wide buttons.
    auto* bar = new QWidget(this);
    _bar = bar;
    bar->setAutoFillBackground(true);
    QPalette barColour = bar->palette();
    barColour.setColor(QPalette::Window, QColor::fromRgba(0xFF1E1E1E));
    bar->setPalette(barColour);
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(4);
    const CartPanelView& view = _state->view();
    for (const auto* buttons : {&view.firstRow, &view.secondRow}) {
        auto* row = new QHBoxLayout();
        row->setSpacing(4);
        for (const CartPanelButton& b : *buttons) {
            V1ButtonStyle style;
            style.height = metrics.compact ? 36 : 40;
            style.fontSize = metrics.compact ? 18 : 20;
            // Drawn smaller, then on two lines (a long French label)
            // before it is cut; a cut label gives its whole text as tooltip.
            style.minFontSize = 13;
            style.maxLines = 2;
            style.fontWeight = QFont::Bold;
            style.minWidth = 40;
            auto* button = new V1Button(b.label, {}, style, bar);
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            _buttons[b.action] = button;
            row->addWidget(button, 1);
        }
        rows->addLayout(row);
    }
    column->addWidget(bar);

    connect(_state.get(), &CartPanelState::changed, this, &CartPanel::bindView, Qt::UniqueConnection);
    bindView();
    if (isVisible()) {
        _scroll->show();
        _bar->show();
    }
}

V1Button* CartPanel::actionButton(CartPanelAction action) const {
    const auto it = _buttons.find(action);
    return it == _buttons.end() ? nullptr : it->second;
}

void CartPanel::finishFades() {
    _lines->finishFades();
}

void CartPanel::bindView() {
    const CartPanelView& v = _state->view();
    _customerName->setText(v.customerName);
    _customerSubtitle->setText(v.customerSubtitle);
    _customerSubtitle->setColor(v.subtitleAmber ? QColor::fromRgba(0xFFF5B82E) : QColor::fromRgba(0xFFB5B5B5));
    _clearCustomer->setVisible(v.showClearCustomer);
    _amount->setText(v.amount);
    _code->setCode(v.code);
    if (!qobject_cast<CounterLockMark*>(_discountLock)) _discountLock->setVisible(v.discountLocked);
    _discountLabel->setText(v.discountLabel);
    _discount->setValue(v.discountValue, v.discountDimmed);
    // A long discount label (French) takes two lines rather than squeeze the
    // document code below its smallest size.
    constexpr int kCodeRowPadding = 12, kCodeRowGap = 6, kCodeRowGaps = 4;
    int labelRoom = kWidth - 2 * kCodeRowPadding - kCodeRowGaps * kCodeRowGap - _discount->sizeHint().width() -
                    _code->minimumSizeHint().width();
    if (!_discountLock->isHidden()) labelRoom -= _discountLock->sizeHint().width();
    _discountLabel->setWrapWidth(labelRoom);
    if (_surcharge) _surcharge->setValue(v.surchargeValue, v.surchargeDimmed);
    _staffLabel->setText(v.staffLabel);
    const SalespersonChoices::Wanted wanted{v.sellerUserId, v.sellerName, v.sellerFallbackId, v.sellerFallbackName};
    if (!_wanted || _wanted->selectedId != wanted.selectedId || _wanted->selectedName != wanted.selectedName ||
        _wanted->fallbackId != wanted.fallbackId || _wanted->fallbackName != wanted.fallbackName) {
        _wanted = wanted;
        _seller->setWanted(wanted);
    }
    if (_customerFields) {
        // Only the customer's part of the document matters to its fields.
        const SaleDocument& doc = _state->sale().state();
        if (doc.customerId != _fieldsCustomerId || doc.isDefaultCustomer != _fieldsDefaultCustomer ||
            !(doc.customerFields == _fieldsValues)) {
            _fieldsCustomerId = doc.customerId;
            _fieldsDefaultCustomer = doc.isDefaultCustomer;
            _fieldsValues = doc.customerFields;
            SaleDocument customer;
            customer.customerId = doc.customerId;
            customer.isDefaultCustomer = doc.isDefaultCustomer;
            customer.customerFields = doc.customerFields;
            _customerFields->setDocument(customer);
        }
    }
    _empty->setMessage(v.emptyText);
    _lineStack->setCurrentWidget(v.empty ? static_cast<QWidget*>(_empty) : _lines);
    _delegate->setLockMarks(v.lineDiscountLocked, v.linePriceLocked);
    if (_totals) _totals->setDocument(_state->sale().state());
    if (_compactTotals) _compactTotals->setDocument(_state->sale().state());
    if (_noteRow) _noteRow->update();
    for (const auto* buttons : {&v.firstRow, &v.secondRow}) {
        for (const CartPanelButton& b : *buttons) {
            V1Button* button = _buttons[b.action];
            button->setVisible(b.shown);
            button->setText(b.label);
            V1ButtonStyle style = button->style();
            style.gradient = panelFace(b.face);
            style.textColor = b.blackText ? QColor(Qt::black) : QColor(Qt::white);
            style.leadingImage = b.locked ? panelLockPixmap(style.textColor) : QPixmap();
            button->setButtonStyle(style);
            const CartPanelAction action = b.action;
            button->setOnPressed(b.enabled ? V1Button::Handler([this, action] { startGuarded(_state->run(action)); })
                                           : V1Button::Handler());
        }
    }
    fitScroll();
}

void CartPanel::tapLine(const QString& lineId, CartTarget target) {
    switch (target) {
    case CartTarget::remove:
        _state->removeLine(lineId);
        break;
    case CartTarget::name:
        startGuarded(_state->editLine(lineId));
        break;
    case CartTarget::minus:
        _state->stepDown(lineId);
        break;
    case CartTarget::plus:
        startGuarded(_state->stepUp(lineId));
        break;
    case CartTarget::quantity:
        startGuarded(_state->editLineQuantity(lineId));
        break;
    case CartTarget::discount:
        startGuarded(_state->editLineDiscount(lineId));
        break;
    case CartTarget::price:
        startGuarded(_state->editLinePrice(lineId));
        break;
    case CartTarget::note:
        startGuarded(_state->editLineNote(lineId));
        break;
    }
}

bool CartPanel::eventFilter(QObject* watched, QEvent* event) {
    if (_scroll && watched == _scroll->viewport() && event->type() == QEvent::Resize) fitScroll();
    return QWidget::eventFilter(watched, event);
}

void CartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitScroll();
    if (_followsWindow && !_relayoutQueued &&
        PosMetrics::forUsableHeight(window()->height()).compact != _compact) {
        // Not inside the resize: the widgets being resized are replaced.
        _relayoutQueued = true;
        QMetaObject::invokeMethod(this, [this] { relayout(); }, Qt::QueuedConnection);
    }
}

void CartPanel::fitScroll() {
    if (!_scroll || !_scrolled) return;
    // Everything but the lines keeps its height; the lines (at least 64)
    // get the rest, so a short window scrolls rather than squeeze them.
    _scrolled->layout()->activate();
    const int chrome = _scrolled->layout()->minimumSize().height();
    _chromeHeight = chrome;
    const int viewport = _scroll->viewport()->height();
    const int height = qMax(viewport, chrome);
    const int width = _scroll->viewport()->width();
    if (_scrolled->size() != QSize(width, height)) _scrolled->setFixedSize(width, height);
}

bool CartPanel::isShown() const {
    return isVisible();
}

void CartPanel::showSnackBar(const QString& text) {
    PosSnackBar::show(this, text);
}

QObject* CartPanel::dialogAnchor() {
    return this;
}

QCoro::Task<std::optional<QString>> CartPanel::editInvoiceNote(QString current) {
    co_return co_await showInvoiceNoteDialog(this, current);
}

QCoro::Task<void> CartPanel::showHeldSalesSheet() {
    if (heldSalesSheet) co_await heldSalesSheet(this);
}

}  // namespace vyk
