/*
 * Registers a token as a log secret before storing and announcing it, so a listener that logs it
 * is already covered.
 */
#include "data/remote/auth_token_notifier.h"

#include "domain/log_secrets.h"

namespace vyk {

void AuthTokenNotifier::set(const std::optional<QString>& token) {
    if (token) registerSecret(*token);
    if (token == _token) return;
    _token = token;
    emit changed(_token);
}

void AuthTokenNotifier::registerSecret(const QString& token) {
    log::addSecret(token);
    // With a minimum of 8, "abcdefgh.xyz" registers the whole text and "abcdefgh", but not "xyz".
    for (const QString& piece : token.split(QLatin1Char('.')))
        if (piece.size() >= log::kSecretMinLength) log::addSecret(piece);
}

}  // namespace vyk
