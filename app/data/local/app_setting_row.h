#pragma once

#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"

namespace vyk::db {

/// One row of app_settings: a key and its text value.
struct AppSetting {
    QString key;
    QString value;

    static const TableSchema& schema() { return AppSettingsTable::tableSchema(); }
    static constexpr auto fields() { return std::tuple{&AppSetting::key, &AppSetting::value}; }
    bool operator==(const AppSetting& other) const { return rowEquals(*this, other); }
};

/// What a write to app_settings sets.
struct AppSettingsCompanion {
    Value<QString> key = {};
    Value<QString> value = {};
    Value<std::int64_t> rowid = {};

    /// Both columns are required on insert.
    static AppSettingsCompanion insert(QString key, QString value, Value<std::int64_t> rowid = {}) {
        return {std::move(key), std::move(value), std::move(rowid)};
    }

    static const TableSchema& schema() { return AppSettingsTable::tableSchema(); }
    static constexpr auto fields() { return std::tuple{&AppSettingsCompanion::key, &AppSettingsCompanion::value}; }
    bool operator==(const AppSettingsCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
