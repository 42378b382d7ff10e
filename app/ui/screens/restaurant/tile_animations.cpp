/*
 * Computes the press shrink and the colour blend of grid tiles from elapsed time, so that a paint
 * at any moment gets the right frame. Pointer events seen by the event filter reach pressAt() and
 * release(), and painted() records each tile's state by id; all three note when a change began and
 * start the ticker. The 16 ms ticker asks for repaints until moving() is false. For a tile that
 * changes state, painted() must run before blended(), which gives the plain new colour while the
 * recorded state differs.
 */
#include "ui/screens/restaurant/tile_animations.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QTouchEvent>
#include <algorithm>

#include "ui/widgets/delegate_tile_grid.h"

namespace vyk {

namespace {

const char* const kTileAnimationsProperty = "vykTileAnimations";

// Runs from 0 to 1 and stays at 1 afterwards: a change begun at 1000 and read at 1050 with a
// duration of 200 gives 0.25. A negative start means no change is under way, so it counts as
// finished.
qreal tileAnimationProgress(qint64 since, qint64 now, int durationMs) {
    if (since < 0) return 1.0;
    return std::clamp(qreal(now - since) / durationMs, 0.0, 1.0);
}

}  // namespace

QRgb mixTileColour(QRgb from, QRgb to, qreal t) {
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return qRgba(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)), channel(qBlue(from), qBlue(to)),
                 channel(qAlpha(from), qAlpha(to)));
}

TileAnimations* TileAnimations::attach(DelegateTileGrid* view, bool pressable) {
    return new TileAnimations(view, pressable);
}

TileAnimations* TileAnimations::of(const QWidget* view) {
    return view ? view->property(kTileAnimationsProperty).value<TileAnimations*>() : nullptr;
}

TileAnimations::TileAnimations(DelegateTileGrid* view, bool pressable) : QObject(view), _view(view) {
    _view->setProperty(kTileAnimationsProperty, QVariant::fromValue(this));
    _ticker = new QTimer(this);
    _ticker->setInterval(16);
    connect(_ticker, &QTimer::timeout, this, [this] {
        if (_view) repaintMoving();
        // A paint may start another change; stop once all have settled.
        if (!moving()) _ticker->stop();
    });
    // The viewport, not the view itself, receives a scroll area's mouse and touch events.
    if (pressable) _view->viewport()->installEventFilter(this);
}

qint64 TileAnimations::defaultClock() {
    static QElapsedTimer clock;
    // The clock starts at its first reading, so 0 is a real time; that is why unset times are -1
    // and the checks use >= 0.
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

bool TileAnimations::moving() const {
    const qint64 t = now();
    if (_pressChanged >= 0 && t - _pressChanged < kPressMs) return true;
    for (const Look& look : std::as_const(_looks)) {
        if (look.since >= 0 && t - look.since < kBlendMs) return true;
    }
    return false;
}

void TileAnimations::keepPainting() const {
    if (!_ticker->isActive()) _ticker->start();
}

void TileAnimations::repaintMoving() const {
    // A tile that settled since the last tick still takes its final frame.
    const qint64 t = now();
    // Two ticks of 16 ms make 32, so a blend of 200 ms is repainted until 232 ms after it began.
    const qint64 recent = _ticker->interval() * 2;
    QRegion region;
    if (_pressed.isValid() && _pressChanged >= 0 && t - _pressChanged < kPressMs + recent)
        region += _view->visualRect(_pressed);
    for (const Look& look : std::as_const(_looks)) {
        if (look.since < 0 || t - look.since >= kBlendMs + recent) continue;
        // Without a known place the region cannot be narrowed, so the whole viewport is repainted
        // and the other tiles need no look.
        if (look.where.isNull()) {
            _view->viewport()->update();
            return;
        }
        region += look.where;
    }
    if (!region.isEmpty()) _view->viewport()->update(region);
}

qreal TileAnimations::pressScale(const QModelIndex& index) const {
    if (!_pressed.isValid() || index != QModelIndex(_pressed)) return 1.0;
    const qreal target = _down ? kPressedScale : 1.0;
    const qreal t = tileAnimationProgress(_pressChanged, now(), kPressMs);
    return _scaleAtChange + (target - _scaleAtChange) * t;
}

void TileAnimations::pressAt(const QModelIndex& index) {
    // Must be read before _pressed is replaced. Pressing a tile that is still growing back goes on
    // from its present scale; another tile starts at 1.0.
    const qreal current = index.isValid() ? pressScale(index) : 1.0;
    _pressed = index;
    _down = index.isValid();
    _scaleAtChange = index.isValid() && current < 1.0 ? current : 1.0;
    _pressChanged = now();
    keepPainting();
}

void TileAnimations::release() {
    // A release is often followed by a Leave; the second one must not restart the growth.
    if (!_pressed.isValid() || !_down) return;
    // Released 40 ms into the press, the tile is at 1 + (0.96 - 1) × 0.5 = 0.98 and grows from
    // there to 1.0 over a full 80 ms.
    _scaleAtChange = pressScale(_pressed);
    _down = false;
    _pressChanged = now();
    keepPainting();
}

void TileAnimations::painted(const QString& id, int state, const QRect& where) const {
    auto found = _looks.find(id);
    if (found == _looks.end()) {
        _looks.insert(id, Look{state, state, -1, where});  // first seen: no blend
        return;
    }
    Look& look = found.value();
    look.where = where;
    if (look.state == state) return;
    // A change during a running blend keeps the earlier start: going from 1 to 2 and, 100 ms
    // later, to 3 blends from 1 to 3 over a fresh 200 ms.
    look.from = look.since >= 0 && now() - look.since < kBlendMs ? look.from : look.state;
    look.state = state;
    look.since = now();
    keepPainting();
}

QRgb TileAnimations::blended(const QString& id, int state, const std::function<QRgb(int)>& colourOf) const {
    const auto found = _looks.constFind(id);
    const QRgb to = colourOf(state);
    if (found == _looks.constEnd() || found->state != state) return to;
    const qreal t = tileAnimationProgress(found->since, now(), kBlendMs);
    return t >= 1.0 ? to : mixTileColour(colourOf(found->from), to, t);
}

bool TileAnimations::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) pressAt(_view->modelIndexAt(mouse->position().toPoint()));
            break;
        }
        case QEvent::TouchBegin: {
            const auto* touch = static_cast<QTouchEvent*>(event);
            if (!touch->points().isEmpty()) pressAt(_view->modelIndexAt(touch->points().first().position().toPoint()));
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::Leave:
            release();
            break;
        default:
            break;
    }
    // The base filter returns false, so the view still handles each event itself.
    return QObject::eventFilter(watched, event);
}

}  // namespace vyk
