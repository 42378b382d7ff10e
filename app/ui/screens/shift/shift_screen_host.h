#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "application/shift/work_session_guard.h"

namespace vyk {

class ProviderContainer;

/// The shift guards' host for a sale screen: its dialogs open over the
/// screen, snack bars show at its window, and nothing is shown once it went.
class ShiftScreenHost : public WorkSessionGuardHost {
public:
    ShiftScreenHost(ProviderContainer& container, QWidget* screen, std::function<void(const QString&)> navigate);

    bool isShown() const override;
    void showSnackBar(const QString& text) override;
    QCoro::Task<bool> askToOpenSession() override;
    QCoro::Task<std::optional<Decimal>> askOpeningCash() override;
    QCoro::Task<void> showMessage(QString message, QString title) override;
    QCoro::Task<void> showCloseDialog(WorkSession shift, SessionSummary summary) override;

private:
    ProviderContainer& _container;
    QPointer<QWidget> _screen;
    std::function<void(const QString&)> _navigate;
};

/// The open dialog: the opening cash, or none when cancelled.
QCoro::Task<std::optional<Decimal>> showOpenSessionDialog(QWidget* context);

}  // namespace vyk
