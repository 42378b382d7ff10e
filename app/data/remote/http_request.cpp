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
        const QUrl base(baseUrl, QUrl::TolerantMode);
        // A relative reference that looks like "name:rest" would read as a
        // scheme; "./" keeps it a path.
        QString relative = path;
        const qsizetype colon = relative.indexOf(QLatin1Char(':'));
        const qsizetype slash = relative.indexOf(QLatin1Char('/'));
        if (colon >= 0 && (slash < 0 || colon < slash)) relative.prepend(QLatin1String("./"));
        target = base.resolved(QUrl(relative, QUrl::TolerantMode));
    }
    if (!target.isValid()) return {};
    if (!query.isEmpty()) {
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
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

}  // namespace vyk
