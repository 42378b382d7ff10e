#include "ui/widgets/fit_when_narrow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>

namespace vyk {

FitWhenNarrow::FitWhenNarrow(QWidget* row, QWidget* parent) : QGraphicsView(parent), _row(row) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A stop of the page's Tab chain that hands the keys on to the row's
    // controls; a click never gives it the keys. Nor on its viewport, whose
    // focus goes to the view: Qt's viewport takes clicks otherwise, and a
    // policy set on it is handed on to the view.
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::TabFocus);
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(Qt::NoBrush);
    setScene(scene);
    row->setAttribute(Qt::WA_TranslucentBackground);
    _proxy = scene->addWidget(row);
    // The row's controls can hold the keys only through a proxy that can.
    _proxy->setFocusPolicy(Qt::TabFocus);
    row->installEventFilter(this);
    fit();
}

QSize FitWhenNarrow::sizeHint() const {
    return _row ? _row->sizeHint() : QSize();
}

QSize FitWhenNarrow::minimumSizeHint() const {
    // The row scales instead of asking for width.
    return QSize(0, 0);
}

void FitWhenNarrow::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    fit();
}

bool FitWhenNarrow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _row && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        fit();
    }
    return QGraphicsView::eventFilter(watched, event);
}

QList<QWidget*> FitWhenNarrow::tabStops() const {
    QList<QWidget*> stops;
    if (!_row) return stops;
    // The row's window keeps its focus chain in creation order, which is the
    // order the row lays its controls out in.
    for (QWidget* w = _row->nextInFocusChain(); w && w != _row; w = w->nextInFocusChain()) {
        if (!_row->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(_row) && !w->focusProxy())
            stops.append(w);
        if (stops.size() > 200) break;
    }
    return stops;
}

QWidget* FitWhenNarrow::focusedControl() const {
    if (!_row || !hasFocus()) return nullptr;
    QWidget* control = _row->focusWidget();
    return control && control != _row && control->hasFocus() ? control : nullptr;
}

FitWhenNarrow* FitWhenNarrow::hosting(const QWidget* widget) {
    if (!widget) return nullptr;
    const QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
    if (!proxy || !proxy->scene()) return nullptr;
    for (QGraphicsView* view : proxy->scene()->views()) {
        if (auto* fit = qobject_cast<FitWhenNarrow*>(view)) return fit;
    }
    return nullptr;
}

QWidget* FitWhenNarrow::keyHolder() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* view = qobject_cast<FitWhenNarrow*>(focus)) {
        if (QWidget* control = view->focusedControl()) return control;
    }
    return focus;
}

void FitWhenNarrow::setTabChain(const QList<QWidget*>& chain) {
    QWidget* last = nullptr;
    for (QWidget* w : chain) {
        if (!w) continue;
        if (FitWhenNarrow* view = hosting(w)) w = view;
        if (w == last) continue;
        if (last && last->window() == w->window()) QWidget::setTabOrder(last, w);
        last = w;
    }
}

bool FitWhenNarrow::event(QEvent* event) {
    // Tab and Backtab walk the row here, before the scene would take them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool backtab =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if ((key->key() == Qt::Key_Tab || backtab) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextPrevChild(!backtab);
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void FitWhenNarrow::focusInEvent(QFocusEvent* event) {
    // The scene learns it has the keys; the view itself draws nothing for
    // them: one of the row's controls takes them at once.
    QWidget::focusInEvent(event);
    if (scene()) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(scene(), &in);
    }
    const QList<QWidget*> stops = tabStops();
    const Qt::FocusReason reason = event->reason();
    if (stops.isEmpty()) {
        // Nothing to stop at: Tab goes on past the row.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            QWidget::focusNextPrevChild(reason == Qt::TabFocusReason);
        return;
    }
    QWidget* control = reason == Qt::BacktabFocusReason ? stops.last() : stops.first();
    // Given back the keys (a dialog closed), the control that had them.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && stops.contains(_row->focusWidget()))
        control = _row->focusWidget();
    focusControl(control, reason);
}

void FitWhenNarrow::focusControl(QWidget* control, Qt::FocusReason reason) {
    control->setFocus(reason);
    viewport()->update();
}

bool FitWhenNarrow::focusNextPrevChild(bool next) {
    // Tab walks the row's controls, then leaves the view.
    if (hasFocus()) {
        const QList<QWidget*> stops = tabStops();
        const qsizetype at = stops.indexOf(focusedControl());
        const qsizetype to = at < 0 ? (next ? 0 : stops.size() - 1) : at + (next ? 1 : -1);
        if (to >= 0 && to < stops.size()) {
            focusControl(stops[to], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void FitWhenNarrow::fit() {
    if (!_row) return;
    const QSize natural = _row->sizeHint();
    const int available = qMax(1, width());
    const int availableHeight = qMax(1, height());
    const int rowWidth = qMax(available, natural.width());
    const int rowHeight = qMax(natural.height(), 1);
    const qreal scale = qMin<qreal>(1.0, qMin(qreal(available) / rowWidth, qreal(availableHeight) / rowHeight));
    // At full size the row fills the height it is given.
    const int laidHeight = scale >= 1.0 ? qMax(rowHeight, availableHeight) : rowHeight;
    _proxy->setMinimumSize(0, 0);
    _proxy->resize(rowWidth, laidHeight);
    _proxy->setScale(scale);
    const qreal top = (availableHeight - laidHeight * scale) / 2;
    _proxy->setPos(0, qMax<qreal>(0, top));
    _scale = scale;
    setSceneRect(0, 0, available, availableHeight);
}

ShrinkFirst::ShrinkFirst(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize ShrinkFirst::sizeHint() const {
    return QSize(0, layout()->sizeHint().height());
}

QSize ShrinkFirst::minimumSizeHint() const {
    return QSize(0, layout()->minimumSize().height());
}

NarrowToolbarRow::NarrowToolbarRow(const QList<QWidget*>& items, QWidget* gearMenu, QWidget* parent) : QWidget(parent) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    for (QWidget* item : items) rowLayout->addWidget(item);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    _fit = new FitWhenNarrow(row, this);
    layout->addWidget(_fit, 1);
    if (gearMenu) layout->addWidget(gearMenu);
}

PosSafeBody::PosSafeBody(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void PosSafeBody::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

}  // namespace vyk
