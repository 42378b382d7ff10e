#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vyk {

class ProviderContainer;

/// The gear menus' back-office entry: opens it in the system browser, with
/// its messages as snack bars on `screen`.
QCoro::Task<void> openBackOfficeFrom(QWidget* screen, ProviderContainer& container);

}  // namespace vyk
