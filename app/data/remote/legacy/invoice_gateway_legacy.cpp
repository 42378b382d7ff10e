/*
 * Saves, deletes, finds and searches invoices over HTTP, leaving most of the reply reading to the
 * shared legacy helpers. A save goes out as gzipped XML and its reply becomes a SaveResult; a
 * duplicate-id rejection leads to a look-up by code that may turn it into a success. Reading an
 * invoice by code uses that same look-up. A delete also inspects the reply body, because a refusal
 * can arrive with a normal status.
 */
#include "data/remote/legacy/invoice_gateway_legacy.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/legacy/dto/invoice_xml_dto.h"
#include "data/remote/legacy/gzip_compat_io.h"
#include "data/remote/legacy/legacy_date_stamps.h"
#include "data/remote/legacy/legacy_gateways.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

using legacy::HeldDocument;

namespace {

/// The invoice element of a reply: the root itself, else its first invoice child.
const QjXmlNode* invoiceElementOf(const QjXmlNode& root) {
    // Both reply shapes are accepted, a bare invoice and a wrapper around one. The returned
    // pointer refers into the parsed tree, so the document must outlive it.
    if (root.key() == u"invoice") return &root;
    for (const auto& node : root.children()) {
        if (node.isElement() && node.key() == u"invoice") return &node;
    }
    return nullptr;
}

}  // namespace

InvoiceGatewayLegacy::InvoiceGatewayLegacy(std::shared_ptr<HttpClient> client, Clock clock)
    : _client(std::move(client)), _clock(std::move(clock)) {}

QCoro::Task<SaveResult> InvoiceGatewayLegacy::saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) {
    const QByteArray compressed = gzipEncode(InvoiceXmlDto::toXml(invoice, _clock).toUtf8());
    HttpRequest request;
    request.method = "POST";
    request.path = legacy::_base(identity) + QStringLiteral("/invoices/saveInvoiceEntityWithLog");
    request.body = HttpBody::bytes(compressed, "application/xml");
    request.headers.set("Content-Encoding", "gzip");
    // Counts the compressed bytes, which are what is sent, not the length of the XML.
    request.headers.set("content-length", QByteArray::number(compressed.size()));
    // The coroutine's own shared pointer keeps the client alive while the request is suspended.
    auto client = _client;
    const HttpResponse reply = co_await client->send(std::move(request));
    SaveResult result = legacy::_parseSaveEntity(reply, SaveEntityKind::invoice);
    // Captures `this`, so the gateway must still exist when the reply to the save comes in.
    const legacy::HeldLookUp lookUpHeld = [this, identity](QString code) { return lookUp(identity, code); };
    // Has to come before the failure log: a duplicate that turns out to be this very invoice is
    // then ok and is not logged as rejected.
    result = co_await legacy::adoptIfHeld(result, invoice, lookUpHeld);
    if (!result.ok) legacy::_logSaveFailure(QStringLiteral("Invoice"), reply, result);
    co_return legacy::withRemoteId(result);
}

// DataValue is tried before EntityId and the first negative one is returned as text: DataValue "0"
// with EntityId "-2" gives "-2", while "0" with "57" gives nullopt. A blank reply, one without a
// root or one that does not parse also gives nullopt, which deleteInvoice takes as done.
std::optional<QString> InvoiceGatewayLegacy::_deleteRefusal(const QString& replyText) {
    const QString text = replyText.trimmed();
    if (text.isEmpty()) return std::nullopt;
    try {
        const QjXmlNode document = QjXml::parse(text);
        const QjXmlNode* root = legacy::replyRoot(document);
        if (!root) return std::nullopt;
        for (const QString& name : {QStringLiteral("DataValue"), QStringLiteral("EntityId")}) {
            const QString value = QjXml::idOf(*root, name);
            const auto number = legacy::entityNumber(value);
            if (number && *number < 0) return value;
        }
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("http"), QStringLiteral("delete invoice response unparseable"), describeError(error));
    }
    return std::nullopt;
}

QCoro::Task<void> InvoiceGatewayLegacy::deleteInvoice(PosIdentity identity, QString invoiceId) {
    const QString id = invoiceId.trimmed();
    // A blank id ends as a normal return with no request sent, so the caller sees it as a finished
    // delete.
    if (id.isEmpty()) co_return;
    auto client = _client;
    const HttpResponse reply = co_await legacy::sendInvoiceDelete(client, identity, id);
    // A refusal answered 200 must not count as deleted: the queue would drop the row.
    if (const auto refusal = _deleteRefusal(reply.bodyText())) {
        throw std::runtime_error("invoice delete rejected: " + refusal->toStdString());
    }
}

QCoro::Task<std::optional<HeldDocument>> InvoiceGatewayLegacy::lookUp(PosIdentity identity, QString invoiceCode) {
    // Not a coroutine itself: it passes on the task of lookUpByCode, which takes its arguments by
    // value and so does not depend on this call's locals.
    return legacy::lookUpByCode(_client, legacy::_base(identity) + QStringLiteral("/invoices"), invoiceCode,
                                &invoiceElementOf, &InvoiceXmlDto::fromXml);
}

QCoro::Task<std::optional<SaleDocument>> InvoiceGatewayLegacy::getInvoiceByCode(PosIdentity identity,
                                                                                QString invoiceCode) {
    const QString code = invoiceCode.trimmed();
    if (code.isEmpty()) co_return std::nullopt;
    const std::optional<HeldDocument> held = co_await lookUp(identity, code);
    if (!held) co_return std::nullopt;
    // Only the document is handed out; the entity id beside it serves the adoption of a save.
    co_return held->document;
}

QCoro::Task<std::vector<SaleDocument>> InvoiceGatewayLegacy::searchInvoices(PosIdentity identity, DateTime from,
                                                                            DateTime to, InvoiceSearchFilter filter) {
    HttpRequest request;
    request.path = legacy::_base(identity) + QStringLiteral("/invoices/search");
    // The range goes out as whole days, so the time of day is dropped: a `from` of 14:25 on 5
    // March 2024 is sent as "20240305". The nullopt leaves the status parameter out.
    request.query = legacy::searchQuery(filter.search, filter.user, _yyyymmdd(from), _yyyymmdd(to), std::nullopt,
                                        filter.customerId);
    auto client = _client;
    const HttpResponse reply = co_await client->send(std::move(request));
    co_return legacy::documentsUnderRoot(reply.bodyText(), u"invoice", &InvoiceXmlDto::fromXml);
}

}  // namespace vyk
