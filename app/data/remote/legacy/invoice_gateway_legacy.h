#pragma once

#include <functional>
#include <memory>

#include "domain/gateway/invoice_gateway.h"

namespace vyk {

class HttpClient;

namespace legacy {
struct HeldDocument;
}

/// Invoices on the legacy XML service: gzip upload, delete, look up by code,
/// search.
class InvoiceGatewayLegacy : public InvoiceGateway {
public:
    using Clock = std::function<DateTime()>;

    /// `clock` stamps invoices that carry no change time (the local time when empty).
    explicit InvoiceGatewayLegacy(std::shared_ptr<HttpClient> client, Clock clock = {});

    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) override;
    /// Throws "invoice delete rejected: <value>" when the reply's DataValue or
    /// EntityId is negative; any other reply counts as done.
    QCoro::Task<void> deleteInvoice(PosIdentity identity, QString invoiceId) override;
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity identity, QString invoiceCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity identity, DateTime from, DateTime to,
                                                          InvoiceSearchFilter filter) override;

    /// The refusal a delete reply carries, if any.
    static std::optional<QString> _deleteRefusal(const QString& replyText);

private:
    QCoro::Task<std::optional<legacy::HeldDocument>> lookUp(PosIdentity identity, QString invoiceCode);

    std::shared_ptr<HttpClient> _client;
    Clock _clock;
};

}  // namespace vyk
