#include "data/local/upload_holds.h"

#include <QUrl>
#include <algorithm>

#include "data/local/sql_database.h"
#include "data/remote/api_config.h"

namespace vyk {

namespace {

QString uploadHoldsOriginOf(const QString& url) {
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + parsed.host().toLower() + QLatin1Char(':') + QString::number(port);
}

}  // namespace

QString uploadServerOf(const ApiConfig& config) {
    if (config.orders == ApiBackend::v3) {
        return uploadHoldsOriginOf(config.v3BaseUrl.trimmed().isEmpty() ? ApiConfig::defaultV3BaseUrl()
                                                                         : config.v3BaseUrl);
    }
    return uploadHoldsOriginOf(config.legacyBaseUrl);
}

namespace db::upload_holds {

// The spans are a handful of rows (one per server change), so reading them
// per item costs next to nothing; with no change ever made there are none
// and every item is free. The current server is the last span's; "IS NOT"
// because a span of an upgraded file may name no server yet.
#define VYK_CURRENT_UPLOAD_SERVER "(SELECT server FROM upload_spans ORDER BY span_id DESC LIMIT 1)"
#define VYK_QUEUE_ROW_SPAN \
    "(SELECT min(span_id) FROM upload_spans WHERE last_queue_id >= sync_queue.id)"

const QString kQueueRowFree = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM upload_spans AS row_span WHERE row_span.span_id = " VYK_QUEUE_ROW_SPAN
    " AND row_span.server IS NOT " VYK_CURRENT_UPLOAD_SERVER ")");
const QString kQueueRowHeldFor = QStringLiteral(
    "(SELECT row_span.server FROM upload_spans AS row_span WHERE row_span.span_id = " VYK_QUEUE_ROW_SPAN
    " AND row_span.server IS NOT " VYK_CURRENT_UPLOAD_SERVER ")");
// A customer marked before the first change has no span: it is the first one's.
const QString kCustomerFree = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM upload_spans AS customer_span WHERE customer_span.span_id = "
    "COALESCE(upload_span, (SELECT min(span_id) FROM upload_spans)) "
    "AND customer_span.server IS NOT " VYK_CURRENT_UPLOAD_SERVER ")");

#undef VYK_QUEUE_ROW_SPAN
#undef VYK_CURRENT_UPLOAD_SERVER

std::vector<QueueIdRange> currentQueueRanges(SqlDatabase& database, std::int64_t after) {
    const auto spans =
        database.rawSelect(QStringLiteral("SELECT server, last_queue_id FROM upload_spans ORDER BY span_id"));
    if (spans.empty()) return {QueueIdRange{after, std::nullopt}};
    const std::optional<QString> current = spans.back().text(u"server");
    std::vector<QueueIdRange> ranges;
    const auto add = [&](std::int64_t from, std::optional<std::int64_t> upTo) {
        from = std::max(from, after);
        if (upTo && *upTo <= from) return;
        if (!ranges.empty() && ranges.back().upTo == from) {
            ranges.back().upTo = upTo;  // spans next to each other read as one
        } else {
            ranges.push_back({from, upTo});
        }
    };
    std::int64_t start = 0;
    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        const std::int64_t end = std::max(start, spans[i].integer(u"last_queue_id").value_or(start));
        if (spans[i].text(u"server") == current) add(start, end);
        start = end;
    }
    add(start, std::nullopt);  // the current span: every id queued since the last change
    return ranges;
}

std::int64_t countHoldable(SqlDatabase& database) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT (SELECT count(*) FROM sync_queue WHERE sync_status IN ('PENDING', 'FAILED') AND %1) "
                       "+ (SELECT count(*) FROM customers WHERE is_dirty = 1 AND %2) AS n")
            .arg(kQueueRowFree, kCustomerFree));
    return rows.empty() ? 0 : rows.front().integer(u"n").value_or(0);
}

void onServerChange(SqlDatabase& database, const QString& left, const QString& current) {
    if (left == current) return;
    database.transaction([&] {
        // Queue ids are never given twice (AUTOINCREMENT): every row queued
        // from now on has an id above this one, whatever was deleted.
        const auto issued =
            database.rawSelect(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'sync_queue'"));
        const std::int64_t lastQueued = issued.empty() ? 0 : issued.front().integer(u"seq").value_or(0);
        const auto last = database.rawSelect(
            QStringLiteral("SELECT span_id, server FROM upload_spans ORDER BY span_id DESC LIMIT 1"));
        std::int64_t closing = 0;
        if (last.empty()) {
            // The first change: everything made so far was the server left's.
            closing = 1;
            database.execute(QStringLiteral("INSERT INTO upload_spans (span_id, server) VALUES (1, ?)"), {left});
        } else {
            closing = last.front().integer(u"span_id").value_or(0);
            // Spans of an upgraded file name no server until this first change
            // after the upgrade: they were the current one's then, the one left.
            if (!last.front().text(u"server")) {
                database.execute(QStringLiteral("UPDATE upload_spans SET server = ? WHERE server IS NULL"), {left});
            }
        }
        // A row already held for another server stays in its own span; what
        // was made for `current` in an earlier span is free again at once,
        // as the queries compare each span's server with the last one's.
        database.execute(QStringLiteral("UPDATE upload_spans SET server = ?, last_queue_id = ? WHERE span_id = ?"),
                         {left, lastQueued, closing});
        database.rawUpdate(QStringLiteral("INSERT INTO upload_spans (span_id, server) VALUES (?, ?)"),
                           {closing + 1, current}, {QStringLiteral("upload_spans"), QStringLiteral("sync_queue")},
                           UpdateKind::Insert);
    });
}

void createCustomerMarkTriggers(SqlDatabase& database) {
    // A customer written already marked (a new local one) or marked later
    // takes the current span; one written with its span (brought back from
    // another account's stash) keeps it. No span yet: it stays null, the
    // first span's once the server changes.
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS customers_upload_span_on_insert AFTER INSERT ON customers "
        "WHEN NEW.is_dirty = 1 AND NEW.upload_span IS NULL BEGIN "
        "UPDATE customers SET upload_span = (SELECT max(span_id) FROM upload_spans) "
        "WHERE customer_id = NEW.customer_id; END"));
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS customers_upload_span_on_mark AFTER UPDATE OF is_dirty ON customers "
        "WHEN NEW.is_dirty = 1 AND OLD.is_dirty = 0 BEGIN "
        "UPDATE customers SET upload_span = (SELECT max(span_id) FROM upload_spans) "
        "WHERE customer_id = NEW.customer_id; END"));
}

}  // namespace db::upload_holds
}  // namespace vyk
