#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vyk {

class ProviderContainer;

/// The statistics dialog over `context`'s window; completes when it closes.
/// The server is pinged every 5 s while it is open.
QCoro::Task<> showStatisticsDialog(QWidget* context, ProviderContainer& container);

}  // namespace vyk
