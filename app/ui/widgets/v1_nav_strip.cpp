#include "ui/widgets/v1_nav_strip.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "ui/widgets/horizontal_wheel_scroll.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

namespace {
constexpr int kFirstRepeatMs = 250;
constexpr int kRepeatMs = 60;

/// What Tab reaches of one item, in its order: the item itself or the
/// controls it holds (a chip with its own buttons).
QList<QWidget*> itemControls(QWidget* item) {
    QList<QWidget*> controls;
    if (!item) return controls;
    const auto takesTab = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); };
    if (takesTab(item)) controls << item;
    for (QWidget* w : item->findChildren<QWidget*>()) {
        if (takesTab(w)) controls << w;
    }
    return controls;
}
}  // namespace

NavArrow::NavArrow(bool pointsLeft, QWidget* parent) : QAbstractButton(parent), _pointsLeft(pointsLeft) {
    setFixedSize(40, 33);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(kKitControlFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(pointsLeft ? QStringLiteral("<") : QStringLiteral(">"));
}

void NavArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(_hovered ? 0xFF6E6E6E : 0xFF494949));
    const QRectF box((width() - 15) / 2.0, (height() - 15) / 2.0, 15, 15);
    QPainterPath triangle;
    if (_pointsLeft) {
        triangle.moveTo(box.right(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.center().y());
    } else {
        triangle.moveTo(box.left(), box.top());
        triangle.lineTo(box.left(), box.bottom());
        triangle.lineTo(box.right(), box.center().y());
    }
    triangle.closeSubpath();
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor::fromRgba(0xFFECECEC));
    shade.setColorAt(1, QColor::fromRgba(0xFF7F7F7F));
    painter.fillPath(triangle, shade);
    if (hasFocus()) drawFocusRing(painter, QRectF(rect()), 2);
}

void NavArrow::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavArrow::leaveEvent(QEvent* event) {
    // Leaving only clears the hover: a held repeat runs until release.
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

V1NavStrip::V1NavStrip(const QList<QWidget*>& items, Options options, QWidget* parent)
    : QWidget(parent), _options(options) {
    setFixedHeight(_options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    _left = new NavArrow(true, this);
    _left->setObjectName(QStringLiteral("v1-nav-strip-left"));
    _right = new NavArrow(false, this);
    _right->setObjectName(QStringLiteral("v1-nav-strip-right"));
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    // The scrolling part draws no focus: Tab goes to its items.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _row = new QWidget;
    _row->setObjectName(QStringLiteral("v1NavStripRow"));
    _rowLayout = new QHBoxLayout(_row);
    _rowLayout->setContentsMargins(_options.insets);
    _rowLayout->setSpacing(0);
    _rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    _scroll->setWidget(_row);
    _row->installEventFilter(this);
    HorizontalWheelScroll::install(_scroll);

    strip->addWidget(_left);
    strip->addWidget(_scroll, 1);
    strip->addWidget(_right);
    if (_options.trailing) strip->addWidget(_options.trailing);
    _left->hide();
    _right->hide();

    _repeatTimer = new QTimer(this);
    _repeatTimer->setObjectName(QStringLiteral("v1NavStripRepeat"));
    connect(_repeatTimer, &QTimer::timeout, this, [this] {
        if (_repeatTimer->isSingleShot()) {
            _repeatTimer->setSingleShot(false);
            _repeatTimer->start(kRepeatMs);
        }
        step(_repeatForward);
    });
    connect(_left, &QAbstractButton::pressed, this, [this] { startRepeat(false); });
    connect(_right, &QAbstractButton::pressed, this, [this] { startRepeat(true); });
    connect(_left, &QAbstractButton::released, this, &V1NavStrip::stopRepeat);
    connect(_right, &QAbstractButton::released, this, &V1NavStrip::stopRepeat);
    connect(_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &V1NavStrip::scheduleSync);

    setItems(items);
}

V1NavStrip::~V1NavStrip() {
    _repeatTimer->stop();
}

void V1NavStrip::setItems(const QList<QWidget*>& items) {
    for (const QPointer<QWidget>& old : _items)
        if (old && !items.contains(old.data())) old->deleteLater();
    _items.clear();
    // Kept items are laid out again in their new order.
    while (QLayoutItem* item = _rowLayout->takeAt(0)) delete item;
    // Items made after the strip (or again) join the window's focus chain at
    // its end: they are put between the arrows, in the row's order, so Tab
    // reads the strip where it stands.
    QWidget* previous = _left;
    for (QWidget* item : items) {
        _rowLayout->addWidget(item);
        _items.append(item);
        // An item reached by Tab is scrolled into sight with its ring.
        for (QWidget* control : itemControls(item)) {
            control->installEventFilter(this);
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    if (previous != _left) QWidget::setTabOrder(previous, _right);
    resizeRow();
    scheduleSync();
}

void V1NavStrip::resizeRow() {
    _row->adjustSize();
    _row->setFixedHeight(_options.height);
}

int V1NavStrip::scrollOffset() const {
    return _scroll->horizontalScrollBar()->value();
}

int V1NavStrip::maxScrollOffset() const {
    return _scroll->horizontalScrollBar()->maximum();
}

std::optional<int> V1NavStrip::itemStart(int index) const {
    if (index < 0 || index >= _items.size() || !_items[index]) return std::nullopt;
    const QWidget* item = _items[index];
    if (item->isHidden() || item->parentWidget() != _row) return std::nullopt;
    // The row's own coordinates are the scrolled content's.
    return item->geometry().x();
}

void V1NavStrip::step(bool forward) {
    if (!isVisible()) return;
    QScrollBar* bar = _scroll->horizontalScrollBar();
    const int p = bar->value();
    std::optional<int> target;
    if (forward) {
        for (int i = 0; i < _items.size() && !target; ++i)
            if (auto start = itemStart(i); start && *start > p + 1) target = start;
    } else {
        for (int i = int(_items.size()) - 1; i >= 0 && !target; --i)
            if (auto start = itemStart(i); start && *start < p - 1) target = start;
    }
    const int value = target.value_or(forward ? bar->maximum() : bar->minimum());
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void V1NavStrip::startRepeat(bool forward) {
    step(forward);
    _repeatTimer->stop();
    _repeatForward = forward;
    _repeatTimer->setSingleShot(true);
    _repeatTimer->start(kFirstRepeatMs);
}

void V1NavStrip::stopRepeat() {
    _repeatTimer->stop();
}

void V1NavStrip::scheduleSync() {
    // After the frame is laid out, as the arrows change the viewport's width.
    if (_syncQueued) return;
    _syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        _syncQueued = false;
        syncOverflow();
    });
}

void V1NavStrip::syncOverflow() {
    const int available = width() - (_options.trailing ? _options.trailing->width() : 0);
    // Judged against the strip without arrows, so showing them (which
    // narrows the viewport) cannot flip the answer back.
    const bool value = _row->width() > available;
    if (value == _overflowing) return;
    _overflowing = value;
    _left->setVisible(value);
    _right->setVisible(value);
    if (!value) _repeatTimer->stop();
    update();
}

void V1NavStrip::paintEvent(QPaintEvent*) {
    if (!_options.background) return;
    QPainter(this).fillRect(rect(), *_options.background);
}

void V1NavStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleSync();
}

bool V1NavStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _row && event->type() == QEvent::LayoutRequest) scheduleSync();
    if (event->type() == QEvent::FocusIn && watched != _row) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            _scroll->ensureWidgetVisible(static_cast<QWidget*>(watched), 0, 0);
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> V1NavStrip::tabStops() const {
    QList<QWidget*> stops;
    const auto add = [&](QWidget* w) {
        if (w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) && !w->focusProxy())
            stops << w;
    };
    add(_left);
    for (const QPointer<QWidget>& item : _items) {
        for (QWidget* control : itemControls(item)) add(control);
    }
    add(_right);
    if (_options.trailing) {
        for (QWidget* w : _options.trailing->findChildren<QWidget*>()) add(w);
    }
    return stops;
}

}  // namespace vyk
