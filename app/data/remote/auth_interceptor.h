#pragma once

#include <memory>

#include "data/remote/auth_strategy.h"
#include "data/remote/http_interceptor.h"

namespace vyk {

/// Applies one replaceable authentication strategy (none: nothing) to every
/// request whose address has the scheme, host and port of the client's base
/// address; requests to any other origin never carry the credentials.
class AuthInterceptor : public HttpInterceptor {
public:
    AuthInterceptor() = default;
    explicit AuthInterceptor(std::shared_ptr<const AuthStrategy> strategy) : _strategy(std::move(strategy)) {}

    const std::shared_ptr<const AuthStrategy>& strategy() const { return _strategy; }
    void setStrategy(std::shared_ptr<const AuthStrategy> strategy) { _strategy = std::move(strategy); }

    void onRequest(HttpRequest& request) override;

private:
    std::shared_ptr<const AuthStrategy> _strategy;
};

/// True while the legacy interceptor holds a Basic strategy: after a password
/// sign-in, until sign-out or a sign-in that brings its own token.
bool hasLegacyCredentials(const AuthInterceptor& legacyInterceptor);

}  // namespace vyk
