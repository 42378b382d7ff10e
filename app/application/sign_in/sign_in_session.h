#pragma once

#include <QString>

#include "core/session.h"

namespace vyk {

struct AuthResult;

/// The session a sign-in sets before a store is chosen. Password and hand-off
/// sign-ins build it the same way, so both get the same rights for the same
/// user: user type and roles per store come from the server's answer, the
/// store fields stay empty until the store selection fills them.
/// `accountDomain` is the domain the caller settled on.
Session signedInSession(const AuthResult& result, const QString& accountDomain, AuthSource source);

}  // namespace vyk
