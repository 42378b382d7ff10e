#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace vyk {

/// Holds the current API's bearer token (none when signed out). It lives only
/// in memory; setting a token registers it and its pieces as log secrets.
class AuthTokenNotifier : public QObject {
    Q_OBJECT
public:
    explicit AuthTokenNotifier(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QString>& state() const { return _token; }

    /// Stores the token (none clears it). A token is first registered with the
    /// log as a secret, whole and then each "."-separated piece of 8
    /// characters or more, so it can never reach a log file.
    void set(const std::optional<QString>& token);

    /// Registers a bearer token with the log as a secret, whole and each
    /// "."-separated piece of 8 characters or more. Called wherever a token
    /// arrives, before anything could log it.
    static void registerSecret(const QString& token);

signals:
    /// Emitted when the token changes.
    void changed(const std::optional<QString>& token);

private:
    std::optional<QString> _token;
};

}  // namespace vyk
