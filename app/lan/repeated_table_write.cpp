/*
 * Keeps what a write attempt stored as a row in table_write_attempts, so that a repeated request
 * can be answered without writing again. keepAttempt stores the JSON texts, and storedByAttempt
 * finds the row by its attempt id and decodes them back into documents. Both treat an empty id as
 * no attempt.
 */
#include "lan/repeated_table_write.h"

#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"

namespace vyk {

namespace {

/// How long an attempt is kept: far past the client's last repeat.
constexpr std::int64_t kAttemptKeptSeconds = 60 * 60;

}  // namespace

std::optional<AttemptStored> storedByAttempt(db::PosDatabase& database, const QString& attemptId,
                                             const QString& orderId) {
    if (attemptId.isEmpty()) return std::nullopt;
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT order_id, payload, rest_payload FROM table_write_attempts WHERE attempt_id = ?"),
        {attemptId});
    if (rows.empty()) return std::nullopt;
    const db::ResultRow& row = rows.front();
    // A row without an order_id differs from any given id too, so it is refused rather than
    // answered.
    if (row.text(u"order_id") != orderId) throw ReusedWriteAttempt();
    AttemptStored stored{.order = OrderJsonDto::decode(row.text(u"payload").value_or(QString())), .rest = {}};
    if (const std::optional<QString> rest = row.text(u"rest_payload")) stored.rest = OrderJsonDto::decode(*rest);
    return stored;
}

void keepAttempt(db::PosDatabase& database, const QString& attemptId, const QString& orderId, const QString& payload,
                 const std::optional<QString>& restPayload, const DateTime& now) {
    if (attemptId.isEmpty()) return;
    const std::int64_t seconds = db::toEpochSeconds(now);
    // Old rows are cleared with each kept attempt, so no timer is needed: at second 10000, those
    // written before 6400 go.
    database.execute(QStringLiteral("DELETE FROM table_write_attempts WHERE written_at < ?"),
                     {seconds - kAttemptKeptSeconds});
    database.execute(QStringLiteral("INSERT INTO table_write_attempts (attempt_id, order_id, payload, rest_payload, "
                                    "written_at) VALUES (?, ?, ?, ?, ?)"),
                     {attemptId, orderId, payload, db::textOrNull(restPayload), seconds});
}

}  // namespace vyk
