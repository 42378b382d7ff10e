// The demo store's hand-off tokens: signed-token-shaped bearer tokens that
// another program would put in a hand-off file, accepted like sign-in tokens.
#include <QDateTime>
#include <QRandomGenerator>

#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

using namespace demo;

namespace {

// The URL-safe base64 alphabet without trailing = signs, as the parts of a JWT are written.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

// The user is an index into the seed's users and must be in range. The third part is 16 random hex
// digits instead of a computed signature; it keeps tokens issued in the same millisecond apart.
// What registers the token is its entry in _tokens.
QString DemoStore::issueHandOffToken(int user, qint64 lifetimeSeconds) {
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const Json& users = json::member(*_seed, "users");
    const Json claims{{"sub", textOf(json::member(users[std::size_t(user)], "user_id")).toStdString()},
                      {"accountNo", textOf(json::member(json::member(*_seed, "account"), "account_no")).toStdString()},
                      {"exp", nowMs / 1000 + lifetimeSeconds}};
    const QString signature =
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QString token = base64Url(R"({"alg":"HS256","typ":"JWT"})") + u'.' +
                          base64Url(QByteArray::fromStdString(claims.dump())) + u'.' + base64Url(signature.toLatin1());
    // The token's own exp claim is in seconds, while this expiry is in milliseconds, hence the
    // factor of 1000.
    _tokens.insert(token, Token{user, nowMs + lifetimeSeconds * 1000});
    return token;
}

}  // namespace vyk::test
