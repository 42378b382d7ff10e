#pragma once

// What the legacy order and invoice gateways share: the store path, the save
// reply, its log line and the adoption of a copy the server already holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>

#include "data/remote/http_response.h"
#include "domain/gateway/pos_identity.h"
#include "domain/gateway/save_result.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class HttpClient;
struct HttpResponse;
class QjXmlNode;

namespace legacy {

/// "pos/accounts/<account>/locations/<location>", both ids as path segments
/// (an id that cannot be one throws UnsafePathSegment before any request).
QString _base(const PosIdentity& identity);

/// The save reply: its status, then EntityId and Message of the root element.
SaveResult _parseSaveEntity(const HttpResponse& reply, SaveEntityKind kind);

/// One "sync" warning for a save that ended not ok; the body is not logged.
void _logSaveFailure(const QString& label, const HttpResponse& reply, const SaveResult& result);

/// A number in a reply ("57", "-2", "3.0"), cut to a whole number; none for
/// anything else.
std::optional<std::int64_t> entityNumber(const QString& text);

/// A saved document as the server holds it, with its entity id when the
/// server's copy names one.
struct HeldDocument {
    SaleDocument document;
    std::optional<std::int64_t> entityId;
};

/// The result of a save answered "duplicate id": when the server's copy under
/// the document's code is this very document (its reply was lost and the
/// document changed since), the save is done and the server's id kept;
/// otherwise the rejection stands.
SaveResult adoptHeldCopy(const SaleDocument& sent, const std::optional<HeldDocument>& held,
                         const SaveResult& rejection);

/// Looks a saved document up by its code on the server.
using HeldLookUp = std::function<QCoro::Task<std::optional<HeldDocument>>(QString code)>;

/// adoptHeldCopy after looking the document up, for a result that says
/// "duplicate id" and a document with a code; a failed look-up is logged and
/// leaves the rejection standing. Any other result is given back as it is.
QCoro::Task<SaveResult> adoptIfHeld(SaveResult result, SaleDocument sent, HeldLookUp lookUp);

/// A successful save keeps the server's id of the document for later
/// deletes and cancels.
SaveResult withRemoteId(SaveResult result);

/// The reply's root element, or null for an empty reply; throws
/// QjXmlParseError for text that is not XML.
const QjXmlNode* replyRoot(const QjXmlNode& document);

/// The query of a document search: s, u, fromDate, toDate, then status when
/// given (orders) and customerId when not empty.
QList<std::pair<QString, QString>> searchQuery(const QString& search, const QString& user, const QString& from,
                                               const QString& to, const std::optional<QString>& status,
                                               const QString& customerId);

/// Asks the server to delete invoice `id` (one path segment); judging the
/// reply is the caller's, as the two older services word it differently.
QCoro::Task<HttpResponse> sendInvoiceDelete(std::shared_ptr<HttpClient> client, PosIdentity identity, QString id);

/// Sends `request` quietly and tells whether it was answered 200; a ping
/// reports, it never fails.
QCoro::Task<bool> answeredOk(std::shared_ptr<HttpClient> client, HttpRequest request);

/// A document looked up by its code at `path` (query "code"): the element that
/// `pick` chooses from the reply's root, read by `read`, with its EntityId;
/// none for a blank reply or when nothing is picked. Throws QjXmlParseError
/// for text that is not XML.
QCoro::Task<std::optional<HeldDocument>> lookUpByCode(std::shared_ptr<HttpClient> client, QString path, QString code,
                                                      const QjXmlNode* (*pick)(const QjXmlNode& root),
                                                      SaleDocument (*read)(const QjXmlNode&));

/// The documents of a search reply: every element directly under the root
/// whose lower-cased name is `key`; none for an empty reply. Throws
/// QjXmlParseError for text that is not XML.
std::vector<SaleDocument> documentsUnderRoot(const QString& replyText, QStringView key,
                                             SaleDocument (*read)(const QjXmlNode&));

}  // namespace legacy
}  // namespace vyk
