#pragma once

// Settings held in a map, for tests that need a settings store and no database.
#include <map>
#include <optional>

#include <QString>

#include "domain/repository/settings_repository.h"

namespace vyk::test {

class MemorySettings : public SettingsRepository {
public:
    std::optional<QString> get(const QString& key) override {
        auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void set(const QString& key, const QString& value) override { values[key] = value; }
    std::map<QString, QString> values;
};

}  // namespace vyk::test
