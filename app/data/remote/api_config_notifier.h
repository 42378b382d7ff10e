#pragma once

#include <QObject>

#include "data/remote/api_config.h"

namespace vyk {

/// Holds the published API configuration. It has no operations of its own:
/// start-up and the device settings' save replace its state, and the HTTP
/// clients and gateway providers rebuild themselves on `changed`.
class ApiConfigNotifier : public QObject {
    Q_OBJECT
public:
    explicit ApiConfigNotifier(QObject* parent = nullptr) : QObject(parent) {}

    const ApiConfig& state() const { return _state; }
    /// Publishes a configuration; watchers hear of it only when it differs.
    void setState(const ApiConfig& config) {
        if (config == _state) return;
        _state = config;
        emit changed(_state);
    }

signals:
    void changed(const vyk::ApiConfig& config);

private:
    ApiConfig _state = ApiConfig::defaults();
};

}  // namespace vyk
