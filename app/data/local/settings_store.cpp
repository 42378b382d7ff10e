// The key/value settings operations of PosDatabase.
#include "data/local/app_setting_row.h"
#include "data/local/pos_database.h"
#include "domain/json.h"

namespace vyk::db {

std::optional<QString> PosDatabase::getSetting(const QString& key) {
    const auto& settings = appSettings();
    auto row = selectSingleOrNone<AppSetting>(settings, {.where = settings.column(u"key").equals(key)});
    if (!row) return std::nullopt;
    // An empty text comes back as such, so nullopt means only that the key has no row.
    return row->value;
}

void PosDatabase::setSetting(const QString& key, const QString& value) {
    insertOrUpdate(appSettings(), AppSettingsCompanion::insert(key, value));
}

// A missing setting gives nullopt, but a stored text that does not parse, or that parses to
// something other than an object, such as 5 or [1], throws SettingFormatError. Callers can so tell
// a damaged setting from an absent one.
std::optional<Json> PosDatabase::getJsonSetting(const QString& key) {
    const std::optional<QString> text = getSetting(key);
    if (!text) return std::nullopt;
    Json value;
    try {
        value = Json::parse(text->toStdString());
    } catch (const Json::exception& error) {
        throw SettingFormatError("setting " + key.toStdString() + " is not JSON: " + error.what());
    }
    if (!value.is_object()) {
        throw SettingFormatError("setting " + key.toStdString() + " is not a JSON object but " + value.type_name());
    }
    return value;
}

}  // namespace vyk::db
