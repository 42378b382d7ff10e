#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/local/sql_value.h"

namespace vyk::db {
class PosDatabase;
}

namespace vyk {

/// Which rows of a table a sweep reads: `idColumn` of the rows of `table`
/// that meet `condition` (SQL without outside input, with `args` bound).
struct SweepSource {
    QString table;
    QString idColumn;
    QString condition;
    std::vector<db::SqlValue> args;
};

/// The ids of the source's rows, left out those in `seen`. They are read in
/// rowid order, `chunkSize` rows at a time, with a return to the event loop
/// between chunks (after which `betweenChunks` runs and may throw to stop), so
/// a large table never stalls the screens. A row written meanwhile is read
/// or not as its rowid falls. It keeps no copy of `seen` once it has ended.
QCoro::Task<QStringList> unseenIds(std::shared_ptr<db::PosDatabase> database, SweepSource source, QSet<QString> seen,
                                   int chunkSize, std::function<void()> betweenChunks);
/// Makes room in `seen` for the ids of a pull of `total` rows (the server's
/// count; none when unknown, at most a million): a set grown page by page is
/// copied into a larger table each time it doubles, some 25 ms at 130 000 ids.
void reserveForTotal(QSet<QString>& seen, std::int64_t total);
/// Empties `ids` (taken over, so it must not be shared) `chunkSize` entries
/// at a time with a return to the event loop between chunks: freeing a pull's
/// hundreds of thousands of ids at once stalls the screens as long as reading
/// them would. A set another holder still shares is left to that holder.
QCoro::Task<void> releaseInChunks(QSet<QString> ids, int chunkSize);
/// Deletes, in one transaction and in chunks of `chunkSize` ids, the rows of
/// each table whose `idColumn` is one of `ids` and that meet `condition`
/// (SQL without outside input; empty for none). Gives the number of rows
/// deleted from the first table.
std::int64_t deleteIdsInChunks(db::PosDatabase& database, const QStringList& ids, int chunkSize,
                               const QStringList& tables, const QString& idColumn, const QString& condition = {});

}  // namespace vyk
