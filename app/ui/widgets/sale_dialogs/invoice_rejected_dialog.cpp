#include "ui/widgets/sale_dialogs/invoice_rejected_dialog.h"

#include <QPointer>

#include "core/money_format.h"
#include "core/stock_guard.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {
constexpr int kBodyWidth = 460;
}

QCoro::Task<> showInvoiceRejectedDialog(QWidget* context, QString reason, SaleDocument document) {
    const QString body = invoiceRejectedBody(reason, document, fmtMoney(document.amount));
    co_await showV1DialogAny(
        context,
        [&](V1DialogRoute& route) -> QWidget* {
            auto* text = kitProse(body, 14, kBodyWidth);
            text->setObjectName(QStringLiteral("invoiceRejectedText"));
            auto* close = new V1CloseButton([r = QPointer<V1DialogRoute>(&route)] {
                if (r) r->dismiss();
            });
            V1Dialog* dialog = makeV1AlertDialog(
                route, V1AlertOptions{.title = invoiceRejectedTitle(), .content = text, .actions = {close}});
            dialog->setObjectName(QStringLiteral("invoiceRejectedDialog"));
            // It comes while the cashier scans for the next customer: the
            // scanner's digits and Enter must not close it unread.
            dialog->setProperty("v1OpensWithoutKeys", true);
            return dialog;
        },
        /*barrierDismissible=*/false);
}

}  // namespace vyk
