#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vyk {

class ProviderContainer;

/// The update dialog over `context`'s window, following the update state; it
/// cannot be dismissed while nobody is signed in and the release is required.
/// Completes when it closes.
QCoro::Task<> showAppUpdateDialog(QWidget* context, ProviderContainer& container);

}  // namespace vyk
