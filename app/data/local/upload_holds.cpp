#include "data/local/upload_holds.h"

#include <QUrl>

#include "data/local/pos_database.h"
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

// Both sides compared as text, so the primary key answers the lookup.
const QString kQueueRowFree = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM upload_holds WHERE upload_holds.item_kind = 'queue' "
    "AND upload_holds.item_id = CAST(id AS TEXT))");
const QString kCustomerFree = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM upload_holds WHERE upload_holds.item_kind = 'customer' "
    "AND upload_holds.item_id = customer_id)");

std::int64_t countHoldable(PosDatabase& database) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT (SELECT count(*) FROM sync_queue WHERE sync_status IN ('PENDING', 'FAILED') AND %1) "
                       "+ (SELECT count(*) FROM customers WHERE is_dirty = 1 AND %2) AS n")
            .arg(kQueueRowFree, kCustomerFree));
    return rows.empty() ? 0 : rows.front().integer(u"n").value_or(0);
}

void onServerChange(PosDatabase& database, const QString& left, const QString& current) {
    if (left == current) return;
    database.transaction([&] {
        // Held first (a row already held for another server keeps that one),
        // then freed: a row held for the server set again goes now.
        database.execute(QStringLiteral("INSERT OR IGNORE INTO upload_holds (item_kind, item_id, server) "
                                        "SELECT 'queue', CAST(id AS TEXT), ? FROM sync_queue "
                                        "WHERE sync_status IN ('PENDING', 'FAILED')"),
                         {left});
        database.execute(QStringLiteral("INSERT OR IGNORE INTO upload_holds (item_kind, item_id, server) "
                                        "SELECT 'customer', customer_id, ? FROM customers WHERE is_dirty = 1"),
                         {left});
        // The rows' own marks follow the holds (the drain's index reads
        // them): every waiting row is held now, less those freed below.
        database.execute(QStringLiteral("UPDATE sync_queue SET held = 1 WHERE held = 0 AND sync_status IN "
                                        "('PENDING', 'FAILED')"));
        database.execute(QStringLiteral("UPDATE sync_queue SET held = 0 WHERE held = 1 AND CAST(id AS TEXT) IN "
                                        "(SELECT item_id FROM upload_holds WHERE item_kind = 'queue' AND server = ?)"),
                         {current});
        database.rawUpdate(QStringLiteral("DELETE FROM upload_holds WHERE server = ?"), {current},
                           {QStringLiteral("upload_holds"), QStringLiteral("sync_queue")},
                           UpdateKind::Delete);
    });
}

}  // namespace db::upload_holds
}  // namespace vyk
