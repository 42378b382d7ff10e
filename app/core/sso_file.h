#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

#include "domain/date_time.h"

namespace vyk {

/// Why a sign-in from a hand-off file failed.
enum class SsoFailureCode {
    fileRejected,
    badFormat,
    notAllV3,
    apiMismatch,
    tokenExpired,
    authFailed,
    domainMismatch,
    network
};
/// "file_rejected", "bad_format", ... as used in texts and logs.
QString ssoFailureKey(SsoFailureCode code);

/// The error a hand-off file read or sign-in fails with. Details never quote
/// the file's content or its path.
class SsoFailure : public std::runtime_error {
public:
    SsoFailure(SsoFailureCode code, QString detail = {});
    SsoFailureCode code() const { return _code; }
    QString detail() const { return _detail; }
    /// "SsoFailure(key: detail)", or "SsoFailure(key)" without a detail.
    QString text() const;

private:
    SsoFailureCode _code;
    QString _detail;
};

/// The claims read from the token's middle part (the signature is the server's business).
struct SsoTokenClaims {
    QString sub;
    QString accountNo;
    std::int64_t exp = 0;  ///< seconds since 1970 UTC
    DateTime expiresAt() const { return DateTime::fromMicrosecondsSinceEpoch(exp * 1'000'000, true); }
    bool operator==(const SsoTokenClaims&) const = default;
};

/// What a hand-off file says, checked and trimmed.
struct SsoFilePayload {
    QString token;
    QString apiBase;
    std::optional<QString> domain;
    std::optional<QString> locationId;
    SsoTokenClaims claims;
    std::optional<QString> nonce;
};

/// The hand-off path from the arguments ("--sso-file <path>", "--sso-file=<path>";
/// "" when the option has no value) or else from VYK_SSO_FILE; none without either.
std::optional<QString> parseSsoFileArg(const QStringList& arguments);

/// The claims of a JSON Web Token: three non-empty parts, the middle one
/// base64url (padded or not) of a JSON object with an "exp". Throws SsoFailure
/// (badFormat).
SsoTokenClaims decodeJwtClaims(const QString& token);

/// Reads a hand-off file once. The file must lie in the user's home folder
/// (HOME here; USERPROFILE on Windows), be a regular file of the current user,
/// at most 16 KiB, and modified within the last minute. It is opened without
/// following a link and checked and read through that one descriptor; once its
/// place is accepted it is deleted, whatever the outcome.
class SsoFileReader {
public:
    static constexpr qint64 kMaxBytes = 16384;
    static constexpr std::int64_t kMaxAgeSeconds = 60;
    static constexpr std::int64_t kMaxFutureSeconds = 5;
    static constexpr std::int64_t kMinTokenLifeSeconds = 60;

    using Clock = std::function<DateTime()>;
    using DeleteFailed = std::function<void(const QString& error)>;

    /// The user the file must belong to; none means the process's own.
    using OwnerId = std::optional<unsigned>;

    explicit SsoFileReader(Clock clock = &DateTime::nowUtc, DeleteFailed onDeleteFailed = {}, OwnerId owner = {});

    /// The checked payload; throws SsoFailure. The token is registered as a
    /// log secret as soon as it is read.
    SsoFilePayload read(const QString& path) const;

private:
    SsoFilePayload parseContent(const QByteArray& bytes) const;
    bool fresh(const DateTime& time) const;

    Clock _clock;
    DeleteFailed _onDeleteFailed;
    OwnerId _owner;
};

}  // namespace vyk
