#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vyk {

class ProviderContainer;

/// The LAN set-up dialog ("Synchronous configuration"): waits for the device
/// settings, then opens over `context` if it is still shown. Completes when
/// the dialog closes. A tap outside closes it.
QCoro::Task<void> showSyncConfigDialog(QWidget* context, ProviderContainer& container);

}  // namespace vyk
