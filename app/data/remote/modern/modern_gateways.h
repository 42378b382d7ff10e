#pragma once

// What the intermediate JSON order and invoice gateways share: the save
// reply, its log line, and the readers of look-up and search replies.
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include <QString>

#include "domain/gateway/save_result.h"
#include "domain/json_fwd.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class HttpClient;
struct HttpResponse;

namespace modern {

/// The save reply: status, then "entityId" (a number or its text) and
/// "message".
SaveResult _saveResult(const HttpResponse& reply, SaveEntityKind kind);
/// One "sync" warning for a save answered 200 that ended not ok.
void _logSaveFailure(const HttpResponse& reply, SaveEntityKind kind, const SaveResult& result);

/// "message" of a reply: a text as it is, any other value in its text form,
/// none when null or missing.
std::optional<QString> messageOf(const Json& reply);

/// "entityId" of a reply as a whole number, from a number or a numeric text.
std::optional<std::int64_t> entityIdOf(const Json& reply);

/// A look-up reply: an object is the document, an empty reply none; anything
/// else throws OrderJsonTypeError.
std::optional<SaleDocument> documentOf(const HttpResponse& reply);

/// A search reply: an array of document objects, an empty reply none; anything
/// else throws OrderJsonTypeError.
std::vector<SaleDocument> documentsOf(const HttpResponse& reply);

/// Posts `document` to `savePath` and reads the reply. A "duplicate id"
/// answer looks the document up at `lookUpPath` by its code and adopts the
/// server's copy when it is this document (a reply lost earlier).
QCoro::Task<SaveResult> saveDocument(std::shared_ptr<HttpClient> client, QString savePath, QString lookUpPath,
                                     SaleDocument document, SaveEntityKind kind);

/// GET `path` with the query `code`; the document and the server's id of it.
QCoro::Task<std::optional<SaleDocument>> lookUpDocument(std::shared_ptr<HttpClient> client, QString path, QString code);

}  // namespace modern
}  // namespace vyk
