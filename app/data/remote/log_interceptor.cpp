/*
 * Times each request and turns its outcome into one log line. onRequest stamps the start time into
 * the request's extra map, and the line builders read it back from the request that the reply or
 * error carries, so the interceptor holds no state of its own. Paths pass through maskPath and
 * failure texts through redactCapped on the way to the log.
 */
#include "data/remote/log_interceptor.h"

#include <QDateTime>
#include <QRegularExpression>

#include "domain/log.h"
#include "domain/redaction.h"

namespace vyk {

namespace {


QString head(const HttpRequest& request) {
    const QUrl url = request.url();
    QString path;
    if (url.isValid()) {
        path = url.path(QUrl::FullyEncoded);
    } else {
        // An invalid URL gives no usable path, so the raw one is taken and cut at its first "?" to
        // keep the query out of the line.
        path = request.path;
        const qsizetype question = path.indexOf(QLatin1Char('?'));
        if (question >= 0) path.truncate(question);
    }
    return QString::fromLatin1(request.method.toUpper()) + QLatin1Char(' ') + LogInterceptor::maskPath(path);
}

qint64 elapsedMs(const HttpRequest& request) {
    const QVariant start = request.extra.value(QString(http_extra::logStart));
    // A request that was never stamped yields an invalid QVariant here and reads as 0 ms.
    if (start.typeId() != QMetaType::QDateTime) return 0;
    const qint64 ms = start.toDateTime().msecsTo(QDateTime::currentDateTime());
    // The wall clock can be set back while a request runs; the negative span is then shown as 0.
    return ms < 0 ? 0 : ms;
}

QString withoutQuery(const QString& text) {
    // Matches from "?" up to the next white space, ")" or "]", so "GET /a?x=1 (failed)" becomes
    // "GET /a (failed)".
    static const QRegularExpression query(QStringLiteral(R"(\?[^\s\)\]]*)"));
    QString out = text;
    return out.remove(query);
}

}  // namespace

QString LogInterceptor::maskPath(const QString& path) {
    QStringList segments = path.split(QLatin1Char('/'));
    // Stops one short of the end because a last segment has no follower to mask.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        if (segments[i].compare(QLatin1String("prepaidcards"), Qt::CaseInsensitive) == 0 && !segments[i + 1].isEmpty())
            segments[i + 1] = QStringLiteral("[redacted]");
    }
    return segments.join(QLatin1Char('/'));
}

QString LogInterceptor::replyLine(const HttpResponse& response) {
    return head(response.request) + QLatin1Char(' ') + QString::number(response.statusCode) + QLatin1Char(' ') +
           QString::number(elapsedMs(response.request)) + QStringLiteral("ms");
}

QString LogInterceptor::failureLine(const HttpError& error) {
    if (error.response()) {
        const HttpResponse& response = *error.response();
        return head(error.request()) + QLatin1Char(' ') + QString::number(response.statusCode) + QLatin1Char(' ') +
               QString::number(elapsedMs(error.request())) + QStringLiteral("ms: ") + redactCapped(response.bodyText());
    }
    // Without a reply there is no status, so the failure kind takes its place; the message may
    // quote a URL, hence the query is removed before the text is redacted and cut.
    return head(error.request()) + QLatin1Char(' ') + httpErrorKindName(error.kind()) + QLatin1Char(' ') +
           QString::number(elapsedMs(error.request())) + QStringLiteral("ms: ") +
           redactCapped(withoutQuery(error.message()));
}

void LogInterceptor::onRequest(HttpRequest& request) {
    // insert replaces an earlier stamp, so a request that passes here again is timed from its
    // latest pass.
    request.extra.insert(QString(http_extra::logStart), QDateTime::currentDateTime());
}

void LogInterceptor::onResponse(HttpResponse& response) {
    try {
        if (response.request.isMarked(http_extra::logQuiet)) return;
        log::info(log::tag::http, replyLine(response));
    } catch (...) {
        // The log must never change the outcome of a request.
    }
}

QCoro::Task<HttpErrorOutcome> LogInterceptor::onError(HttpError error) {
    try {
        if (!error.request().isMarked(http_extra::logQuiet)) log::error(log::tag::http, failureLine(error));
    } catch (...) {
        // The log must never change the outcome of a request.
    }
    // The error is handed on whatever happened above, so logging a failure does not count as
    // handling it.
    co_return HttpErrorOutcome::next(std::move(error));
}

}  // namespace vyk
