/*
 * Converts between queued JSON text and objects, and builds the LIKE pattern that preselects
 * payloads by one key.
 */
#include "data/local/queue_payload.h"

#include "data/local/sql_expr.h"
#include "domain/json.h"

namespace vyk::QueuePayload {

Json decodeObject(const QString& payload) {
    std::optional<Json> value = json::parse(payload);
    // Malformed text and valid JSON of another kind, such as [1], both end here.
    if (!value || !value->is_object()) throw PayloadNotObject();
    return std::move(*value);
}

QString encode(const Json& object) {
    return json::dumpString(object);
}

QString likeKeyText(const char* key, const QString& value) {
    // Both parts are dumped as JSON strings, so quotes inside them are escaped as in the payload.
    // The whole piece is then LIKE-escaped before the outer % signs are added: orderCode with A_1
    // gives %"orderCode":"A\_1"%, where the underscore matches only itself.
    const QString piece = json::dumpString(Json(key)) + u':' + json::dumpString(json::fromQString(value));
    return u'%' + db::escapeLike(piece) + u'%';
}

}  // namespace vyk::QueuePayload
