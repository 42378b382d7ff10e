#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vyk {

class ProviderContainer;

/// The version dialog: the running build and a manual update check, which
/// gives way to the update dialog when it finds a release to offer.
QCoro::Task<> showAppVersionDialog(QWidget* context, ProviderContainer& container);

/// The support dialog: hotline, log folder, log bundle and, with a bearer
/// token of the current web API, the support chat.
QCoro::Task<> showSupportDialog(QWidget* context, ProviderContainer& container);

/// Explains a refused sign-in; "Sign in again" signs out (asking first while
/// the cart holds unpaid lines).
QCoro::Task<> showSessionExpiredDialog(QWidget* context, ProviderContainer& container);

/// "Sign in again" from the banner or the dialog: asks first (danger) while
/// the cart holds unpaid lines, then signs out to "/login".
QCoro::Task<> confirmAndRelogin(QWidget* context, ProviderContainer& container);

}  // namespace vyk
