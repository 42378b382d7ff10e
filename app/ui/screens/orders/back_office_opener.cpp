/*
 * Opens the back office by handing openBackOffice two callbacks, one for addresses and one for
 * messages.
 */
#include "ui/screens/orders/back_office_opener.h"

#include <QDesktopServices>
#include <QPointer>
#include <QWidget>

#include "application/orders/orders_wiring.h"
#include "ui/widgets/pos_snack_bar.h"

namespace vyk {

QCoro::Task<void> openBackOfficeFrom(QWidget* screen, ProviderContainer& container) {
    const QPointer<QWidget> target(screen);
    const std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The screen may close while the task is still running, so a late message is dropped.
    const std::function<void(const QString&)> snack = [target](const QString& text) {
        if (target) PosSnackBar::show(target, text);
    };
    const BackOfficeServices services = backOfficeServicesOf(container, opener, snack);
    co_await openBackOffice(services);
}

}  // namespace vyk
