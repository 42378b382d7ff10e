#pragma once

#include <QPixmap>
#include <QString>

namespace vyk {

/// Asset paths of the icons the kit draws itself.
inline const QString kKeyboardIconAsset = QStringLiteral("assets/icons/v1/action_keyboard_64x64.png");
inline const QString kCalendarIconAsset = QStringLiteral("assets/icons/v1/calendar.png");
inline const QString kLockIconAsset = QStringLiteral("assets/icons/v1/action_locked.png");
inline const QString kMinimizeIconAsset = QStringLiteral("assets/icons/v1/action_minimize_taskbar.png");
inline const QString kPayByCashIconAsset = QStringLiteral("assets/icons/v1/icon_pay_by_cash.png");
inline const QString kPayByLoanIconAsset = QStringLiteral("assets/icons/v1/icon_pay_by_loan.png");
inline const QString kPayByPrepaidIconAsset = QStringLiteral("assets/icons/v1/icon_pay_by_prepaid.png");
inline const QString kPayByBankIconAsset = QStringLiteral("assets/icons/v1/icon_pay_by_bank.png");
inline const QString kSaveIconAsset = QStringLiteral("assets/icons/v1/action_save.png");

/// The picture of an image asset at `size` logical pixels (device pixel ratio
/// `dpr`): the kit's own drawing for the icons it names, else the resource
/// ":/<path>"; a null pixmap when neither exists.
QPixmap kitIcon(const QString& assetPath, QSize size, qreal dpr = 1.0);

}  // namespace vyk
