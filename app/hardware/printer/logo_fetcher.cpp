/*
 * Turns a logo address into image bytes, either by decoding a "data:" URI in place or by one
 * guarded HTTP download. The address is checked before any request is made, and each redirect
 * target passes the same checks before it is followed. While the transfer runs, signal handlers
 * watch redirects, size and time; the first one to object records its reason in a shared string
 * and aborts the reply. After the wait, that reason is looked at first, then the status, the
 * network error and the body.
 */
#include "hardware/printer/logo_fetcher.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "core/app_log.h"
#include "data/remote/outbound_check.h"
#include "domain/log.h"

namespace vyk {

namespace {


bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

std::optional<QByteArray> decodeDataUri(const QString& url, qint64 maxBytes) {
    // What stands before the comma is not examined: the rest is decoded as Base64 whatever the
    // header says. The length is checked first so an oversized text is never decoded. For a cap of
    // 2097152 bytes the limit is 699050 * 4 + 4 = 2796204 characters.
    const qsizetype comma = url.indexOf(u',');
    // Base64 grows the data by a third: a longer text cannot fit the cap.
    if (url.size() - comma - 1 > maxBytes / 3 * 4 + 4) {
        AppLog::warn(log::tag::print, QStringLiteral("logo data uri too large"));
        return std::nullopt;
    }
    // Without the abort flag Qt skips invalid characters and returns damaged bytes instead of an
    // error.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        url.mid(comma + 1).trimmed().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        AppLog::warn(log::tag::print, QStringLiteral("logo data uri decode failed"));
        return std::nullopt;
    }
    if (decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> LogoFetcher::fetch(QString rawUrl, LogoFetchLimits limits) {
    const QString trimmed = rawUrl.trimmed();
    // A "data:" text without a comma falls through and is refused below, since its scheme is not
    // http or https.
    if (trimmed.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive) && trimmed.contains(u',')) {
        co_return decodeDataUri(trimmed, limits.maxBytes);
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        AppLog::warn(log::tag::print, QStringLiteral("logo URL refused"), url.scheme().isEmpty() ? QString() : url.scheme());
        co_return std::nullopt;
    }
    if (!url.userInfo().isEmpty()) {
        // Credentials in the address would be sent as a login.
        AppLog::warn(log::tag::print, QStringLiteral("logo URL refused"), QStringLiteral("credentials in the URL"));
        co_return std::nullopt;
    }

    if (!outboundAllowed(url)) {
        AppLog::warn(log::tag::print, QStringLiteral("logo URL refused"), QStringLiteral("address not allowed"));
        co_return std::nullopt;
    }
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setCookieJar(nullptr);
    QNetworkRequest request(url);
    // Under this policy Qt holds each redirect until redirectAllowed() is emitted, which lets the
    // handler below check the target first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    // Declared after the manager, so it is destroyed before it on every return.
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    QNetworkReply* raw = reply.get();

    auto refusal = std::make_shared<QString>();
    // Keeps the first reason only: abort() makes the reply emit further signals, and a later
    // objection must not hide the real cause.
    const auto refuse = [raw, refusal](const QString& why) {
        if (refusal->isEmpty()) *refusal = why;
        raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, refuse](const QUrl& target) {
        if (isWebScheme(target) && target.userInfo().isEmpty() && outboundAllowed(target)) {
            emit raw->redirectAllowed();
        } else {
            refuse(QStringLiteral("redirect to ") + target.scheme() + QStringLiteral(": refused"));
        }
    });
    // Stops an oversized logo as soon as the headers announce it, before the body is transferred.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, refuse, limits] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            refuse(QStringLiteral("logo larger than the cap"));
    });
    // Covers a response that announces no length, by counting what has arrived.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [refuse, limits](qint64 received, qint64) {
        if (received > limits.maxBytes) refuse(QStringLiteral("logo larger than the cap"));
    });
    // One timer spans the whole exchange, redirects and body included; it is not restarted when
    // data arrives.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [refuse] { refuse(QStringLiteral("time-out")); });
    deadline.start(limits.timeout);

    // The finished signal comes once, so a reply that is already done must not be waited for.
    if (!raw->isFinished()) co_await qCoro(raw).waitForFinished();
    deadline.stop();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Code 0 stands for no HTTP response at all, such as a failed connection; that case goes on to
    // the error() check.
    const int code = status.isValid() ? status.toInt() : 0;
    if (refusal->isEmpty() && code >= 300 && code <= 399) {
        // Qt turns some targets down before asking us; it is still a refused redirect.
        *refusal = QStringLiteral("redirect to ") + QUrl(QString::fromUtf8(raw->rawHeader("Location"))).scheme() +
                   QStringLiteral(": refused");
    }
    if (!refusal->isEmpty()) {
        AppLog::warn(log::tag::print, QStringLiteral("logo download failed"), *refusal);
        co_return std::nullopt;
    }
    // Must come before the error() check: Qt reports a status such as 404 as an error too, and a
    // missing logo would then be logged as a failed download.
    if (status.isValid() && (code < 200 || code > 299)) co_return std::nullopt;  // no logo there
    if (raw->error() != QNetworkReply::NoError) {
        AppLog::warn(log::tag::print, QStringLiteral("logo download failed"), raw->errorString());
        co_return std::nullopt;
    }
    QByteArray body = raw->readAll();
    if (body.isEmpty()) co_return std::nullopt;
    // Last check, on the bytes actually read; a body of exactly `maxBytes` is accepted.
    if (body.size() > limits.maxBytes) {
        AppLog::warn(log::tag::print, QStringLiteral("logo download failed"), QStringLiteral("logo larger than the cap"));
        co_return std::nullopt;
    }
    co_return body;
}

}  // namespace vyk
