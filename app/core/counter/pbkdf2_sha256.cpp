/*
 * Derives a 32-byte key by chaining HMAC-SHA256: the first call covers the salt and the block
 * index, each later one the previous result, and all results are XORed together.
 */
#include "core/counter/pbkdf2_sha256.h"

#include <QMessageAuthenticationCode>
#include <stdexcept>

namespace vyk {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    if (iterations < 1) throw std::invalid_argument("iterations: must be >= 1");
    // The key is set once: the MAC keeps its padded key blocks across resets.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Block number 1 as four big-endian bytes.
    static const char blockIndex[4] = {0, 0, 0, 1};
    mac.addData(salt);
    mac.addData(blockIndex, sizeof blockIndex);
    QByteArray u = mac.result();
    QByteArray derived = u;
    // data() detaches the copy, so the XOR below leaves u alone.
    char* out = derived.data();
    // Round one is done above: 1 iteration skips the loop, 3 run it twice.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        const char* next = u.constData();
        for (int b = 0; b < 32; ++b) out[b] = char(out[b] ^ next[b]);
    }
    return derived;
}

}  // namespace vyk
