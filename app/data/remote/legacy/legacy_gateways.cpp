/*
 * Holds the steps the legacy gateways share: building paths and queries, sending requests and
 * reading XML replies. A save reply is parsed into a result; if that says duplicate id, the
 * document is looked up by its code, and a copy with the same id turns the rejection into a
 * success carrying the server's entity id. The functions keep no state of their own and work from
 * their arguments. A save reply that does not parse becomes a failed result, whereas look-ups and
 * searches let the parse error through to the caller.
 */
#include "data/remote/legacy/legacy_gateways.h"

#include "data/remote/http_client.h"
#include "data/remote/http_request.h"
#include "data/remote/http_response.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/path_segment.h"
#include "domain/decimal.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/redaction.h"

namespace vyk::legacy {

QString _base(const PosIdentity& identity) {
    return QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) + QStringLiteral("/locations/") +
           pathSegment(identity.locationId);
}

std::optional<std::int64_t> entityNumber(const QString& text) {
    // Reading the text as a Decimal is what lets "3.0" through as 3, where a plain integer parse
    // would refuse it.
    const auto number = Decimal::tryParse(text.trimmed());
    if (!number) return std::nullopt;
    return number->toInt64();
}

SaveResult _parseSaveEntity(const HttpResponse& reply, SaveEntityKind kind) {
    // The status is judged before the body: a 500 gives "HTTP 500" even if its body holds an
    // EntityId.
    if (reply.statusCode != 200) {
        return SaveResult{.ok = false, .message = QStringLiteral("HTTP ") + QString::number(reply.statusCode)};
    }
    const QString text = reply.bodyText().trimmed();
    if (text.isEmpty()) return SaveResult{.ok = false, .message = QStringLiteral("pos_error_empty_response")};
    try {
        const QjXmlNode document = QjXml::parse(text);
        const QjXmlNode* root = document.firstElement();
        std::optional<std::int64_t> entityId;
        std::optional<QString> message;
        if (root) {
            if (const auto id = QjXml::text(*root, QStringLiteral("EntityId"))) entityId = entityNumber(*id);
            message = QjXml::text(*root, QStringLiteral("Message"));
        }
        // Without a root, or with an EntityId that is no number, entityId is still empty here and
        // fromEntityId has to judge from that.
        return SaveResult::fromEntityId(entityId, kind, message);
    } catch (const std::exception& error) {
        // Turning the error into a result keeps the save flow going, so the caller still reaches
        // its own failure log.
        const QString why = QString::fromStdString(error.what());
        log::warn(QStringLiteral("http"), QStringLiteral("save response unparseable"), describeError(error));
        return SaveResult{.ok = false, .message = QStringLiteral("pos_error_invalid_response — ") + why};
    }
}

void _logSaveFailure(const QString& label, const HttpResponse& reply, const SaveResult& result) {
    const QString entity = result.entityId ? QString::number(*result.entityId) : QStringLiteral("null");
    // Only the path of the URL is logged, which leaves query values out, and the message goes
    // through redactCapped first.
    log::warn(QStringLiteral("sync"),
              QStringLiteral("SAVE REJECTED [") + label + QStringLiteral("] ") + reply.request.url().path() +
                  QStringLiteral(" http=") + QString::number(reply.statusCode) + QStringLiteral(" entityId=") + entity +
                  QStringLiteral(" retriable=") +
                  (result.retriable ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" message=") +
                  redactCapped(result.message.value_or(QString())));
}

SaveResult adoptHeldCopy(const SaleDocument& sent, const std::optional<HeldDocument>& held,
                         const SaveResult& rejection) {
    // Being held under the same code is not enough, as the ids must match too: sent "a1" against
    // held "b7" keeps the rejection. The test for an empty held id stops two empty ids from
    // counting as a match.
    if (!held || held->document.id.isEmpty() || held->document.id != sent.id) return rejection;
    log::info(QStringLiteral("sync"), QStringLiteral("duplicate id answered; server copy adopted id=") + sent.id +
                                          QStringLiteral(" code=") + sent.code.value_or(QString()));
    // The save counts as done even if the held copy names no entity id; withRemoteId then adds no
    // remoteId.
    return withRemoteId(SaveResult{.ok = true, .entityId = held->entityId});
}

QCoro::Task<SaveResult> adoptIfHeld(SaveResult result, SaleDocument sent, HeldLookUp lookUp) {
    const QString code = sent.code.value_or(QString()).trimmed();
    // Other results return here, so an ordinary save costs no second request.
    if (!result.duplicateId || code.isEmpty()) co_return result;
    // Declared outside the try so that a failed look-up leaves it empty, which adoptHeldCopy
    // treats as not held.
    std::optional<HeldDocument> held;
    try {
        held = co_await lookUp(code);
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("sync"), QStringLiteral("held document lookup failed"), describeError(error));
    }
    co_return adoptHeldCopy(sent, held, result);
}

SaveResult withRemoteId(SaveResult result) {
    // Only a positive id is kept: 57 gives remoteId "57", while 0 or -2 leaves the field as it
    // was.
    if (result.ok && result.entityId && *result.entityId > 0) result.remoteId = QString::number(*result.entityId);
    return result;
}

const QjXmlNode* replyRoot(const QjXmlNode& document) {
    // The pointer refers into `document`, which must stay in scope for as long as the root is
    // used.
    return document.firstElement();
}

QList<std::pair<QString, QString>> searchQuery(const QString& search, const QString& user, const QString& from,
                                               const QString& to, const std::optional<QString>& status,
                                               const QString& customerId) {
    // These four are sent even when empty, unlike the two below: no status and customer "12" make
    // five entries.
    QList<std::pair<QString, QString>> query = {{QStringLiteral("s"), search},
                                                {QStringLiteral("u"), user},
                                                {QStringLiteral("fromDate"), from},
                                                {QStringLiteral("toDate"), to}};
    if (status) query.append({QStringLiteral("status"), *status});
    if (!customerId.isEmpty()) query.append({QStringLiteral("customerId"), customerId});
    return query;
}

QCoro::Task<HttpResponse> sendInvoiceDelete(std::shared_ptr<HttpClient> client, PosIdentity identity, QString id) {
    HttpRequest request;
    request.method = "POST";
    request.path = _base(identity) + QStringLiteral("/invoices/") + pathSegment(id) + QStringLiteral("/delete");
    co_return co_await client->send(std::move(request));
}

QCoro::Task<bool> answeredOk(std::shared_ptr<HttpClient> client, HttpRequest request) {
    request.extra.insert(http_extra::logQuiet, true);
    bool answered = false;
    try {
        const HttpOutcome outcome = co_await client->sendCatching(std::move(request));
        // No response counts as not answered, and so does any status but 200, even another success
        // such as 204.
        answered = outcome.response && outcome.response->statusCode == 200;
    } catch (...) {
        answered = false;
    }
    co_return answered;
}

QCoro::Task<std::optional<HeldDocument>> lookUpByCode(std::shared_ptr<HttpClient> client, QString path, QString code,
                                                      const QjXmlNode* (*pick)(const QjXmlNode& root),
                                                      SaleDocument (*read)(const QjXmlNode&)) {
    HttpRequest request;
    request.path = std::move(path);
    request.query = {{QStringLiteral("code"), code}};
    const HttpResponse reply = co_await client->send(std::move(request));
    const QString text = reply.bodyText();
    // A blank reply means the server holds no such document, so it is sorted out before the parser
    // can object to it.
    if (text.trimmed().isEmpty()) co_return std::nullopt;
    const QjXmlNode document = QjXml::parse(text);
    const QjXmlNode* root = replyRoot(document);
    const QjXmlNode* element = root ? pick(*root) : nullptr;
    if (!element) co_return std::nullopt;
    // The document is built by value before the parsed tree goes away. An EntityId that is no
    // number leaves the id empty but still returns the document.
    co_return HeldDocument{read(*element), entityNumber(QjXml::idOf(*element, QStringLiteral("EntityId")))};
}

std::vector<SaleDocument> documentsUnderRoot(const QString& replyText, QStringView key,
                                             SaleDocument (*read)(const QjXmlNode&)) {
    std::vector<SaleDocument> documents;
    if (replyText.trimmed().isEmpty()) return documents;
    const QjXmlNode document = QjXml::parse(replyText);
    if (const QjXmlNode* root = replyRoot(document)) {
        // Looks at direct children only, in reply order. A root that is itself named `key` is not
        // taken, unlike in the invoice look-up by code.
        for (const auto& node : root->children()) {
            if (node.isElement() && node.key() == key) documents.push_back(read(node));
        }
    }
    return documents;
}

}  // namespace vyk::legacy
