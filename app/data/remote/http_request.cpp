/*
 * Builds the address a request goes to and decides whether two addresses share an origin. url()
 * takes an absolute path as written or joins a relative one to the base, then appends the query
 * pairs; an address that can't be built comes back as an empty QUrl.
 */
#include "data/remote/http_request.h"

namespace vyk {

namespace {

int effectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

}  // namespace

bool HttpRequest::hasAbsolutePath() const {
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QUrl HttpRequest::url() const {
    QUrl target;
    if (hasAbsolutePath()) {
        target = QUrl(path, QUrl::TolerantMode);
    } else {
        if (baseUrl.isEmpty()) return {};
        // The path is appended to the base address (never resolved against
        // it, so a leading "/" stays under the base path); runs of "/" in the
        // path part collapse into one.
        const qsizetype schemeEnd = baseUrl.indexOf(QLatin1String("://"));
        const qsizetype pathStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
        QString joined = baseUrl + QLatin1Char('/') + path;
        qsizetype queryStart = joined.indexOf(QLatin1Char('?'), pathStart);
        if (queryStart < 0) queryStart = joined.size();
        QString collapsed = joined.left(pathStart);
        collapsed.reserve(joined.size());
        for (qsizetype i = pathStart; i < queryStart; ++i) {
            if (joined[i] == QLatin1Char('/') && collapsed.endsWith(QLatin1Char('/')) && i > pathStart) continue;
            collapsed += joined[i];
        }
        collapsed += QStringView(joined).mid(queryStart);
        target = QUrl(collapsed, QUrl::TolerantMode);
    }
    if (!target.isValid()) return {};
    if (!query.isEmpty()) {
        // A query already in the path stays in front: "a=1" plus the pair q, "x&y" gives
        // "a=1&q=x%26y".
        QByteArray encoded = target.query(QUrl::FullyEncoded).toLatin1();
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty()) encoded += '&';
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        target.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return target;
}

bool HttpRequest::isMarked(QLatin1String key) const {
    const QVariant value = extra.value(QString(key));
    // The type is checked first because toBool() alone would also accept the number 1 or the text
    // "true".
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    // An invalid or hostless address matches nothing, not even itself.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

}  // namespace vyk
