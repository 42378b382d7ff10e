/*
 * Saves, deletes, finds and searches invoices by joining the legacy paths and query form to the
 * JSON reply readers. Saving and finding by code are handed whole to shared helpers, while delete
 * and search await the reply here and then judge or read it. Ids and codes are trimmed first, and
 * a blank one ends the call before a request is sent.
 */
#include "data/remote/modern/invoice_gateway_json.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_gateways.h"
#include "data/remote/modern/modern_gateways.h"
#include "domain/json.h"

namespace vyk {

InvoiceGatewayJson::InvoiceGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<SaveResult> InvoiceGatewayJson::saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) {
    const QString base = legacy::_base(identity);
    co_return co_await modern::saveDocument(_client, base + QStringLiteral("/invoices/saveInvoiceEntityWithLog"),
                                            base + QStringLiteral("/invoices"), std::move(invoice),
                                            SaveEntityKind::invoice);
}

// Checks "success" first and "entityId" second, so the exception for an unknown invoice does not
// cover a negative id: success false with that message and entityId -1 is still a refusal.
std::optional<QString> InvoiceGatewayJson::_deleteRefusal(const Json& reply) {
    const Json& success = json::member(reply, "success");
    // Just a JSON false counts; a text "false" or a missing key goes on to the entityId test.
    if (success.is_boolean() && !success.get<bool>()) {
        // Without a message the refusal is an empty text, which still counts, because
        // deleteInvoice tests whether a value is present and not what it says.
        const QString message = modern::messageOf(reply).value_or(QString());
        // An invoice the server does not have needs no deleting, so a repeated delete can end as
        // done.
        if (message != u"error_delete_invoice_not_found") return message;
    }
    const auto entityId = modern::entityIdOf(reply);
    if (entityId && *entityId < 0) return json::textOr(json::member(reply, "entityId"));
    return std::nullopt;
}

QCoro::Task<void> InvoiceGatewayJson::deleteInvoice(PosIdentity identity, QString invoiceId) {
    const QString id = invoiceId.trimmed();
    if (id.isEmpty()) co_return;
    auto client = _client;
    const HttpResponse reply = co_await legacy::sendInvoiceDelete(client, identity, id);
    // A refusal answered 200 must not count as deleted: the queue would drop the row.
    if (const auto refusal = _deleteRefusal(reply.data())) {
        throw std::runtime_error("invoice delete rejected: " + refusal->toStdString());
    }
}

QCoro::Task<std::optional<SaleDocument>> InvoiceGatewayJson::getInvoiceByCode(PosIdentity identity,
                                                                              QString invoiceCode) {
    const QString code = invoiceCode.trimmed();
    if (code.isEmpty()) co_return std::nullopt;
    co_return co_await modern::lookUpDocument(_client, legacy::_base(identity) + QStringLiteral("/invoices"), code);
}

QCoro::Task<std::vector<SaleDocument>> InvoiceGatewayJson::searchInvoices(PosIdentity identity, DateTime from,
                                                                          DateTime to, InvoiceSearchFilter filter) {
    // No method is set, so the request keeps the default of HttpRequest.
    HttpRequest request;
    request.path = legacy::_base(identity) + QStringLiteral("/invoices/search");
    request.query = legacy::searchQuery(filter.search, filter.user, from.toIso8601(), to.toIso8601(), std::nullopt,
                                        filter.customerId);
    auto client = _client;
    const HttpResponse reply = co_await client->send(std::move(request));
    co_return modern::documentsOf(reply);
}

}  // namespace vyk
