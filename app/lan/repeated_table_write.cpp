#include "lan/repeated_table_write.h"

#include <array>

namespace vyk {

namespace {

bool sameAmount(const Decimal& a, const Decimal& b) {
    return (a <=> b) == 0;
}

bool sameLines(const std::vector<SaleLine>& a, const std::vector<SaleLine>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].productId != b[i].productId || !sameAmount(a[i].quantity, b[i].quantity))
            return false;
    }
    return true;
}

}  // namespace

bool isStoredPaymentOf(const SaleDocument& invoice, const SaleDocument& paying) {
    if (invoice.id != paying.id || invoice.version != paying.version + 1) return false;
    // The invoice keeps the order's code it was made from.
    if (invoice.originOrderCode != paying.code && invoice.refTransactionCode != paying.code) return false;
    if (invoice.sessionId != paying.sessionId || invoice.updUser != paying.updUser ||
        invoice.customerId != paying.customerId || invoice.paymentStatus != paying.paymentStatus ||
        invoice.paymentType != paying.paymentType || invoice.cardId != paying.cardId)
        return false;
    if (!sameLines(invoice.details, paying.details)) return false;
    const std::array<Decimal SaleDocument::*, 19> money = {
        &SaleDocument::quantity,         &SaleDocument::totalAmount,      &SaleDocument::taxAmount,
        &SaleDocument::amount,           &SaleDocument::reductionAmount,  &SaleDocument::surchargeAmount,
        &SaleDocument::payAmount,        &SaleDocument::loanAmount,       &SaleDocument::receiveAmount,
        &SaleDocument::changeAmount,     &SaleDocument::cashAmount,       &SaleDocument::paymentByCash,
        &SaleDocument::paymentByBank,    &SaleDocument::paymentByPrepaid, &SaleDocument::paymentByPoint,
        &SaleDocument::paymentByVoucher, &SaleDocument::paymentByZaloPay, &SaleDocument::depositApplied,
        &SaleDocument::preTaxAmount,
    };
    for (const auto field : money)
        if (!sameAmount(invoice.*field, paying.*field)) return false;
    return true;
}

bool isStoredSaveOf(const SaleDocument& stored, const SaleDocument& saving) {
    return stored.id == saving.id && stored.version == saving.version + 1 && stored.tableId == saving.tableId &&
           (!saving.code || stored.code == saving.code) && sameLines(stored.details, saving.details) &&
           sameAmount(stored.amount, saving.amount);
}

SaleDocument asWrittenBefore(SaleDocument sent, const std::optional<SaleDocument>& stored) {
    ++sent.version;
    if (stored) {
        sent.code = stored->code;
        sent.posToken = stored->posToken;
        sent.remoteId = stored->remoteId;
    }
    return sent;
}

}  // namespace vyk
