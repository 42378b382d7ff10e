/*
 * Finds the staff member whose stored hash equals the hash of the entered card or PIN, using only
 * the bundle. The input is hashed once with the bundle's shared salt and then compared with each
 * entry, so the slow PIN hash runs once per attempt, not once per person. A card that is not empty
 * takes precedence, and the PIN is then not looked at. The two hash functions at the end use the
 * same steps as the match and give the hex form that it reads.
 */
#include "core/counter/offline_counter_verifier.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include "core/password_digest.h"
#include "domain/counter/counter_staff_bundle.h"

namespace vyk {
namespace {

constexpr qsizetype kDigestBytes = 32;

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

/// The 32 bytes a stored hash stands for; none unless it is 64 hex digits.
std::optional<QByteArray> digestOf(const std::optional<QString>& hex) {
    // Length and digits are checked first because fromHex skips invalid characters instead of
    // failing, which would turn a damaged hash into other bytes.
    if (!hex || hex->size() != 2 * kDigestBytes) return std::nullopt;
    for (QChar c : *hex)
        if (!isHexDigit(c)) return std::nullopt;
    return QByteArray::fromHex(hex->toLatin1());
}

/// Takes the same time wherever the two digests differ.
bool sameDigest(const std::optional<QByteArray>& stored, const QByteArray& computed) {
    if (!stored || stored->size() != kDigestBytes || computed.size() != kDigestBytes) return false;
    unsigned char difference = 0;
    // Differences are gathered over all bytes instead of stopping at the first, so the result is
    // zero only when every byte agrees.
    for (qsizetype i = 0; i < kDigestBytes; ++i)
        difference |= static_cast<unsigned char>(stored->at(i) ^ computed.at(i));
    return difference == 0;
}

QByteArray cardDigest(const QString& card, const QByteArray& salt) {
    // Normalised before hashing, so a swipe with track marks or lower-case letters gives the same
    // digest as the plain number.
    return QMessageAuthenticationCode::hash(OfflineCounterVerifier::normalizeCard(card).toUtf8(), salt,
                                            QCryptographicHash::Sha256);
}

}  // namespace

OfflineCounterMatch OfflineCounterVerifier::match(const std::optional<CounterStaffBundle>& bundle,
                                                  const std::optional<QString>& card, const DateTime& now,
                                                  const std::optional<QString>& pin) {
    if (!bundle || !bundle->usableAt(now)) return OfflineBundleExpired{};
    const QList<CounterBundleStaff>& staff = bundle->staff;
    // Every entry is compared, whatever comes first, so the time taken tells
    // nothing about who matched.
    if (card && !card->isEmpty()) {
        const QByteArray computed = cardDigest(*card, bundle->cardSalt);
        qsizetype found = -1;
        for (qsizetype i = 0; i < staff.size(); ++i) {
            const bool same = sameDigest(digestOf(staff[i].cardOfflineHash), computed);
            // If two entries carry the same card, the first in the list wins; the loop still runs
            // to its end.
            if (same && found < 0) found = i;
        }
        if (found < 0) return OfflineNoMatch{};
        return OfflineMatched{staff[found].toOperator()};
    }
    if (!pin || pin->isEmpty()) return OfflineNoMatch{};
    const QByteArray computed = pbkdf2Sha256(pin->toUtf8(), bundle->pinSalt, bundle->pinIterations);
    qsizetype found = -1;
    for (qsizetype i = 0; i < staff.size(); ++i) {
        const bool same = sameDigest(digestOf(staff[i].pinOfflineHash), computed);
        const QString& status = staff[i].pinStatus;
        // An entry with another status never matches, even with the right PIN, and does not hide a
        // later entry that has the same PIN and counts.
        const bool counts = status == QLatin1String("active") || status == QLatin1String("temporary");
        if (same && counts && found < 0) found = i;
    }
    if (found < 0) return OfflineNoMatch{};
    // Checked only after the PIN has matched, so this answer means the temporary PIN was entered
    // correctly.
    if (staff[found].pinStatus == QLatin1String("temporary")) return OfflineTempPinNeedsNetwork{};
    return OfflineMatched{staff[found].toOperator()};
}

QString OfflineCounterVerifier::pinOfflineHash(const QString& pin, const QByteArray& pinSalt, int iterations) {
    return QString::fromLatin1(pbkdf2Sha256(pin.toUtf8(), pinSalt, iterations).toHex());
}

QString OfflineCounterVerifier::cardOfflineHash(const QString& card, const QByteArray& cardSalt) {
    return QString::fromLatin1(cardDigest(card, cardSalt).toHex());
}

QString OfflineCounterVerifier::normalizeCard(const QString& card) {
    // For example "%ab 12?" becomes "AB12". Spaces inside the text go too, not only those at its
    // ends.
    QString text = card;
    text.remove(QRegularExpression(QStringLiteral("[%;?\\\\ \\r\\n]")));
    return text.toUpper();
}

}  // namespace vyk
