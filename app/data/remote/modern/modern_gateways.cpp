/*
 * Carries a sale document to the server and reads back what the server answers about it. A save
 * posts the document, turns status and body into a SaveResult, then hands that result to
 * adoptIfHeld together with a look-up it can call for the server's copy. Only the result that
 * comes out of this step decides whether a failure is logged. Look-ups by code and search replies
 * go through the same document reader, where an empty body means nothing was found and a body of
 * the wrong shape throws.
 */
#include "data/remote/modern/modern_gateways.h"

#include "data/remote/http_client.h"
#include "data/remote/http_response.h"
#include "data/remote/legacy/legacy_gateways.h"
#include "data/remote/order_json_dto.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/redaction.h"

namespace vyk::modern {

namespace {

// Any kind other than order gets the invoice text, so a new kind needs its own case here or its
// log lines will mislead.
QString kindName(SaveEntityKind kind) {
    return kind == SaveEntityKind::order ? QStringLiteral("SaveEntityKind.order")
                                         : QStringLiteral("SaveEntityKind.invoice");
}

}  // namespace

std::optional<QString> messageOf(const Json& reply) {
    const Json& message = json::member(reply, "message");
    if (message.is_null()) return std::nullopt;
    if (message.is_string()) return json::textOr(message);
    // Not a text: its text form. Failing here would make the queue resend an
    // invoice the server already accepted.
    return jsonGenericText(message);
}

std::optional<std::int64_t> entityIdOf(const Json& reply) {
    const Json& value = json::member(reply, "entityId");
    if (value.is_null()) return std::nullopt;
    // Going through the text form first lets 15 and "15" reach entityNumber as the same text.
    return legacy::entityNumber(json::textOr(value));
}

SaveResult _saveResult(const HttpResponse& reply, SaveEntityKind kind) {
    if (reply.statusCode != 200) {
        // The body is not read for any status but 200, so a 503 gives the message "HTTP 503" and
        // no entity id.
        return SaveResult{.ok = false, .message = QStringLiteral("HTTP ") + QString::number(reply.statusCode)};
    }
    const Json& body = reply.data();
    return SaveResult::fromEntityId(entityIdOf(body), kind, messageOf(body));
}

// `reply` is the answer to the POST while `result` is the outcome after adoption, so the line can
// show http=200 beside a result that is not ok.
void _logSaveFailure(const HttpResponse& reply, SaveEntityKind kind, const SaveResult& result) {
    if (reply.statusCode != 200) return;  // a bare status is not logged
    const QString entity = result.entityId ? QString::number(*result.entityId) : QStringLiteral("null");
    log::warn(QStringLiteral("sync"),
              QStringLiteral("SAVE REJECTED [") + kindName(kind) + QStringLiteral("] ") + reply.request.url().path() +
                  QStringLiteral(" http=") + QString::number(reply.statusCode) + QStringLiteral(" entityId=") + entity +
                  QStringLiteral(" retriable=") +
                  (result.retriable ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" message=") +
                  redactCapped(result.message.value_or(QString())));
}

std::optional<SaleDocument> documentOf(const HttpResponse& reply) {
    const Json& body = reply.data();
    if (body.is_object()) return OrderJsonDto::fromJson(body);
    // A blank body and the literal text null both need telling apart here: only the blank one
    // means no document, while a body reading "null" falls through to the throw.
    if (body.is_null() && reply.bodyText().trimmed().isEmpty()) return std::nullopt;
    throw OrderJsonTypeError("look-up reply is not a JSON object");
}

std::vector<SaleDocument> documentsOf(const HttpResponse& reply) {
    const Json& body = reply.data();
    std::vector<SaleDocument> documents;
    if (body.is_null() && reply.bodyText().trimmed().isEmpty()) return documents;
    if (!body.is_array()) throw OrderJsonTypeError("search reply is not a JSON array");
    documents.reserve(body.size());
    for (const Json& item : body) {
        // One bad element fails the whole search, so a caller gets every document or an exception,
        // not a shortened list.
        if (!item.is_object()) throw OrderJsonTypeError("search reply holds a value that is not an object");
        documents.push_back(OrderJsonDto::fromJson(item));
    }
    return documents;
}

namespace {

QCoro::Task<std::optional<legacy::HeldDocument>> lookUpHeld(std::shared_ptr<HttpClient> client, QString path,
                                                            QString code) {
    HttpRequest request;
    request.path = path;
    request.query = {{QStringLiteral("code"), code}};
    const HttpResponse reply = co_await client->send(std::move(request));
    std::optional<SaleDocument> document = documentOf(reply);
    if (!document) co_return std::nullopt;
    // The id is read from the reply body, not from the document, so moving the document out first
    // does not affect it.
    co_return legacy::HeldDocument{std::move(*document), entityIdOf(reply.data())};
}

}  // namespace

QCoro::Task<std::optional<SaleDocument>> lookUpDocument(std::shared_ptr<HttpClient> client, QString path,
                                                        QString code) {
    std::optional<legacy::HeldDocument> held = co_await lookUpHeld(client, path, code);
    // Callers of this form want the document alone; the server's id found with it is dropped here.
    if (!held) co_return std::nullopt;
    co_return std::move(held->document);
}

QCoro::Task<SaveResult> saveDocument(std::shared_ptr<HttpClient> client, QString savePath, QString lookUpPath,
                                     SaleDocument document, SaveEntityKind kind) {
    HttpRequest request;
    request.method = "POST";
    request.path = savePath;
    // The document is serialised but not moved, because adoptIfHeld still needs it after the reply
    // arrives.
    request.body = HttpBody::json(OrderJsonDto::toJson(document));
    const HttpResponse reply = co_await client->send(std::move(request));
    SaveResult result = _saveResult(reply, kind);
    // Client and path are captured by value and passed on by value, so the look-up coroutine owns
    // what it uses while suspended.
    const legacy::HeldLookUp lookUp = [client, lookUpPath](QString code) {
        return lookUpHeld(client, lookUpPath, code);
    };
    result = co_await legacy::adoptIfHeld(result, document, lookUp);
    // Logging waits until after adoption, so a save that adoption turned into a success leaves no
    // rejection line.
    if (!result.ok) _logSaveFailure(reply, kind, result);
    co_return legacy::withRemoteId(result);
}

}  // namespace vyk::modern
