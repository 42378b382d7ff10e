#include "data/sync/sweep_ids.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "data/local/pos_database.h"

namespace vyk {

QCoro::Task<QStringList> unseenIds(std::shared_ptr<db::PosDatabase> database, SweepSource source, QSet<QString> seen,
                                   int chunkSize, std::function<void()> betweenChunks) {
    // Keyed on rowid: each chunk starts where the last one ended in the
    // table's own b-tree, whatever indexes the condition could use.
    const QString sql = QStringLiteral("SELECT rowid, ") + source.idColumn + QStringLiteral(" FROM ") + source.table +
                        QStringLiteral(" WHERE rowid > ? AND (") +
                        (source.condition.isEmpty() ? QStringLiteral("1") : source.condition) +
                        QStringLiteral(") ORDER BY rowid LIMIT ") + QString::number(chunkSize);
    QStringList ids;
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    while (true) {
        std::vector<db::SqlValue> args{after};
        args.insert(args.end(), source.args.cbegin(), source.args.cend());
        const std::vector<db::ResultRow> rows = database->rawSelect(sql, args);
        for (const db::ResultRow& row : rows) {
            after = std::get<std::int64_t>(row.at(0));
            const QString id = std::holds_alternative<QString>(row.at(1)) ? std::get<QString>(row.at(1)) : QString();
            if (!seen.contains(id)) ids.append(id);
        }
        if (static_cast<int>(rows.size()) < chunkSize) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (betweenChunks) betweenChunks();
    }
    // The caller goes on before this frame is gone: its copy of the seen ids
    // would make the caller's release copy them all first.
    seen = {};
    co_return ids;
}

void reserveForTotal(QSet<QString>& seen, std::int64_t total) {
    constexpr std::int64_t kMost = 1000000;  // a count claimed, not yet sent, takes no more memory
    if (total <= seen.capacity()) return;
    seen.reserve(static_cast<qsizetype>(std::min(total, kMost)));
}

QCoro::Task<void> releaseInChunks(QSet<QString> ids, int chunkSize) {
    // Coroutines that ended just before may still hold copies until the
    // event loop runs.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Freeing a set someone else still holds would copy it whole first: the
    // other holder frees it.
    if (!ids.isDetached()) co_return;
    while (!ids.isEmpty()) {
        auto it = ids.cbegin();
        for (int n = 0; n < chunkSize && it != ids.cend(); ++n) it = ids.erase(it);
        if (!ids.isEmpty()) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

std::int64_t deleteIdsInChunks(db::PosDatabase& database, const QStringList& ids, int chunkSize,
                               const QStringList& tables, const QString& idColumn, const QString& condition) {
    if (ids.isEmpty()) return 0;
    std::int64_t deleted = 0;
    database.transaction([&] {
        for (qsizetype start = 0; start < ids.size(); start += chunkSize) {
            const QStringList chunk = ids.mid(start, chunkSize);
            const std::vector<db::SqlValue> values(chunk.cbegin(), chunk.cend());
            QString marks = QStringLiteral("?");
            for (qsizetype i = 1; i < chunk.size(); ++i) marks += QStringLiteral(", ?");
            QString where = QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" IN (") + marks + u')';
            if (!condition.isEmpty()) where += QStringLiteral(" AND ") + condition;
            for (const QString& table : tables) {
                const std::int64_t changed = database.rawUpdate(QStringLiteral("DELETE FROM ") + table + where, values,
                                                                {table}, db::UpdateKind::Delete);
                if (table == tables.front()) deleted += changed;
            }
        }
    });
    return deleted;
}

}  // namespace vyk
