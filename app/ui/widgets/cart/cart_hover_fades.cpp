#include "ui/widgets/cart/cart_hover_fades.h"

#include <QDateTime>

namespace vyk {

CartHoverFades::CartHoverFades(std::function<void()> repaint, QObject* parent)
    : QObject(parent), _repaint(std::move(repaint)) {
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, &CartHoverFades::step);
}

void CartHoverFades::set(const QString& key, bool hovered) {
    if (key.isEmpty()) return;
    auto it = _fades.find(key);
    if (it == _fades.end()) {
        if (!hovered) return;
        it = _fades.insert(key, Fade{});
    }
    if (it->target == hovered) return;
    it->target = hovered;
    if (!_timer.isActive()) {
        _lastStep = QDateTime::currentMSecsSinceEpoch();
        _timer.start();
    }
    if (_repaint) _repaint();
}

void CartHoverFades::clear() {
    for (auto it = _fades.begin(); it != _fades.end(); ++it) set(it.key(), false);
}

qreal CartHoverFades::value(const QString& key) const {
    const auto it = _fades.constFind(key);
    return it == _fades.constEnd() ? 0.0 : it->value;
}

void CartHoverFades::finish() {
    for (auto it = _fades.begin(); it != _fades.end();) {
        if (!it->target) {
            it = _fades.erase(it);
            continue;
        }
        it->value = 1;
        ++it;
    }
    _timer.stop();
    if (_repaint) _repaint();
}

void CartHoverFades::step() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qreal delta = qMax<qreal>(1, static_cast<qreal>(now - _lastStep)) / kFadeMs;
    _lastStep = now;
    bool moving = false;
    for (auto it = _fades.begin(); it != _fades.end();) {
        it->value = it->target ? qMin<qreal>(1, it->value + delta) : qMax<qreal>(0, it->value - delta);
        if (!it->target && it->value <= 0) {
            it = _fades.erase(it);
            continue;
        }
        if (it->value > 0 && it->value < 1) moving = true;
        ++it;
    }
    if (!moving) _timer.stop();
    if (_repaint) _repaint();
}

}  // namespace vyk
