/*
 * Derives salted PBKDF2 hashes from passwords and checks typed text against such a hash or against
 * a plain password. PasswordDigest::of() fills salt and hash, and matches() repeats the derivation
 * with the kept salt and iteration count, so the three fields are only of use together. Both
 * checks turn empty text away first and end in constantTimeEquals().
 */
#include "core/password_digest.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <stdexcept>

namespace vyk {

bool constantTimeEquals(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return difference == 0;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    if (iterations < 1) throw std::invalid_argument("iterations: must be >= 1");
    QByteArray derived;
    // The key is set once: the MAC keeps its padded key blocks across resets.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // One block gives 32 bytes, so a length of 40 takes two blocks, 64 bytes, cut to 40 at the
    // end. Block numbers start at 1 and go in big-endian, as PBKDF2 requires.
    for (quint32 block = 1; derived.size() < length; ++block) {
        const char counter[4] = {static_cast<char>((block >> 24) & 0xff), static_cast<char>((block >> 16) & 0xff),
                                 static_cast<char>((block >> 8) & 0xff), static_cast<char>(block & 0xff)};
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, sizeof counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // After the copy t and u share one buffer; data() detaches t, so the XOR below leaves u
        // intact as input for the next round.
        char* out = t.data();
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            const char* next = u.constData();
            for (qsizetype j = 0; j < t.size(); ++j) out[j] = static_cast<char>(out[j] ^ next[j]);
        }
        derived += t;
    }
    return derived.left(length);
}

PasswordDigest PasswordDigest::of(const QString& password, int iterations) {
    PasswordDigest digest;
    digest.iterations = iterations;
    if (password.isEmpty()) return digest;
    digest.salt.resize(16);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(digest.salt.data()),
                                         reinterpret_cast<quint32*>(digest.salt.data() + digest.salt.size()));
    digest.hash = pbkdf2Sha256(password.toUtf8(), digest.salt, iterations);
    return digest;
}

bool PasswordDigest::matches(const QString& typed) const {
    // A count below 1 is answered with false here, since pbkdf2Sha256() would throw for it.
    if (typed.isEmpty() || hash.isEmpty() || iterations < 1) return false;
    return constantTimeEquals(pbkdf2Sha256(typed.toUtf8(), salt, iterations, static_cast<int>(hash.size())), hash);
}

bool passwordMatches(const QString& typed, const QString& password) {
    if (typed.isEmpty() || password.isEmpty()) return false;
    return constantTimeEquals(typed.toUtf8(), password.toUtf8());
}

}  // namespace vyk
