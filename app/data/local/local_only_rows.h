#pragma once

#include <QSet>
#include <QString>

namespace vyk {

namespace db {
class PosDatabase;
}

/// The rows that exist only on this terminal: promotions edited here and
/// products saved without a product-write gateway. The master-data pull
/// neither sweeps nor replaces them, so a manager's local edit survives the
/// next pull. The marks are kept in the settings table, one key per table.
class LocalOnlyRows {
public:
    enum class Kind { Product, Promotion };

    explicit LocalOnlyRows(db::PosDatabase& database) : _database(database) {}

    QSet<QString> ids(Kind kind) const;
    bool contains(Kind kind, const QString& id) const;
    void mark(Kind kind, const QString& id);
    /// The row is the server's again (or gone): pulls may touch it.
    void unmark(Kind kind, const QString& id);

    static QString settingKey(Kind kind);

private:
    void store(Kind kind, const QSet<QString>& ids);

    db::PosDatabase& _database;
};

}  // namespace vyk
