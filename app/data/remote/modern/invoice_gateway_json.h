#pragma once

#include <memory>

#include "domain/gateway/invoice_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Invoices on the intermediate JSON service: uncompressed JSON saves on the
/// legacy resource paths.
class InvoiceGatewayJson : public InvoiceGateway {
public:
    explicit InvoiceGatewayJson(std::shared_ptr<HttpClient> client);

    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) override;
    /// Throws "invoice delete rejected: <value>" when the reply says "success"
    /// false (but for an invoice the server does not have) or a negative
    /// "entityId"; any other reply counts as done.
    QCoro::Task<void> deleteInvoice(PosIdentity identity, QString invoiceId) override;
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity identity, QString invoiceCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity identity, DateTime from, DateTime to,
                                                          InvoiceSearchFilter filter) override;

    /// The refusal a delete reply carries, if any.
    static std::optional<QString> _deleteRefusal(const Json& reply);

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
