#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vyk {

/// True when both hold the same bytes; the time taken depends only on the
/// lengths, never on where they first differ.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

/// PBKDF2 with HMAC-SHA-256, `length` bytes of derived key. Throws
/// std::invalid_argument ("iterations: must be >= 1") for a count below 1.
/// Keeps no state between calls: safe on any thread.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

/// A salted, stretched hash of a password, kept in place of the password.
/// An empty password gives an empty digest, which nothing matches.
struct PasswordDigest {
    static constexpr int kIterations = 20000;

    QByteArray salt;
    int iterations = kIterations;
    QByteArray hash;  ///< empty: no password

    /// The digest of `password` with a fresh random salt.
    static PasswordDigest of(const QString& password, int iterations = kIterations);
    bool isEmpty() const { return hash.isEmpty(); }
    /// A non-empty typed text that hashes to the kept hash.
    bool matches(const QString& typed) const;

    bool operator==(const PasswordDigest&) const = default;
};

/// A typed text equals a store password: both non-empty, compared in constant time.
bool passwordMatches(const QString& typed, const QString& password);

}  // namespace vyk
