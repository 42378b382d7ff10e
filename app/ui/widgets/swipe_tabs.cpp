#include "ui/widgets/swipe_tabs.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <cmath>

namespace vyk {

SwipeTabs::SwipeTabs(int count, int index, std::function<void(int)> onChanged, Builder builder, QWidget* parent)
    : QScrollArea(parent),
      _count(qMax(0, count)),
      _index(index),
      _onChanged(std::move(onChanged)),
      _builder(std::move(builder)),
      _pages(std::size_t(qMax(0, count))) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // The row of pages draws no focus: Tab passes it by, to the shown page.
    setFocusPolicy(Qt::NoFocus);
    _strip = new QWidget;
    _strip->setObjectName(QStringLiteral("swipeTabsStrip"));
    setWidget(_strip);

    _animation = new QPropertyAnimation(horizontalScrollBar(), "value", this);
    _animation->setDuration(250);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QPropertyAnimation::finished, this, &SwipeTabs::showPages);

    // Touch and pen only; one whole page at a time; no overscroll.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        showPages();
        if (state == QScroller::Inactive) settle();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        buildAround(shownPage());
        showPages();
    });

    buildAround(clamped(index));
}

int SwipeTabs::clamped(int page) const {
    return _count == 0 ? 0 : std::clamp(page, 0, _count - 1);
}

int SwipeTabs::shownPage() const {
    const int width = viewport()->width();
    if (width <= 0) return clamped(_index);
    return clamped(int(std::lround(double(horizontalScrollBar()->value()) / width)));
}

QWidget* SwipeTabs::page(int index) const {
    return index >= 0 && index < _count ? _pages[std::size_t(index)].data() : nullptr;
}

void SwipeTabs::buildAround(int page) {
    bool built = false;
    for (int i = page - 1; i <= page + 1; ++i) {
        if (i < 0 || i >= _count || _pages[std::size_t(i)]) continue;
        QWidget* widget = _builder ? _builder(i) : new QWidget;
        widget->setParent(_strip);
        _pages[std::size_t(i)] = widget;
        built = true;
    }
    if (built) layoutPages();
}

void SwipeTabs::layoutPages() {
    const QSize size = viewport()->size();
    _strip->resize(size.width() * qMax(1, _count), size.height());
    for (int i = 0; i < _count; ++i) {
        if (QWidget* widget = _pages[std::size_t(i)]) {
            widget->setGeometry(i * size.width(), 0, size.width(), size.height());
        }
    }
    QScroller::scroller(viewport())->setSnapPositionsX(size.width(), 0);
    showPages();
}

bool SwipeTabs::moving() const {
    return _animation->state() == QAbstractAnimation::Running ||
           QScroller::scroller(viewport())->state() != QScroller::Inactive;
}

void SwipeTabs::showPages() {
    // At rest only the shown page is there: the pages beside it hold no Tab
    // stop and no control a screen reader finds. A swipe or a slide shows
    // the pages it passes.
    const bool passing = moving();
    const int shown = shownPage();
    for (int i = 0; i < _count; ++i) {
        if (QWidget* widget = _pages[std::size_t(i)]) widget->setVisible(passing || i == shown);
    }
}

void SwipeTabs::resizeEvent(QResizeEvent* event) {
    const bool settled = _laidOut && _animation->state() != QAbstractAnimation::Running;
    const int page = settled ? shownPage() : clamped(_index);
    _laidOut = viewport()->width() > 0;
    QScrollArea::resizeEvent(event);
    layoutPages();
    horizontalScrollBar()->setValue(page * viewport()->width());
}

void SwipeTabs::setIndex(int index) {
    const int previous = _index;
    _index = index;
    if (index < 0) return;
    const int target = clamped(index);
    const int end = target * viewport()->width();
    // A slide still under way may be heading for another page (a second tab
    // tapped mid-slide): it is turned toward this one, whatever page the
    // passing scroll position rounds to.
    const bool sliding = _animation->state() == QAbstractAnimation::Running;
    if (sliding ? _animation->endValue().toInt() == end : (index == previous || target == shownPage())) return;
    buildAround(target);
    _animation->stop();
    _animation->setStartValue(horizontalScrollBar()->value());
    _animation->setEndValue(end);
    _animation->start();
    showPages();
}

void SwipeTabs::settle() {
    const int page = shownPage();
    if (page != _index && _onChanged) _onChanged(page);
}

}  // namespace vyk
