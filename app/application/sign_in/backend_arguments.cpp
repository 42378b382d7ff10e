/*
 * Reads service choices and addresses from the command line and lays them over an existing
 * configuration. Addresses must pass isLoopbackAddress, and a refused value goes to the caller's
 * list, when one is given, as "flag=value". Callers get nothing back when no value was accepted,
 * so they can keep what they have.
 */
#include "application/sign_in/backend_arguments.h"

#include <QHostAddress>
#include <QUrl>

namespace vyk {
namespace {

/// "--name=value" or "--name value"; none when absent.
std::optional<QString> argumentValue(const QStringList& arguments, const QString& flag) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The "=" is part of the match, so a longer flag with the same beginning is not taken for
        // this one. The first match wins, and a bare flag at the end of the list counts as absent.
        if (arguments[i].startsWith(flag + QLatin1Char('='))) return arguments[i].mid(flag.size() + 1);
        if (arguments[i] == flag && i + 1 < arguments.size()) return arguments[i + 1];
    }
    return std::nullopt;
}

std::optional<ApiBackend> backendNamed(const QString& name) {
    for (ApiBackend backend : {ApiBackend::legacy, ApiBackend::modern, ApiBackend::v3})
        if (apiBackendName(backend) == name) return backend;
    return std::nullopt;
}

}  // namespace

bool isLoopbackAddress(const QString& address) {
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    if (url.host() == QLatin1String("localhost")) return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

std::optional<ApiConfig> apiConfigFromArguments(const ApiConfig& current, const QStringList& arguments,
                                                QStringList* ignored) {
    ApiConfig config = current;
    bool changed = false;
    const auto refuse = [ignored](const QString& flag, const QString& value) {
        if (ignored) ignored->append(flag + QLatin1Char('=') + value);
    };
    if (const auto name = argumentValue(arguments, QStringLiteral("--backend"))) {
        if (const auto backend = backendNamed(*name)) {
            config = config.copyWith(*backend, *backend, *backend, *backend);
            changed = true;
        } else {
            refuse(QStringLiteral("--backend"), *name);
        }
    }
    const auto address = [&](const QString& flag, QString& target) {
        const auto value = argumentValue(arguments, flag);
        if (!value) return;
        if (!isLoopbackAddress(*value)) {
            refuse(flag, *value);
            return;
        }
        target = value->endsWith(QLatin1Char('/')) ? *value : *value + QLatin1Char('/');
        changed = true;
    };
    address(QStringLiteral("--legacy-base"), config.legacyBaseUrl);
    address(QStringLiteral("--modern-base"), config.modernBaseUrl);
    // The flag records an accepted value, not a difference: naming the service already in use
    // still returns a configuration.
    if (!changed) return std::nullopt;
    return config;
}

std::optional<QString> supportChatBaseFromArguments(const QStringList& arguments, QStringList* ignored) {
    const QString flag = QStringLiteral("--support-chat-base");
    const auto value = argumentValue(arguments, flag);
    if (!value) return std::nullopt;
    if (!isLoopbackAddress(*value)) {
        if (ignored) ignored->append(flag + QLatin1Char('=') + *value);
        return std::nullopt;
    }
    // Returned as typed; unlike the base addresses above, it gets no closing "/".
    return value;
}

}  // namespace vyk
