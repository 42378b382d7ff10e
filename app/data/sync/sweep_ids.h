#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vyk::db {
class PosDatabase;
}

namespace vyk {

/// The first column of the rows `selectSql` gives (with `key` bound), left
/// out those in `seen`.
QStringList unseenIds(db::PosDatabase& database, const QString& selectSql, const QString& key,
                      const QSet<QString>& seen);
/// Deletes, in one transaction and in chunks of `chunkSize` ids, the rows of
/// each table whose `idColumn` is one of `ids` and that meet `condition`
/// (SQL without outside input; empty for none).
void deleteIdsInChunks(db::PosDatabase& database, const QStringList& ids, int chunkSize, const QStringList& tables,
                       const QString& idColumn, const QString& condition = {});

}  // namespace vyk
