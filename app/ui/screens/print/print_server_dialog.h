#pragma once

#include <QCoro/QCoroTask>
#include <functional>

class QWidget;

namespace vyk {

class ProviderContainer;

/// Tells whether this device's receipt printer can be shared (a network
/// printer others reach at the same address), following the device settings
/// while open. "Printer Setting" closes it and runs `openPrintSettings`.
QCoro::Task<void> showPrintServerDialog(QWidget* context, ProviderContainer& container,
                                        std::function<void()> openPrintSettings);

}  // namespace vyk
