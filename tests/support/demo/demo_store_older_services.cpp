// The legacy XML service ("/ZaReva/rest/dravel/") and the intermediate JSON
// service ("/modern/") of the demo store. Each service tries its groups'
// handlers in turn; a group adds one line to its service below.
#include <QUrl>

#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

using namespace demo;

namespace {

const QString kLegacyPrefix = QStringLiteral("/ZaReva/rest/dravel/");
const QString kModernPrefix = QStringLiteral("/modern/");

// Splits first and decodes afterwards, so an encoded slash stays inside its segment:
// `orders/HD%2F01` gives `orders` and `HD/01`. Empty parts are dropped. The path must already be
// known to start with the prefix, as both callers check.
QStringList decodedSegments(const QString& path, const QString& prefix) {
    QStringList segments = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString& segment : segments) segment = QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

}  // namespace

QString DemoStore::legacyBaseUrl() const {
    return _service.url(kLegacyPrefix);
}

QString DemoStore::modernBaseUrl() const {
    return _service.url(kModernPrefix);
}

const DemoOlderDocuments& DemoStore::olderDocuments() const {
    return *_older;
}

// The result is the refusal: nullopt means the credentials match and the request may go on. The
// expected pair is built per user as account/user:password, for example `A1/anna:pw`, and compared
// whole with the decoded header. A missing header, another scheme or an unmatched pair all end in
// the same 401.
std::optional<FakeReply> DemoStore::checkLegacyBasic(const RecordedRequest& request) const {
    const QByteArray header = request.header("Authorization");
    if (header.startsWith("Basic ")) {
        const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6)));
        const QString accountNo = textOf(json::member(json::member(*_seed, "account"), "account_no"));
        for (const Json& user : json::member(*_seed, "users")) {
            const QString expected = accountNo + u'/' + textOf(json::member(user, "user_name")) + u':' +
                                     textOf(json::member(user, "password"));
            if (pair == expected) return std::nullopt;
        }
    }
    return FakeReply::text("Unauthorized", 401).withHeader("WWW-Authenticate", "Basic realm=\"legacy\"");
}

// Returns nullopt only for a path outside the prefix. Inside it every request gets a reply, at the
// latest the 404. The order matters: sign-in is tried before the Basic check, and the document and
// master routes run only after it has passed.
std::optional<FakeReply> DemoStore::legacyService(const RecordedRequest& request) {
    if (!request.path.startsWith(kLegacyPrefix)) return std::nullopt;
    const QStringList segments = decodedSegments(request.path, kLegacyPrefix);
    // Groups that answer without Basic credentials (the sign-in) go here.
    if (auto reply = legacySignInRoutes(request, segments)) return *reply;
    if (auto refused = checkLegacyBasic(request)) return *refused;
    if (auto reply = legacyDocumentRoutes(request, segments)) return *reply;
    if (auto reply = legacyMasterRoutes(request, segments)) return *reply;
    return FakeReply::text("Not Found", 404);
}

// Document routes get the decoded segments and are tried first; what they leave goes to
// `modernRoutes`, and the rest is refused. As in the legacy service, nullopt means only that the
// path has another prefix.
std::optional<FakeReply> DemoStore::modernService(const RecordedRequest& request) {
    if (!request.path.startsWith(kModernPrefix)) return std::nullopt;
    const QStringList segments = decodedSegments(request.path, kModernPrefix);
    if (auto reply = modernDocumentRoutes(request, segments)) return *reply;
    if (auto reply = modernRoutes(request)) return *reply;
    return refuse(QStringLiteral("not_found"), 404);
}

// Checks that the path names the seed's account and one of its locations, then returns what
// follows: `pos/accounts/7/locations/3/orders/HD1` gives `orders`, `HD1`. Six segments are the
// minimum, so a returned list has at least one entry. An unknown account or location looks to the
// caller like a path that did not match.
std::optional<QStringList> DemoStore::storeScoped(const QStringList& segments) const {
    // pos/accounts/<account>/locations/<location>/…
    if (segments.size() < 6 || segments[0] != u"pos" || segments[1] != u"accounts" || segments[3] != u"locations")
        return std::nullopt;
    if (segments[2] != textOf(json::member(json::member(*_seed, "account"), "account_id"))) return std::nullopt;
    bool known = false;
    for (const Json& location : json::member(*_seed, "locations"))
        known = known || textOf(json::member(location, "location_id")) == segments[4];
    if (!known) return std::nullopt;
    return segments.mid(5);
}

}  // namespace vyk::test
