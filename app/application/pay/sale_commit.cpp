#include "application/pay/sale_commit.h"

#include "application/payment_qr/paid_qr_intent_journal.h"
#include "core/sale_uploads.h"
#include "domain/repository/order_repository.h"
#include "domain/sale/sale_document.h"

namespace vyk {

void commitSaleDocument(SaleUploads& uploads, OrderRepository& orders, PaidQrIntentJournal* journal,
                        SaleDocument& document, SaleCommitKind kind) {
    const auto write = [&] {
        orders.save(document);
        // After a crash the next start knows this intent has its invoice and
        // only the claim is left.
        if (journal && document.paidQrIntentId) journal->markCommitted(*document.paidQrIntentId, document.id);
    };
    if (kind == SaleCommitKind::order) {
        uploads.enqueueOrder(document, write);
    } else {
        uploads.enqueueInvoice(document, write);
    }
}

}  // namespace vyk
