#pragma once

#include <QString>
#include <QStringList>

namespace vyk::test {

/// Every row of a one-column query on the database file at `path`, read
/// with the bare SQLite API, read-only (a null reads as "").
QStringList bareSqliteColumn(const QString& path, const char* sql);

}  // namespace vyk::test
