#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "application/pay/dialogs/prepaid_card_state.h"
#include "core/member_points_book.h"
#include "ui/widgets/deposit_picker.h"
#include "ui/widgets/payment_dialog.h"

class QWidget;

namespace vyk {

class ProviderContainer;
class V1DialogRoute;

/// What the prepaid card dialog reads of the application.
struct PrepaidCardServices {
    /// The card of a swiped number; none for an unknown number; throws when
    /// the request fails.
    std::function<QCoro::Task<std::optional<CustomerPrepaidCard>>(QString number)> lookupCard{};
    /// The member's points before the document; empty without a session.
    std::function<QCoro::Task<MemberPoints>(QString customerId, QString documentId)> memberPoints{};
    QString documentId{};

    static PrepaidCardServices fromContainer(ProviderContainer& container);
};

/// The prepaid card dialog: the reader's swipe (digits and Enter), the card's
/// balance, points when the member may spend them, and the confirmation.
/// Completes with the result, or nothing when closed.
QCoro::Task<std::optional<PrepaidCardResult>> showPrepaidCardDialog(QWidget* context, PrepaidCardServices services,
                                                                    PrepaidCardState::Options options);

/// The payment dialog's prepaid route: the card pays the document's amount
/// less its deposit; its answer becomes the payment outcome.
QCoro::Task<std::optional<PaymentOutcome>> payByPrepaidCard(QWidget* context, PrepaidCardServices services,
                                                            SaleDocument document, bool canSellDebit,
                                                            bool loyaltyEligible, bool sellPrintInvoice);

/// The routes of the payment dialog and the deposit picker over the application.
PrepaidPaymentRoute prepaidPaymentRoute(ProviderContainer& container);
PrepaidDepositRoute prepaidDepositRoute(ProviderContainer& container);

QWidget* makePrepaidCardPanel(V1DialogRoute& route, const PrepaidCardServices& services,
                              PrepaidCardState::Options options);

}  // namespace vyk
