#pragma once

// Small readers of a current-API reply that every gateway shares: the body
// (null read as an empty object), the envelope's "success" and "message",
// the "date" header, and the HTTP client's own failure.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "domain/json_fwd.h"

namespace vyk {

struct HttpResponse;

namespace v3 {

/// Query parameters of a request, in order.
using HttpQuery = QList<std::pair<QString, QString>>;

/// The decoded reply body; an empty object when the body is null.
const Json& replyBody(const HttpResponse& response);
/// The body's "success" is exactly the JSON true (a body that is not an
/// object never succeeds).
bool succeeded(const Json& body);
/// The text form of the body's "message"; `fallback` when it is missing or null.
QString messageOf(const Json& body, const QString& fallback = {});
/// The reply's "date" header, when present.
std::optional<QString> dateHeaderOf(const HttpResponse& response);
}  // namespace v3
}  // namespace vyk
