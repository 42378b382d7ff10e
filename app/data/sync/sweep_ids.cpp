#include "data/sync/sweep_ids.h"

#include <vector>

#include "data/local/pos_database.h"

namespace vyk {

QStringList unseenIds(db::PosDatabase& database, const QString& selectSql, const QString& key,
                      const QSet<QString>& seen) {
    const std::vector<db::SqlValue> args = key.isNull() ? std::vector<db::SqlValue>{} : std::vector<db::SqlValue>{key};
    QStringList ids;
    for (const db::ResultRow& row : database.rawSelect(selectSql, args)) {
        const QString id =
            row.size() > 0 && std::holds_alternative<QString>(row.at(0)) ? std::get<QString>(row.at(0)) : QString();
        if (!seen.contains(id)) ids.append(id);
    }
    return ids;
}

void deleteIdsInChunks(db::PosDatabase& database, const QStringList& ids, int chunkSize, const QStringList& tables,
                       const QString& idColumn, const QString& condition) {
    if (ids.isEmpty()) return;
    database.transaction([&] {
        for (qsizetype start = 0; start < ids.size(); start += chunkSize) {
            const QStringList chunk = ids.mid(start, chunkSize);
            const std::vector<db::SqlValue> values(chunk.cbegin(), chunk.cend());
            QString marks = QStringLiteral("?");
            for (qsizetype i = 1; i < chunk.size(); ++i) marks += QStringLiteral(", ?");
            QString where = QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" IN (") + marks + u')';
            if (!condition.isEmpty()) where += QStringLiteral(" AND ") + condition;
            for (const QString& table : tables) {
                database.rawUpdate(QStringLiteral("DELETE FROM ") + table + where, values, {table},
                                   db::UpdateKind::Delete);
            }
        }
    });
}

}  // namespace vyk
