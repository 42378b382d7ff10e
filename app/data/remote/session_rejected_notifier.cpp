/*
 * Holds a flag that a refused session raises and a token change lowers, emitting changed only when
 * the value really flips.
 */
#include "data/remote/session_rejected_notifier.h"

#include "data/remote/auth_token_notifier.h"
#include "domain/log.h"

namespace vyk {

SessionRejectedNotifier::SessionRejectedNotifier(AuthTokenNotifier& token, QObject* parent) : QObject(parent) {
    connect(&token, &AuthTokenNotifier::changed, this, &SessionRejectedNotifier::reset);
}

void SessionRejectedNotifier::mark() {
    if (_rejected) return;
    log::warn(QStringLiteral("auth"), QStringLiteral("session rejected — sign-in required"));
    // Set before the signal so that slots reading state() see the new value.
    _rejected = true;
    emit changed(true);
}

void SessionRejectedNotifier::reset() {
    if (!_rejected) return;
    _rejected = false;
    emit changed(false);
}

}  // namespace vyk
