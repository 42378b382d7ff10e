#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// A stored or queued document payload that is not a JSON object.
class PayloadNotObject : public std::runtime_error {
public:
    PayloadNotObject() : std::runtime_error("payload is not a JSON object") {}
};

/// Helpers for the JSON text of stored and queued sale documents (written
/// compactly by the sale-document codec).
namespace QueuePayload {

/// The payload decoded as a JSON object; throws PayloadNotObject otherwise.
Json decodeObject(const QString& payload);
/// Compact JSON text.
QString encode(const Json& object);

/// A LIKE pattern (escape character "\") that matches a payload holding
/// `"key":"value"` with the value JSON-escaped as the codec writes it: a
/// coarse filter, to be confirmed on the decoded payload.
QString likeKeyText(const char* key, const QString& value);

}  // namespace QueuePayload

}  // namespace vyk
