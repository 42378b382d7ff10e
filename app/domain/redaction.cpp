#include "domain/redaction.h"

#include <QRegularExpression>
#include <algorithm>

namespace vyk {

namespace {

const QString& redacted() {
    static const QString text = QString::fromUtf16(kRedacted);
    return text;
}

struct Patterns {
    using Option = QRegularExpression::PatternOption;

    // A JSON Web Token or a like base64url run starting as an encoded object.
    QRegularExpression jwtLike{QStringLiteral(R"re(eyJ[A-Za-z0-9_\-]{8,})re")};
    // An SQL statement's bound values, to the end of the text.
    QRegularExpression sqlParameters{QStringLiteral(R"re(, parameters: .*)re"), Option::DotMatchesEverythingOption};
    // The query of an address; the address itself stays.
    QRegularExpression urlQuery{QStringLiteral(R"re((https?://[^\s?]+)\?[^\s)\]]*)re")};
    // The text of XML elements named like customer or contact fields.
    QRegularExpression piiXml{
        QStringLiteral(R"re(<(Customer\w*|Contact\w*|\w*(?:Phone|Mobile|Email|Address))>[^<]*</\1>)re"),
        Option::CaseInsensitiveOption};
    // Credential headers lose their whole value whatever the scheme: a Basic
    // value is the password in base64 and a cookie is a session. A quoted
    // value ends at its closing quote, any other at the end of the line.
    QRegularExpression credentialHeader{
        QStringLiteral(R"re(((?:proxy-)?authorization|(?:set-)?cookie)("?\s*[:=]\s*)(?:"[^"\r\n]*"?|[^\r\n]*))re"),
        Option::CaseInsensitiveOption};
    // password=…, "token": "…", authorization: Bearer …
    QRegularExpression secretKv{
        QStringLiteral(
            R"re(((?:password|pass|token|authorization|secret|pin)"?\s*[:=]\s*"?)((?:Bearer\s+)?[^\s"&,}]+))re"),
        Option::CaseInsensitiveOption};
    // Personal fields: phone, e-mail, address, names.
    QRegularExpression piiKv{
        QStringLiteral(
            R"re(((?:phone|mobile|email|address|\b(?:tel|customer_name|customerName|full_name|fullName|name))"?\s*[:=]\s*)(?:"[^"\n]*"?|[^,}&<\n]+))re"),
        Option::CaseInsensitiveOption};

    Patterns() {
        for (QRegularExpression* pattern :
             {&jwtLike, &sqlParameters, &urlQuery, &piiXml, &credentialHeader, &secretKv, &piiKv}) {
            pattern->optimize();
        }
    }
};

const Patterns& patterns() {
    static const Patterns built;
    return built;
}

/// Replaces every match with what `replacement` makes of it.
template <typename Replace>
QString replaceMatches(const QString& text, const QRegularExpression& pattern, Replace replacement) {
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    if (!it.hasNext()) return text;
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += replacement(match);
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

}  // namespace

QString leftWhole(const QString& text, qsizetype count) {
    if (count >= text.size()) return text;
    if (count > 0 && text.at(count - 1).isHighSurrogate()) --count;
    return text.left(count);
}

QString redactSecrets(const QString& text, const QStringList& secrets) {
    QString result = text;

    QStringList usable;
    for (const QString& secret : secrets) {
        if (secret.size() >= 8) usable << secret;
    }
    std::stable_sort(usable.begin(), usable.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : usable) result.replace(secret, redacted(), Qt::CaseSensitive);

    const Patterns& p = patterns();
    result.replace(p.jwtLike, redacted());
    result = replaceMatches(result, p.sqlParameters, [](const QRegularExpressionMatch&) {
        return QStringLiteral(", parameters: ") + redacted();
    });
    result = replaceMatches(result, p.urlQuery,
                            [](const QRegularExpressionMatch& m) { return m.captured(1) + u'?' + redacted(); });
    result = replaceMatches(result, p.piiXml, [](const QRegularExpressionMatch& m) {
        const QString name = m.captured(1);
        return u'<' + name + u'>' + redacted() + QStringLiteral("</") + name + u'>';
    });
    result = replaceMatches(result, p.credentialHeader, [](const QRegularExpressionMatch& m) {
        const QString value = m.captured(0).mid(m.captured(1).size() + m.captured(2).size());
        const bool quoted = value.startsWith(u'"');
        return m.captured(1) + m.captured(2) + (quoted ? u'"' + redacted() + u'"' : redacted());
    });
    result =
        replaceMatches(result, p.secretKv, [](const QRegularExpressionMatch& m) { return m.captured(1) + redacted(); });
    result = replaceMatches(result, p.piiKv, [](const QRegularExpressionMatch& m) {
        const bool quoted = m.captured(0).mid(m.captured(1).size()).startsWith(u'"');
        return m.captured(1) + (quoted ? u'"' + redacted() + u'"' : redacted());
    });
    return result;
}

QString redactCapped(const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral(R"re(\s+)re"));
    QString result = redactSecrets(text);
    result.replace(whiteSpace, QStringLiteral(" "));
    return leftWhole(result.trimmed(), 300);
}

}  // namespace vyk
