#pragma once

#include <functional>
#include "ui/widgets/kit_abstract_button.h"

class QVariantAnimation;

namespace vyk {

/// The kit's on/off switch: a checkable button whose tap asks the handler to
/// change the value (the owner then sets it). Without a handler it is dimmed
/// and inert.
class V1Switch : public KitAbstractButton {
    Q_OBJECT
public:
    V1Switch(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return isChecked(); }
    QSize sizeHint() const override { return QSize(72, 28); }
    /// Where the knob stands, 0 (left, off) to 1 (right, on).
    qreal knobPosition() const { return _knob; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    std::function<void(bool)> _onChanged;
    QVariantAnimation* _animation;
    qreal _knob;
};

}  // namespace vyk
