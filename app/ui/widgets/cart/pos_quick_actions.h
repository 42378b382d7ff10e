#pragma once

#include <QWidget>
#include <functional>

namespace vyk {

/// The bottom bars' quick actions: lock, minimise and, where the touch
/// keyboard is supported, the on-screen keyboard, then a gap of 25.
class PosQuickActions : public QWidget {
    Q_OBJECT
public:
    PosQuickActions(std::function<void()> onLock, std::function<void()> onMinimize, QWidget* parent = nullptr);
};

}  // namespace vyk
