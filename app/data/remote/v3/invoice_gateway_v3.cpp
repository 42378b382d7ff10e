/*
 * Saves, deletes, looks up and searches invoices over HTTP. A save is a loop that chooses POST or
 * PUT from the invoice's remote id; some replies change that id and send the same body again,
 * within fixed bounds. Deletion counts an invoice the server does not have as done. Lookup and
 * search both post to invoice/search and turn rows into documents through SaleDocumentV3Dto.
 */
#include "data/remote/v3/invoice_gateway_v3.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/invoice_v3_dto.h"
#include "data/remote/v3/sale_document_v3_dto.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

using namespace v3;

namespace {

// Both are compared for equality with the server's "message", so changing a letter here turns the
// special case into an ordinary refusal or error.
const QString kUpdateNotFound = QStringLiteral("error_update_invoice_not_found");
const QString kDeleteNotFound = QStringLiteral("error_delete_invoice_not_found");

/// The "message" of an error reply whose body is an object; none when missing or blank.
std::optional<QString> errorMessageOf(const HttpError& error) {
    // Without a reply there is no message, which makes the save rethrow the error instead of
    // returning a refusal.
    if (!error.response()) return std::nullopt;
    const Json& body = error.response()->data();
    if (!body.is_object()) return std::nullopt;
    return optStr(json::member(body, "message")) ? std::optional<QString>(str(json::member(body, "message")))
                                                 : std::nullopt;
}

// Looks in "invoice", then "data"."invoice", then falls back to "data" itself, which may not be an
// object, so the caller has to check. The result can refer into body, which must outlive it.
const Json& invoiceObjectOf(const Json& body) {
    const Json& top = json::member(body, "invoice");
    if (top.is_object()) return top;
    const Json& data = json::member(body, "data");
    const Json& nested = json::member(data, "invoice");
    if (nested.is_object()) return nested;
    return data;
}

SaveResult resendLoopRefusal(const SaleDocument& document) {
    log::warn(log::tag::sync, QStringLiteral("invoice save stopped re-sending code=") + document.code.value_or(QString()) +
                            QStringLiteral(" remoteId=") + document.remoteId.value_or(QString()));
    return SaveResult{.ok = false, .message = InvoiceGatewayV3::kResendLoop, .retriable = true};
}

}  // namespace

InvoiceGatewayV3::InvoiceGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// The texts are in the order Vietnamese, English, French. A stopped save returns the key
// kResendLoop as its message, not this text.
QString InvoiceGatewayV3::resendLoopText() {
    return pickText(QStringLiteral("Máy chủ liên tục trả lời mâu thuẫn khi lưu hóa đơn; sẽ thử lại sau."),
                    QStringLiteral("The server kept answering inconsistently while saving the invoice; it will be "
                                   "tried again later."),
                    QStringLiteral("Le serveur a répondu de façon incohérente à l’enregistrement de la facture ; "
                                   "nouvel essai plus tard."));
}

// Needs exactly four parts split at dots, and only the first and third are checked. With posToken
// 7, "bl.240115.7.12" passes, but "BL.240115.07.12" fails because the token is compared as text. A
// token of zero or less never matches.
bool InvoiceGatewayV3::_hasTerminalCode(const SaleDocument& document) {
    if (document.posToken <= 0) return false;
    const QStringList parts = document.code.value_or(QString()).split(QLatin1Char('.'));
    return parts.size() == 4 && parts[0].toUpper() == u"BL" && parts[2] == QString::number(document.posToken);
}

// A field that is null or not a readable number is no evidence of a difference and is passed over.
// A reply amount of 120000 against a document amount of 150000 returns true at once.
bool InvoiceGatewayV3::_serverKeptOlderCopy(const Json& invoice, const SaleDocument& document) {
    const auto readable = [&](const char* key) -> std::optional<Decimal> {
        const Json& value = json::member(invoice, key);
        if (value.is_null()) return std::nullopt;
        return Decimal::tryParse(str(value));
    };
    if (const auto amount = readable("amount"); amount && *amount != document.amount) return true;
    if (const auto quantity = readable("quantity"); quantity && *quantity != document.quantity) return true;
    const Json& status = json::member(invoice, "disp_status");
    return !status.is_null() && str(status) != document.dispStatus;
}

QCoro::Task<SaveResult> InvoiceGatewayV3::saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) {
    auto client = _client;
    // Both counters belong to one call. With each bound at 1, a save sends at most three requests:
    // for example a PUT that is not found, a POST that meets an older copy, then a last PUT.
    int recreations = 0;
    int overwrites = 0;
    // One body for every attempt: an undated invoice keeps the stamp it was first sent with, so an overwrite
    // or a re-creation carries exactly what the first request did.
    const Json body = InvoiceV3Dto::toJson(identity, invoice);
    for (;;) {
        // The remote id carries the loop's state: clearing it makes the next round a POST, setting
        // it makes the next round a PUT.
        const QString sentId = invoice.remoteId.value_or(QString());
        HttpRequest request;
        request.method = sentId.isEmpty() ? "POST" : "PUT";
        request.path = sentId.isEmpty() ? QStringLiteral("invoice") : QStringLiteral("invoice/") + pathSegment(sentId);
        request.body = HttpBody::json(body);

        // After the try, either failure or response is set, so response may be dereferenced once
        // failure is ruled out. Exceptions other than HttpError leave the method.
        std::optional<HttpError> failure;
        std::optional<HttpResponse> response;
        try {
            response = co_await client->send(std::move(request));
        } catch (const HttpError& error) {
            failure = error;
        }
        if (failure) {
            const int status = failure->statusCode();
            const std::optional<QString> message = errorMessageOf(*failure);
            // Must come before the 4xx branch below, which would turn a 401 with a message into a
            // refusal that is not retriable.
            if (status == 401) throw *failure;
            // Only a PUT can be re-created, and only for a code carrying this terminal's token.
            // Other codes fall through and are refused or rethrown like any other error.
            if (!sentId.isEmpty() && (message == kUpdateNotFound || message == kDeleteNotFound) &&
                _hasTerminalCode(invoice)) {
                if (recreations >= kMaxRecreations) co_return resendLoopRefusal(invoice);
                ++recreations;
                log::warn(log::tag::sync, QStringLiteral("invoice PUT not found, re-creating code=") +
                                        invoice.code.value_or(QString()) + QStringLiteral(" staleId=") + sentId);
                invoice.remoteId.reset();
                continue;
            }
            // A 4xx with a message becomes a result the caller can show. Timeout (408), too early
            // (425) and too many requests (429) may pass with time, so they are retriable; a 422,
            // for example, is not. What is left, such as a 5xx or an error without a message, is
            // rethrown.
            if (status >= 400 && status <= 499 && message) {
                QString text = *message;
                const QString reference =
                    id(json::member(json::member(failure->response()->data(), "data"), "ref_transaction_code"));
                // A message "locked" with the reference "PT01" becomes "locked — PT01".
                if (!reference.isEmpty()) text += QStringLiteral(" — ") + reference;
                co_return SaveResult{
                    .ok = false, .message = text, .retriable = status == 408 || status == 425 || status == 429};
            }
            throw *failure;
        }

        const Json& reply = replyBody(*response);
        const Json& object = invoiceObjectOf(reply);
        const Json& invoiceId = json::member(object, "invoice_id");
        // A good HTTP status is not enough: the envelope must report success and the invoice must
        // carry an id, or the reply is handled as a refusal below.
        if (succeeded(reply) && object.is_object() && !invoiceId.is_null()) {
            const QString serverId = id(invoiceId);
            // Checked only after a POST. If 150000 was posted and the reply is invoice 88 with
            // 120000, the next round is a PUT to invoice/88. A PUT's own reply is not compared, so
            // an accepted PUT ends the loop.
            if (sentId.isEmpty() && _serverKeptOlderCopy(object, invoice)) {
                if (overwrites >= kMaxOverwrites) co_return resendLoopRefusal(invoice);
                ++overwrites;
                invoice.remoteId = serverId;
                continue;
            }
            co_return SaveResult{.ok = true,
                                 .entityId = wholeNumberOf(serverId),
                                 .retriable = true,
                                 .remoteId = serverId,
                                 .remoteCode = optStr(json::member(object, "invoice_code"))};
        }
        // The request went through but the body was no usable success, so the refusal stays
        // retriable, with any text in "data" appended as detail.
        QString message = messageOf(reply, QStringLiteral("unknown"));
        const Json& data = json::member(reply, "data");
        if (data.is_string()) message += QStringLiteral(" — ") + str(data);
        co_return SaveResult{.ok = false, .message = message, .retriable = true};
    }
}

QCoro::Task<void> InvoiceGatewayV3::deleteInvoice(PosIdentity identity, QString invoiceId) {
    const QString serverId = invoiceId.trimmed();
    // A blank id would leave the path "invoice/" naming no invoice, so nothing is sent.
    if (serverId.isEmpty()) co_return;
    HttpRequest request;
    request.method = "DELETE";
    request.path = QStringLiteral("invoice/") + pathSegment(serverId);
    request.query = {{QStringLiteral("locationId"), identity.locationId}};
    auto client = _client;
    std::optional<HttpError> failure;
    std::optional<HttpResponse> response;
    try {
        response = co_await client->send(std::move(request));
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure) {
        // Not found means there is nothing left to delete, so repeating a delete succeeds. The
        // server may say so by status 404 or by message.
        if (failure->statusCode() == 404) co_return;
        if (failure->response() && failure->response()->data().is_object() &&
            str(json::member(failure->response()->data(), "message")) == kDeleteNotFound)
            co_return;
        throw *failure;
    }
    const Json& reply = replyBody(*response);
    const Json& success = json::member(reply, "success");
    const QString message = str(json::member(reply, "message"));
    // The same not-found message can also arrive with a good HTTP status and counts as done here
    // too. A reply without a boolean success is accepted.
    if (success.is_boolean() && !success.get<bool>() && message != kDeleteNotFound)
        throw std::runtime_error("invoice delete rejected: " + message.toStdString());
}

// Asks for an exact match on the trimmed code with a page size of 1 and takes the first row. A
// blank code returns none without a request.
QCoro::Task<std::optional<SaleDocument>> InvoiceGatewayV3::getInvoiceByCode(PosIdentity identity, QString invoiceCode) {
    const QString code = invoiceCode.trimmed();
    if (code.isEmpty()) co_return std::nullopt;
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    Json params = Json::object();
    params["filter"]["invoice_code"]["equal"] = code.toStdString();
    params["paging"] = {{"pageSize", 1}, {"pageNumber", 1}};
    body["params"] = std::move(params);
    auto client = _client;
    const HttpResponse response =
        co_await client->post(QStringLiteral("invoice/search"), HttpBody::json(std::move(body)));
    const auto rows = dataList(response.data());
    if (rows.empty()) co_return std::nullopt;
    co_return SaleDocumentV3Dto::invoiceOf(*rows.front());
}

QCoro::Task<std::vector<SaleDocument>> InvoiceGatewayV3::searchInvoices(PosIdentity identity, DateTime from,
                                                                        DateTime to, InvoiceSearchFilter filter) {
    const QString path = QStringLiteral("invoice/search");
    // Runs before the first request, so the location is checked ahead of any paging.
    requireStoreScope(identity.locationId, path);
    // Only the page number varies between bodies; the identity, dates and filter are held by value
    // and stay the same for the whole search.
    auto bodyOf = [identity, from, to, filter](int page) {
        return searchBody(identity, filter.customerId, QStringLiteral("invoice_date"), from, page, filter.search, to,
                          filter.user);
    };
    const Json rows = co_await searchAllPages(_client, path, bodyOf);
    std::vector<SaleDocument> invoices;
    invoices.reserve(rows.size());
    for (const Json& row : rows) invoices.push_back(SaleDocumentV3Dto::invoiceOf(row));
    co_return invoices;
}

}  // namespace vyk
