/*
 * Lets callers read and write text settings by key without depending on how they are stored.
 */
#pragma once

#include <optional>

#include <QString>

namespace vyk {

/// The device's key/value settings.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    virtual std::optional<QString> get(const QString& key) = 0;
    virtual void set(const QString& key, const QString& value) = 0;
};

}  // namespace vyk
