/*
 * Hands each settings read and write straight to the database object and keeps no copy of its own.
 */
#include "data/repositories/local_settings_repository.h"

#include "data/local/pos_database.h"

namespace vyk {

std::optional<QString> LocalSettingsRepository::get(const QString& key) {
    return _database.getSetting(key);
}

void LocalSettingsRepository::set(const QString& key, const QString& value) {
    _database.setSetting(key, value);
}

}  // namespace vyk
