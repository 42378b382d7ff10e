#include "ui/widgets/fit_when_narrow.h"

#include <QBoxLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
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
    setFocusPolicy(Qt::NoFocus);
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(Qt::NoBrush);
    setScene(scene);
    row->setAttribute(Qt::WA_TranslucentBackground);
    _proxy = scene->addWidget(row);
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

bool FitWhenNarrow::focusNextPrevChild(bool next) {
    // Tab walks the row's widgets first, then leaves the view.
    if (scene() && scene()->focusItem() && QGraphicsView::focusNextPrevChild(next)) return true;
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
