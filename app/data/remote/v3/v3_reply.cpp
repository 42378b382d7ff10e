/*
 * Small helpers that read a reply's body, envelope and date header.
 */
#include "data/remote/v3/v3_reply.h"

#include "data/remote/http_response.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk::v3 {

const Json& replyBody(const HttpResponse& response) {
    // Static because a reference to it is returned; in the other case the result belongs to
    // `response`, which must outlive it.
    static const Json emptyObject = Json::object();
    const Json& body = response.data();
    return body.is_null() ? emptyObject : body;
}

bool succeeded(const Json& body) {
    if (!body.is_object()) return false;
    const auto it = body.find("success");
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

QString messageOf(const Json& body, const QString& fallback) {
    const Json& message = json::member(body, "message");
    // A present but empty message comes back as "", not as the fallback.
    return message.is_null() ? fallback : str(message);
}

std::optional<QString> dateHeaderOf(const HttpResponse& response) {
    const auto value = response.headers.value("date");
    if (!value) return std::nullopt;
    return QString::fromLatin1(*value);
}

}  // namespace vyk::v3
