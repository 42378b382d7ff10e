#pragma once

#include <QMargins>
#include <QPixmap>

#include "ui/widgets/v1_button.h"

namespace vyk {

/// The dark button of bottom bars: an icon and a label with inner margins;
/// the primary one wears the save gradient. Pressing it (click, Enter or
/// Space) runs the action; without one it is disabled.
class ChromeButton : public V1Button {
    Q_OBJECT
public:
    ChromeButton(const QString& label, const QPixmap& icon, Handler action, QMargins padding = {16, 0, 16, 0},
                 bool primary = false, QWidget* parent = nullptr);

    bool primary() const { return _primary; }
    QMargins padding() const { return _padding; }

    QSize sizeHint() const override;

private:
    QMargins _padding;
    bool _primary;
};

}  // namespace vyk
