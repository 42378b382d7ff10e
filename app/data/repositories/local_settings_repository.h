#pragma once

#include <optional>

#include <QString>

namespace vyk {

namespace db {
class PosDatabase;
}

/// The settings key/value store of the local database, for the rest of the
/// application: exactly the database's getSetting and setSetting.
class LocalSettingsRepository {
public:
    explicit LocalSettingsRepository(db::PosDatabase& database) : _database(database) {}

    std::optional<QString> get(const QString& key);
    void set(const QString& key, const QString& value);

private:
    db::PosDatabase& _database;
};

}  // namespace vyk
