#pragma once

#include <QString>
#include <exception>

#include "core/session.h"
#include "domain/catalog/credentials.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;

/// Signs in with the typed credentials: registers the password as a log
/// secret before anything is sent, asks the auth gateway, hands the
/// credentials to the HTTP layer, remembers the identity, sets a session
/// without a store and the account's feature switches. `credentials` are as
/// typed; the domain and user name are trimmed here, the password is not.
///
/// A failure after the credentials were handed over takes back the token, the
/// legacy credentials and the session it set, so a half sign-in leaves nothing
/// behind. Failing to remember the identity is only a warning.
QCoro::Task<Session> signInWithPassword(ProviderContainer& container, Credentials credentials);

/// The message for a failed sign-in (logged with tag "auth" as it is made).
QString signInFailureText(std::exception_ptr failure);

/// "Cannot reach the server." / "the server returned error N" texts shared by
/// the sign-in and password-reset screens; none for a failure that is not an
/// HTTP error, and none for a refusal status (400, 401, 403, 422) when
/// `refusalMeansCredentials` (sign-in then names the credentials instead).
std::optional<QString> httpFailureText(std::exception_ptr failure, bool refusalMeansCredentials);

}  // namespace vyk
