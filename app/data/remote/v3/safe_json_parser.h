#pragma once

#include <QByteArrayView>
#include <optional>

#include "domain/json_fwd.h"

namespace vyk::v3 {

/// Strict JSON decoding (RFC 8259, as the JSON library reads it: a leading
/// byte-order mark is skipped, the last of repeated keys wins, positive
/// integers are unsigned) of valid UTF-8 text, with the large-id rule of
/// sanitizeBigIds applied while parsing: an integer of 16 or more digits
/// under a key of letters and "_" ending in "id" or "Id" becomes the text of
/// its digits. One pass, no copy of the text. Nothing for malformed text or
/// nesting deeper than kMaxDepth.
std::optional<Json> parseKeepingBigIds(QByteArrayView utf8);

inline constexpr int kMaxJsonDepth = 1000;

}  // namespace vyk::v3
