/*
 * Writes the JSON text of a save by joining strings and reads the same shape back with a cursor,
 * key by key in the order written. The reader finishes by writing its result again, so the two
 * functions must change together.
 */
#include "lan/lan_save_body.h"

#include <string_view>
#include <utility>

#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/json_cursor.h"

namespace vyk {

QByteArray lanSaveBodyText(const SaleDocument& order, bool finalized, const QString& attemptId) {
    QByteArray body =
        "{\"order\":" + OrderJsonDto::encode(order) +
        (finalized ? QByteArrayLiteral(",\"finalized\":true") : QByteArrayLiteral(",\"finalized\":false"));
    if (!attemptId.isEmpty()) body += ",\"attemptId\":" + json::dump(json::fromQString(attemptId));
    return body + '}';
}

std::optional<LanSaveBody> readEncodedLanSaveBody(const QByteArray& body) {
    json::JsonCursor cursor(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    if (!cursor.take('{') || !cursor.key("order")) return std::nullopt;
    std::optional<SaleDocument> order = OrderJsonDto::readEncoded(cursor);
    if (!order || !cursor.take(',') || !cursor.key("finalized")) return std::nullopt;
    LanSaveBody read;
    if (cursor.word("true"))
        read.finalized = true;
    else if (!cursor.word("false"))
        return std::nullopt;
    // The id may be absent, as in an open save; a comma followed by another key gives no result.
    if (cursor.take(',')) {
        std::string_view attempt;
        std::string scratch;
        if (!cursor.key("attemptId") || !cursor.string(attempt, scratch)) return std::nullopt;
        read.attemptId = QString::fromUtf8(attempt.data(), static_cast<qsizetype>(attempt.size()));
    }
    if (!cursor.take('}') || !cursor.atEnd()) return std::nullopt;
    read.order = std::move(*order);
    // White space between tokens still parses, but the bytes then differ and the flag stays false.
    read.readsBackSame = body == lanSaveBodyText(read.order, read.finalized, read.attemptId);
    return read;
}

}  // namespace vyk
