#pragma once

#include <QString>
#include <stdexcept>

namespace vyk {

/// An https address, or an http address of this computer (localhost,
/// 127.0.0.0/8, ::1): the only bases a password or token may be sent to.
bool isCredentialSafeBase(const QString& baseUrl);

/// An isCredentialSafeBase address that carries no user name or password:
/// the only kind of address the server may hand the terminal to open or
/// fetch (the back-office sign-in page, the update manifest).
bool isSafeServerGivenAddress(const QString& address);

/// A sign-in or a password-carrying request refused before anything was sent,
/// because its address is neither https nor this computer. `message()` is the
/// user's text in the language current when it was raised.
class InsecurePasswordOrigin : public std::runtime_error {
public:
    InsecurePasswordOrigin(const QString& baseUrl, const QString& message);
    const QString& baseUrl() const { return _baseUrl; }
    const QString& message() const { return _message; }

private:
    QString _baseUrl;
    QString _message;
};

/// Throws InsecurePasswordOrigin (with insecureSignInAddressText()) unless
/// `baseUrl` is isCredentialSafeBase.
void requirePasswordSafeOrigin(const QString& baseUrl);

/// The sign-in screen's text for a refused address, in the current language.
QString insecureSignInAddressText();

/// The text of a legacy-only feature refused because the legacy address is
/// not https, in the current language.
QString httpsLegacyAddressText();

}  // namespace vyk
