/*
 * Takes a sign-in hand-off file from its path to a checked payload. SsoFileReader::read checks
 * where the file lies, opens its folder, reads the entry through that folder and deletes it, then
 * passes the bytes to parseContent, which checks the JSON and has decodeJwtClaims read the token.
 * Refusals are thrown as SsoFailure; those found before the reading step leave the file in place,
 * those found while reading are held back until the deletion was tried. parseSsoFileArg looks up
 * the path in the program arguments or the environment.
 */
#include "core/sso_file.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/app_log.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {
namespace {

// Does not return, so callers can use an optional right after the check that calls this. badFormat
// works the same way for faults in the content.
[[noreturn]] void rejected(const char* detail) {
    throw SsoFailure(SsoFailureCode::fileRejected, QString::fromLatin1(detail));
}
[[noreturn]] void badFormat(const char* detail) {
    throw SsoFailure(SsoFailureCode::badFormat, QString::fromLatin1(detail));
}

QString homeFolder() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERPROFILE");
#else
    return qEnvironmentVariable("HOME");
#endif
}

// realpath follows links and needs the target to exist, so a missing file gives none. It writes up
// to PATH_MAX bytes, which sets the size of the buffer.
std::optional<QString> resolved(const QString& path) {
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer)) return std::nullopt;
    return QFile::decodeName(buffer);
}

/// True when `inner` lies below `outer`, comparing whole components exactly:
/// "/home/al/x" is inside "/home/al", "/home/alx/y" and "/home/Al/x" are not.
bool isWithin(const QString& inner, const QString& outer) {
    const QStringList innerParts = QDir::cleanPath(inner).split(u'/', Qt::SkipEmptyParts);
    const QStringList outerParts = QDir::cleanPath(outer).split(u'/', Qt::SkipEmptyParts);
    // Equal depth is refused too: a folder does not lie within itself, which is why read()
    // compares the home folder separately.
    if (innerParts.size() <= outerParts.size()) return false;
    for (qsizetype i = 0; i < outerParts.size(); ++i)
        if (innerParts[i] != outerParts[i]) return false;
    return true;
}

// Nanoseconds are cut to whole microseconds: 5 s and 1999 ns give 5000001.
DateTime fromTimespec(const struct timespec& time) {
    return DateTime::fromMicrosecondsSinceEpoch(std::int64_t(time.tv_sec) * 1'000'000 + time.tv_nsec / 1000, true);
}

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
    // -1 stands for nothing to close. Do not copy a Descriptor that holds an open file: both
    // copies would close the same number.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

/// An "exp" claim: an integer, a number cut to one, or a text holding an integer.
std::optional<std::int64_t> expiryOf(const Json& value) {
    if (value.is_number_integer() || value.is_number_float()) return json::truncatedInteger(value);
    if (value.is_string()) {
        bool ok = false;
        // A text must be a whole integer apart from surrounding blanks: "1700000000" is read,
        // while "1700000000.5" gives none, although a JSON number with a fraction is cut.
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return parsed;
    }
    return std::nullopt;
}

}  // namespace

QString ssoFailureKey(SsoFailureCode code) {
    switch (code) {
        case SsoFailureCode::fileRejected:
            return QStringLiteral("file_rejected");
        case SsoFailureCode::badFormat:
            return QStringLiteral("bad_format");
        case SsoFailureCode::notAllV3:
            return QStringLiteral("not_all_v3");
        case SsoFailureCode::apiMismatch:
            return QStringLiteral("api_mismatch");
        case SsoFailureCode::tokenExpired:
            return QStringLiteral("token_expired");
        case SsoFailureCode::authFailed:
            return QStringLiteral("auth_failed");
        case SsoFailureCode::domainMismatch:
            return QStringLiteral("domain_mismatch");
        case SsoFailureCode::network:
            return QStringLiteral("network");
    }
    // Reached only by a value outside the listed codes, which is then reported as a network
    // failure.
    return QStringLiteral("network");
}

// The message reads like "SsoFailure(bad_format: missing token)", or just "SsoFailure(network)"
// without a detail. The base class is initialised before the members, so detail is still intact
// here when the message is built, and is moved away last.
SsoFailure::SsoFailure(SsoFailureCode code, QString detail)
    : std::runtime_error((detail.isEmpty() ? QStringLiteral("SsoFailure(%1)").arg(ssoFailureKey(code))
                                           : QStringLiteral("SsoFailure(%1: %2)").arg(ssoFailureKey(code), detail))
                             .toStdString()),
      _code(code),
      _detail(std::move(detail)) {}

// toStdString wrote the message as UTF-8, so it has to be read back as UTF-8.
QString SsoFailure::text() const {
    return QString::fromUtf8(what());
}

// The first matching argument decides, and the environment is read only when none matches. An
// empty string means the option was given without a path, which read() refuses; none means no file
// was asked for.
std::optional<QString> parseSsoFileArg(const QStringList& arguments) {
    static const QString option = QStringLiteral("--sso-file");
    static const QString joined = QStringLiteral("--sso-file=");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == option) {
            // A following argument that starts with "--" counts as the next option and not as the
            // path.
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) return QString();
            return arguments[i + 1];
        }
        // "--sso-file=/home/al/x" gives "/home/al/x"; nothing after the equals sign gives an empty
        // string.
        if (argument.startsWith(joined)) return argument.mid(joined.size());
    }
    const QString fromEnvironment = qEnvironmentVariable("VYK_SSO_FILE").trimmed();
    if (fromEnvironment.isEmpty()) return std::nullopt;
    return fromEnvironment;
}

SsoTokenClaims decodeJwtClaims(const QString& token) {
    const QStringList parts = token.split(u'.');
    // split keeps empty parts, so "a..b" has three of them and is refused by the second test. Only
    // the middle part is decoded below.
    if (parts.size() != 3 || std::any_of(parts.cbegin(), parts.cend(), [](const QString& p) { return p.isEmpty(); }))
        badFormat("JWT must have 3 parts");
    // Filled up to a multiple of four, so 6 characters become 8, because the decoder below stops
    // at the first error.
    QByteArray middle = parts[1].toLatin1();
    // base64url with or without its padding.
    while (middle.size() % 4 != 0) middle.append('=');
    const auto decoded =
        QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) badFormat("JWT payload not JSON");
    // Invalid byte sequences are refused here instead of passing into the claims as replacement
    // characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(decoded.decoded);
    if (utf8.hasError()) badFormat("JWT payload not JSON");
    const std::optional<Json> payload = json::parse(text);
    if (!payload) badFormat("JWT payload not JSON");
    if (!payload->is_object()) badFormat("JWT payload not object");
    // exp is the one claim whose absence is refused here, since parseContent compares it with the
    // clock.
    const std::optional<std::int64_t> exp = expiryOf(json::member(*payload, "exp"));
    if (!exp) badFormat("JWT has no exp");
    return SsoTokenClaims{json::textOr(json::member(*payload, "sub")),
                          json::textOr(json::member(*payload, "accountNo")), *exp};
}

SsoFileReader::SsoFileReader(Clock clock, DeleteFailed onDeleteFailed, OwnerId owner)
    : _clock(std::move(clock)), _onDeleteFailed(std::move(onDeleteFailed)), _owner(owner) {}

// The age is negative for a time ahead of the clock, so the first limit bounds how far ahead it
// may be and the second how old. Both limits are given in seconds, compared in microseconds, and
// inclusive.
bool SsoFileReader::fresh(const DateTime& time) const {
    const std::int64_t age = _clock().microsecondsSince(time);
    return age >= -kMaxFutureSeconds * 1'000'000 && age <= kMaxAgeSeconds * 1'000'000;
}

SsoFilePayload SsoFileReader::read(const QString& rawPath) const {
    // 1. The place: inside the user's own folder, or left alone.
    const QString path = rawPath.trimmed();
    if (path.isEmpty()) rejected("empty path");
    const QString home = homeFolder();
    if (home.isEmpty()) rejected("no home directory");
    // Both paths are resolved before they are compared, so a home folder reached through a link
    // still matches, and a link inside it that points elsewhere does not.
    const std::optional<QString> realFile = resolved(path);
    const std::optional<QString> realHome = resolved(home);
    if (!realFile || !realHome) rejected("cannot resolve path");
    if (!isWithin(*realFile, *realHome)) rejected("outside the user directory");

    // The folder that holds the path itself (not its target), opened once so
    // the checks, the read and the deletion all meet the same entry.
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    const std::optional<QString> realFolder = resolved(info.absolutePath());
    // The file may lie directly in the home folder, which isWithin does not count as inside, hence
    // the second comparison.
    if (!realFolder ||
        !(isWithin(*realFolder, *realHome) || QDir::cleanPath(*realFolder) == QDir::cleanPath(*realHome)))
        rejected("outside the user directory");
    Descriptor folder{::open(QFile::encodeName(*realFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) rejected("cannot resolve path");
    // Just the last component is kept, so openat and unlinkat below look it up in the folder
    // opened above and not through the full path again.
    const QByteArray name = QFile::encodeName(info.fileName());

    // 2. Reading; from here on the entry is deleted whatever happens.
    QByteArray bytes;
    // A refusal is kept here and not thrown at once, so that control still reaches the deletion.
    std::optional<SsoFailure> failure;
    try {
        // O_NOFOLLOW makes the call fail with ELOOP when the entry is a symbolic link, and
        // O_NONBLOCK keeps it from waiting for a writer when the entry is a named pipe.
        Descriptor file{::openat(folder.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        if (file.fd < 0) {
            if (errno == ELOOP) rejected("is a link");
            rejected("cannot open");
        }
        struct stat status {};
        // Asks the open descriptor and not the path, so type, owner, size and times belong to the
        // very file read below.
        if (::fstat(file.fd, &status) != 0) rejected("cannot open");
        if (!S_ISREG(status.st_mode)) rejected("not a regular file");
        // The expected owner is the effective user of the process unless the constructor was given
        // another one.
        if (status.st_uid != _owner.value_or(::geteuid())) rejected("not owned by the user");
        if (status.st_size > kMaxBytes) rejected("too large");
        if (!fresh(fromTimespec(status.st_mtim))) rejected("modified out of range");
        // Programs can set the modification time to a value of their choice, while the change time
        // comes from the system, so both must fall in the window.
        if (!fresh(fromTimespec(status.st_ctim))) rejected("changed out of range");
        // One byte more than allowed: a file that grew after the size check fills the extra byte
        // and is refused after the loop.
        bytes.resize(kMaxBytes + 1);
        qint64 total = 0;
        // read may deliver less than asked, so the loop goes on until the end of the file or a
        // full buffer. A call interrupted by a signal is repeated.
        while (total < bytes.size()) {
            const ssize_t got = ::read(file.fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) rejected("cannot read");
            if (got == 0) break;
            total += got;
        }
        if (total > kMaxBytes) rejected("too large");
        bytes.truncate(total);
    } catch (const SsoFailure& error) {
        failure = error;
    }

    // 3. Used at most once: the link itself when it is one, else the file.
    if (::unlinkat(folder.fd, name.constData(), 0) != 0) {
        // errno is turned into text first, before another call can overwrite it. A failed deletion
        // is logged and reported, but does not stop the sign-in.
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        log::warn(QStringLiteral("auth"), QStringLiteral("sso file delete failed"), error);
        if (_onDeleteFailed) _onDeleteFailed(error);
    }
    // Content is parsed after this point, so a file with bad content has already been through the
    // deletion step.
    if (failure) throw *failure;

    // 4. The content.
    return parseContent(bytes);
}

SsoFilePayload SsoFileReader::parseContent(const QByteArray& bytes) const {
    // Stateless decoding also reports a character cut off at the end of the bytes as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) badFormat("not UTF-8 JSON");
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const std::optional<Json> parsed = json::parse(text);
    if (!parsed) badFormat("not UTF-8 JSON");
    const Json& root = *parsed;
    if (!root.is_object()) badFormat("not an object");

    const Json& version = json::member(root, "v");
    // Compared as a double, so 1 and 1.0 are both accepted; the text "1" is not a number and is
    // refused.
    if (!version.is_number() || version.get<double>() != 1.0) badFormat("v must be 1");

    const Json& token = json::member(root, "token");
    if (!token.is_string() || token.get_ref<const std::string&>().empty()) badFormat("missing token");
    SsoFilePayload payload;
    payload.token = QString::fromStdString(token.get<std::string>());
    // Known before anything else can log: the token and its parts stay out of every line.
    AppLog::addSecret(payload.token);
    for (const QString& part : payload.token.split(u'.')) AppLog::addSecret(part);
    payload.claims = decodeJwtClaims(payload.token);

    const Json& apiBase = json::member(root, "apiBase");
    if (!apiBase.is_string() || QString::fromStdString(apiBase.get<std::string>()).trimmed().isEmpty())
        badFormat("missing apiBase");
    payload.apiBase = QString::fromStdString(apiBase.get<std::string>()).trimmed();

    const Json& domain = json::member(root, "domain");
    // The domain is optional: missing, null or blank leaves it unset, while any other type is
    // refused.
    if (!domain.is_null() && !domain.is_string()) badFormat("domain not a string");
    if (domain.is_string()) {
        const QString trimmed = QString::fromStdString(domain.get<std::string>()).trimmed();
        if (!trimmed.isEmpty()) payload.domain = trimmed;
    }

    const Json& location = json::member(root, "locationId");
    // An integer id is accepted as well as a text. Null, missing or blank leaves it unset.
    if (!location.is_null() && !location.is_string() && !location.is_number_integer()) badFormat("bad locationId");
    if (!location.is_null()) {
        const QString trimmed = json::textOr(location).trimmed();
        if (!trimmed.isEmpty()) payload.locationId = trimmed;
    }

    const Json& createdAt = json::member(root, "createdAt");
    // A createdAt that is not a text, such as a number of seconds, is reported as missing.
    const std::optional<DateTime> created = createdAt.is_string() ? json::dateTime(createdAt) : std::nullopt;
    if (!created) badFormat("missing createdAt");
    // Held to the same window as the file times, and refused with the file code and not as a
    // format error.
    if (!fresh(*created)) rejected("createdAt out of range");

    // A token that expires exactly at the margin is refused as well. The margin is added to the
    // current time because subtracting it from a very small exp could overflow.
    const std::int64_t nowSeconds = _clock().microsecondsSinceEpoch() / 1'000'000;
    if (payload.claims.exp <= nowSeconds + kMinTokenLifeSeconds)
        throw SsoFailure(SsoFailureCode::tokenExpired, QStringLiteral("exp too close"));

    const Json& nonce = json::member(root, "nonce");
    // Unlike the domain, a nonce of another type is ignored and not refused.
    if (nonce.is_string()) {
        const QString trimmed = QString::fromStdString(nonce.get<std::string>()).trimmed();
        if (!trimmed.isEmpty()) payload.nonce = trimmed;
    }
    return payload;
}

}  // namespace vyk
