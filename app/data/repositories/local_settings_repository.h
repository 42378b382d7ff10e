#pragma once

#include <optional>

#include <QString>

#include "domain/repository/settings_repository.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The settings key/value store of the local database, for the rest of the
/// application: exactly the database's getSetting and setSetting.
class LocalSettingsRepository : public SettingsRepository {
public:
    explicit LocalSettingsRepository(db::PosDatabase& database) : _database(database) {}

    std::optional<QString> get(const QString& key) override;
    void set(const QString& key, const QString& value) override;

private:
    db::PosDatabase& _database;
};

}  // namespace vyk
