#pragma once

#include <memory>

#include "domain/gateway/invoice_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Invoices on the current JSON API: save (with its re-sends), delete, look
/// up by code, search. Stateless.
class InvoiceGatewayV3 : public InvoiceGateway {
public:
    /// The refusal of a save that kept re-sending itself.
    static inline const QString kResendLoop = QStringLiteral("pos_error_invoice_resend_loop");
    /// Re-creations (POST after a PUT found nothing) and overwrites (PUT
    /// after a POST found an older copy) one save may make.
    static constexpr int kMaxRecreations = 1;
    static constexpr int kMaxOverwrites = 1;

    explicit InvoiceGatewayV3(std::shared_ptr<HttpClient> client);

    /// PUT to the remote id, else POST. A PUT the server cannot place is
    /// re-sent as a POST for the terminal's own codes; a POST that meets an
    /// older server copy is re-sent as a PUT. Past the bounds above the save
    /// ends with a retriable refusal kResendLoop.
    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) override;
    QCoro::Task<void> deleteInvoice(PosIdentity identity, QString invoiceId) override;
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity identity, QString invoiceCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity identity, DateTime from, DateTime to,
                                                          InvoiceSearchFilter filter) override;

    /// The user's text for kResendLoop in the current language.
    static QString resendLoopText();
    /// A code of the terminal's own form: "BL.<date>.<posToken>.<n>".
    static bool _hasTerminalCode(const SaleDocument& document);
    /// The server's copy differs in amount, quantity or status.
    static bool _serverKeptOlderCopy(const Json& invoice, const SaleDocument& document);

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
