#pragma once

#include <QObject>

class QAbstractScrollArea;

namespace vyk {

/// Turns vertical mouse-wheel movement over a horizontally scrolling area
/// into sideways scrolling: a wheel event with no horizontal part jumps the
/// horizontal position by the vertical movement, clamped to the range.
/// Other events are left alone.
class HorizontalWheelScroll : public QObject {
    Q_OBJECT
public:
    /// Installs the behaviour on `area`'s viewport; owned by the area.
    static HorizontalWheelScroll* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HorizontalWheelScroll(QAbstractScrollArea* area);
    QAbstractScrollArea* _area;
};

}  // namespace vyk
