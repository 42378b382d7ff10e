#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vyk {

class UnlockDialogState;

/// The unlock dialog: the user's name, the password and "Unlock". It cannot
/// be closed by Escape, the barrier or a close button: it completes only when
/// `state` unlocked.
QCoro::Task<void> showUnlockDialogWith(QWidget* context, std::shared_ptr<UnlockDialogState> state, QString userName);

/// The manager's password before a protected change: true only when `verify`
/// accepted a typed password; false when closed otherwise (close button,
/// Escape, a tap outside).
QCoro::Task<bool> showUnlockToEditDialog(QWidget* context, std::function<bool(const QString&)> verify);

}  // namespace vyk
