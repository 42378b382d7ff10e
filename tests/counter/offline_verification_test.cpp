// The offline side of the counter lock: PBKDF2 and the card hash, the match
// against a staff bundle, card reading, and the bundle's limits.
#include <gtest/gtest.h>

#include "core/counter/counter_swipe_buffer.h"
#include "core/counter/offline_counter_matcher.h"
#include "core/counter/offline_counter_verifier.h"
#include "core/password_digest.h"
#include "counter/counter_test_support.h"

namespace vyk {
namespace {

using test::bundleOf;
using test::BundlePerson;

// Gives lower-case digits with no separators, so the expected literals below have to be written
// that way too.
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

TEST(Pbkdf2Sha256, MatchesPublishedVectorsAndQtsOwnDerivation) {
    // RFC 7914 section 11, the first 32 bytes of each derived key.
    EXPECT_EQ(hex(pbkdf2Sha256("passwd", "salt", 1)),
              QStringLiteral("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
    // With a count of 1 the first HMAC round is already the result; 80000 rounds also exercise the
    // chaining and XOR of the later ones.
    EXPECT_EQ(hex(pbkdf2Sha256("Password", "NaCl", 80000)),
              QStringLiteral("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"));
    // A password longer than a hash block is hashed first.
    const QByteArray longPassword(100, 'p');
    // 100 bytes exceed SHA-256's 64-byte block, so HMAC uses the password's digest as its key.
    // Qt's derivation is the reference here, asked for 32 bytes because the comparison covers the
    // whole key.
    EXPECT_EQ(pbkdf2Sha256(longPassword, "s", 3),
              QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, longPassword, "s", 3, 32));
}

TEST(Pbkdf2Sha256, RefusesACountBelowOne) {
    // Zero and a negative count both have to throw rather than return a key.
    EXPECT_THROW(pbkdf2Sha256("1234", "salt", 0), std::invalid_argument);
    EXPECT_THROW(pbkdf2Sha256("1234", "salt", -5), std::invalid_argument);
}

TEST(OfflineCounterVerifier, CardIsNormalisedBeforeItIsHashed) {
    // The sentinels, the space, the backslash and the line ending all go, and the letters become
    // upper case.
    EXPECT_EQ(OfflineCounterVerifier::normalizeCard(QStringLiteral("%ab 12;?\\\r\n")), QStringLiteral("AB12"));
    // Both spellings are passed in raw, so equal hashes show that cardOfflineHash normalises its
    // input itself.
    EXPECT_EQ(OfflineCounterVerifier::cardOfflineHash(QStringLiteral("card 0001"), test::kCardSalt),
              OfflineCounterVerifier::cardOfflineHash(QStringLiteral("CARD0001"), test::kCardSalt));
}

TEST(CounterSwipeBuffer, KeepsTheDigitsBetweenTheReadersSentinels) {
    CounterSwipeBuffer buffer;
    // Fed one key at a time, as a reader types. The empty string is a key that carries no text and
    // must leave the buffer unchanged.
    for (const QString& c : {QStringLiteral("%"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("?"),
                             QStringLiteral("\r"), QString()})
        buffer.add(c);
    EXPECT_EQ(buffer.enter(), QStringLiteral("12"));
    EXPECT_EQ(buffer.enter(), std::nullopt);  // emptied
    for (const QString& c : {QStringLiteral(";"), QStringLiteral("?"), QStringLiteral("\n")}) buffer.add(c);
    EXPECT_EQ(buffer.enter(), std::nullopt);  // only sentinels: nothing to submit
}

struct MatchCase {
    const char* name;
    QList<BundlePerson> staff;
    // An empty optional means no PIN was given, while QString() is a PIN that is present but
    // empty; the "empty PIN" case depends on that difference.
    std::optional<QString> pin;
    std::optional<QString> card;
    // The user id of the match, "temp", "none" or "expired".
    QString expected;
};

// Flattens the result variant to one string so that a table row can state it. Whatever the three
// checks do not name is reported as "expired", so an alternative added to the variant needs its
// own check here.
QString verdictOf(const OfflineCounterMatch& match) {
    if (const auto* matched = std::get_if<OfflineMatched>(&match)) return matched->counterOperator.userId;
    if (std::holds_alternative<OfflineTempPinNeedsNetwork>(match)) return QStringLiteral("temp");
    if (std::holds_alternative<OfflineNoMatch>(match)) return QStringLiteral("none");
    return QStringLiteral("expired");
}

TEST(OfflineCounterVerifier, MatchesByTheRulesOfTheBundle) {
    const QString none = QStringLiteral("none");
    const QString active = QStringLiteral("active");
    const QString temporary = QStringLiteral("temporary");
    // Each staff entry reads user id, PIN, card, status. Where two people share PIN 5555, list
    // order decides: a temporary entry ahead of an active one gives "temp", while an entry with
    // status none is skipped and the search goes on to user 2.
    const std::vector<MatchCase> cases{
        {"active PIN", {{"1", "1111", "", active}}, QStringLiteral("1111"), {}, "1"},
        {"wrong PIN", {{"1", "1111", "", active}}, QStringLiteral("1112"), {}, "none"},
        {"empty PIN", {{"1", "1111", "", active}}, QString(), {}, "none"},
        {"status none is passed over",
         {{"1", "5555", "", none}, {"2", "5555", "", active}},
         QStringLiteral("5555"),
         {},
         "2"},
        {"temporary first wins",
         {{"1", "5555", "", temporary}, {"2", "5555", "", active}},
         QStringLiteral("5555"),
         {},
         "temp"},
        {"card whatever the status", {{"1", "", "CARD1", none}}, {}, QStringLiteral(";card1?"), "1"},
        {"card ignores the PIN",
         {{"1", "1111", "CARD1", active}},
         QStringLiteral("1111"),
         QStringLiteral("CARD2"),
         "none"},
    };
    // About a day or more inside both ends of the bundle's validity, so the machine's time zone
    // cannot turn a case into "expired".
    const DateTime now = *DateTime::utc(2030, 1, 2);
    for (const MatchCase& c : cases) {
        const auto match = OfflineCounterVerifier::match(bundleOf(c.staff), c.card, now, c.pin);
        EXPECT_EQ(verdictOf(match), c.expected) << c.name;
    }
}

TEST(OfflineCounterVerifier, AHashThatIsNotSixtyFourHexDigitsNeverMatches) {
    Json json = test::bundleJson({{"1", "1111", "", "active"}});
    // Kept before the entry is damaged, because both broken variants are cut from the full hash.
    std::string hash = json["staff"][0]["pin_offline_hash"].get<std::string>();
    json["staff"][0]["pin_offline_hash"] = hash.substr(0, 62);  // a shortened hash
    json["staff"].push_back(json["staff"][0]);
    // The length is right this time, so only the check on the digits themselves can refuse it.
    json["staff"][1]["pin_offline_hash"] = hash.substr(0, 63) + "g";
    const auto bundle = CounterStaffBundle::fromJson(json);
    // The PIN is the correct one for both entries. "none" also shows that the bundle itself
    // loaded, since an absent bundle gives "expired".
    EXPECT_EQ(verdictOf(OfflineCounterVerifier::match(bundle, {}, *DateTime::utc(2030, 1, 2), QStringLiteral("1111"))),
              QStringLiteral("none"));
}

TEST(OfflineCounterVerifier, ABundleIsUsableUpToItsExpiryInstant) {
    // Generated at local midnight without "expires_at": three days of use.
    const auto bundle = bundleOf({{"1", "1111", "", "active"}});
    // Local midnight on 1 January plus three days. The instant itself still matches; one
    // microsecond later does not.
    const DateTime end = *DateTime::local(2030, 1, 4);
    EXPECT_EQ(verdictOf(OfflineCounterVerifier::match(bundle, {}, end, QStringLiteral("1111"))), QStringLiteral("1"));
    EXPECT_EQ(verdictOf(OfflineCounterVerifier::match(bundle, {}, end.addMicroseconds(1), QStringLiteral("1111"))),
              QStringLiteral("expired"));
    // The time is still acceptable here, so the verdict comes from the absent bundle alone.
    EXPECT_EQ(verdictOf(OfflineCounterVerifier::match(std::nullopt, {}, end, QStringLiteral("1111"))),
              QStringLiteral("expired"));
}

TEST(CounterStaffBundle, RefusesAnIterationCountThatWouldStallTheCheck) {
    Json json = test::bundleJson({});
    // The upper limit is inclusive. A count may arrive as text, but the whole text has to be a
    // number: "2000" passes and "12a" does not.
    for (const auto& [count, accepted] : std::vector<std::pair<Json, bool>>{
             {10'000'000, true}, {10'000'001, false}, {"2000", true}, {0, false}, {-1, false}, {"12a", false}}) {
        json["pin_iterations"] = count;
        EXPECT_EQ(CounterStaffBundle::fromJson(json).has_value(), accepted) << count.dump();
    }
}

TEST(OfflineCounterMatcher, RunsTheMatchOnAWorkerAndHandsBackTheOperator) {
    const auto bundle = bundleOf({{"7", "2468", "", "active"}});
    // The background call takes the PIN before the card and the time last, unlike
    // OfflineCounterVerifier::match, which takes card, time, then PIN.
    const auto result = test::awaitTask(
        matchOfflineInBackground(bundle, QStringLiteral("2468"), std::nullopt, *DateTime::utc(2030, 1, 2)));
    // Has to be an ASSERT: the next line dereferences the value.
    ASSERT_TRUE(result.value);
    EXPECT_EQ(verdictOf(*result.value), QStringLiteral("7"));
}

}  // namespace
}  // namespace vyk
