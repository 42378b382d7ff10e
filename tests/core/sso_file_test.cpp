/*
 * Exercises the reader of a sign-in hand-off file: finding its path, decoding the token's claims,
 * and accepting or refusing the file by place, kind, owner, age and content. The fixture points
 * HOME at a temporary folder and holds one fixed time, because the reader takes the permitted
 * place from HOME and compares the file time, createdAt and token expiry with its clock. A refusal
 * arrives as an SsoFailure with a code and a detail. What happens to the file depends on the stage
 * reached: one refused for its place stays, while a file inside home is removed even when its
 * content is refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_log.h"
#include "core/sso_file.h"

namespace vyk {
namespace {

// Padding is off by default, as in the parts of a JWT. The padded form lets TokenClaims check that
// the decoder takes both.
QString base64Url(const QByteArray& bytes, bool padded = false) {
    auto options =
        QByteArray::Base64UrlEncoding | (padded ? QByteArray::Base64Option(0) : QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(bytes.toBase64(options));
}

// Only the middle part varies. The header and the third part are constants, which is enough for
// tests that look at the claims alone.
QString jwt(const QByteArray& claims, bool padded = false) {
    return base64Url(R"({"alg":"HS256"})") + u'.' + base64Url(claims, padded) + QStringLiteral(".c2lnbmF0dXJl");
}

/// A temporary home folder holding hand-off files, with a clock at the real
/// time (the change time of a file cannot be set, so it is always "now").
class SsoFile : public ::testing::Test {
protected:
    // HOME has to be switched before a reader runs. The clock is read once and then stands still,
    // so a file written later in the test looks slightly newer than now; the reader's allowance
    // for times a few seconds ahead covers that.
    void SetUp() override {
        _oldHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(home()));
        qputenv("HOME", QFile::encodeName(home()));
        now = DateTime::nowUtc();
    }
    // HOME belongs to the whole process, so without this step later tests would run with a home
    // folder that no longer exists.
    void TearDown() override { qputenv("HOME", _oldHome); }

    // Home is a subfolder and not the temporary folder itself, which leaves room for siblings that
    // lie outside home but are still removed with the fixture.
    QString home() const { return dir.filePath(QStringLiteral("al")); }
    QString inHome(const QString& name) const { return home() + u'/' + name; }

    // expIn is the token's remaining life in seconds, counted from the fixed clock. The spaces
    // around three values and the numeric locationId give the accepted-file test something to trim
    // and convert.
    QString validJson(std::int64_t expIn = 3600) const {
        const std::int64_t exp = now.microsecondsSinceEpoch() / 1'000'000 + expIn;
        const QString token = jwt(QStringLiteral(R"({"sub":"u-1","accountNo":"AC9","exp":%1})").arg(exp).toUtf8());
        return QStringLiteral(R"({"v":1,"token":"%1","apiBase":" https://api.vyk-pos.vn/api/ ","domain":" shop ",)"
                              R"("locationId":12,"createdAt":"%2","nonce":" n-1 "})")
            .arg(token, now.toIso8601());
    }

    // The file object closes when the function returns, so the bytes are written out before a
    // caller hands the path to a reader.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = inHome(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    /// Sets the file's modification time `seconds` away from now.
    static void setModified(const QString& path, std::int64_t seconds, const DateTime& now) {
        // Negative seconds make the file older. The sum is split for timespec into whole seconds
        // and a rest in nanoseconds: a rest of 250,000 microseconds becomes 250,000,000. The
        // access time gets the same value.
        const std::int64_t micros = now.microsecondsSinceEpoch() + seconds * 1'000'000;
        struct timespec times[2];
        times[0] = {static_cast<time_t>(micros / 1'000'000), static_cast<long>((micros % 1'000'000) * 1000)};
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    // Both callbacks capture this, so the reader must not outlive the fixture. The counter is
    // mutable because this method is const, and it lets a test assert that no deletion failed.
    SsoFileReader reader() const {
        return SsoFileReader([this] { return now; }, [this](const QString&) { ++deleteFailures; });
    }

    /// The failure of reading `path`, or nothing when it was accepted.
    std::optional<SsoFailure> failureOf(const QString& path) const {
        try {
            // The payload is dropped, since only the refusal matters here. An exception of another
            // type is not caught and fails the test.
            reader().read(path);
        } catch (const SsoFailure& failure) {
            return failure;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    DateTime now;
    mutable int deleteFailures = 0;

private:
    QByteArray _oldHome;
};

TEST_F(SsoFile, ArgumentsAndEnvironment) {
    // The variable is shared by the process, so its old value is kept here and put back on the
    // last line if there was one.
    const QByteArray old = qgetenv("VYK_SSO_FILE");
    qputenv("VYK_SSO_FILE", "  /home/al/h.json  ");
    // An argument beats the environment, and the first of two flags wins. A flag with no value, or
    // followed by another option, gives an empty path and does not fall back to the variable, so
    // "given but unusable" stays distinct from "not given".
    EXPECT_EQ(parseSsoFileArg({"--sso-file", "/tmp/a b.json"}), "/tmp/a b.json");
    EXPECT_EQ(parseSsoFileArg({"--sso-file=/tmp/x.json", "--sso-file", "/tmp/y"}), "/tmp/x.json");
    EXPECT_EQ(parseSsoFileArg({"--verbose", "--sso-file"}), "");
    EXPECT_EQ(parseSsoFileArg({"--sso-file", "--other"}), "");
    EXPECT_EQ(parseSsoFileArg({"--verbose"}), "/home/al/h.json");
    // A blank variable counts as none, and "--sso" is not accepted as a short form of the flag.
    // Both leave the result without a value, unlike the empty path above.
    qputenv("VYK_SSO_FILE", "   ");
    EXPECT_FALSE(parseSsoFileArg({}));
    qunsetenv("VYK_SSO_FILE");
    EXPECT_FALSE(parseSsoFileArg({"--sso"}));
    if (!old.isNull()) qputenv("VYK_SSO_FILE", old);
}

TEST_F(SsoFile, TokenClaims) {
    // The text has 28 bytes, one more than nine groups of three, so the padded form ends in two
    // equals signs. It also mixes types: sub is a number read as text, and exp is text read as a
    // number.
    const QByteArray claims = R"({"sub":7,"exp":"1700000000"})";  // base64 of this needs padding
    for (bool padded : {false, true}) {
        const SsoTokenClaims read = decodeJwtClaims(jwt(claims, padded));
        EXPECT_EQ(read.sub, "7");
        EXPECT_EQ(read.accountNo, "");
        EXPECT_EQ(read.exp, 1700000000);
    }
    // The fraction is cut off and not rounded, so .9 does not move the expiry to the next second.
    EXPECT_EQ(decodeJwtClaims(jwt(R"({"exp":1700000000.9})")).exp, 1700000000);
    EXPECT_EQ(decodeJwtClaims(jwt(R"({"exp":1})")).expiresAt(), DateTime::utc(1970, 1, 1, 0, 0, 1));

    struct Case {
        QString token;
        const char* detail;
    };
    // The rows follow the order of the checks: number of parts, JSON, object, exp. An empty middle
    // part counts as a missing part, and an exp that is not a number is reported like an absent
    // one.
    const Case cases[] = {
        {QStringLiteral("a..c"), "JWT must have 3 parts"},
        {QStringLiteral("a.b"), "JWT must have 3 parts"},
        {QStringLiteral("a.b.c.d"), "JWT must have 3 parts"},
        {QStringLiteral("a.!!!.c"), "JWT payload not JSON"},
        {jwt("not json"), "JWT payload not JSON"},
        {jwt("[1]"), "JWT payload not object"},
        {jwt(R"({"exp":"soon"})"), "JWT has no exp"},
        {jwt(R"({"sub":"x"})"), "JWT has no exp"},
    };
    for (const Case& c : cases) {
        try {
            decodeJwtClaims(c.token);
            // Reached only when nothing was thrown. It records the failure without ending the
            // test, so the remaining rows still run.
            ADD_FAILURE() << c.detail;
        } catch (const SsoFailure& failure) {
            EXPECT_EQ(failure.code(), SsoFailureCode::badFormat);
            EXPECT_EQ(failure.detail(), c.detail);
        }
    }
    // The detail follows the code's name after a colon; without a detail the colon is left out
    // too.
    EXPECT_EQ(SsoFailure(SsoFailureCode::tokenExpired, QStringLiteral("exp too close")).text(),
              "SsoFailure(token_expired: exp too close)");
    EXPECT_EQ(SsoFailure(SsoFailureCode::network).text(), "SsoFailure(network)");
}

TEST_F(SsoFile, AcceptedFileIsReadOnceAndItsTokenKeptOutOfTheLog) {
    // The three leading bytes are a UTF-8 byte order mark, which a JSON parser may refuse, so the
    // reader has to skip it. The path is passed with spaces around it and must be trimmed as well.
    const QString path = write(QStringLiteral("handoff.json"), "\xEF\xBB\xBF" + validJson().toUtf8());
    const SsoFilePayload payload = reader().read(QStringLiteral("  ") + path + QStringLiteral(" "));
    EXPECT_EQ(payload.apiBase, "https://api.vyk-pos.vn/api/");
    EXPECT_EQ(payload.domain, "shop");
    EXPECT_EQ(payload.locationId, "12");
    EXPECT_EQ(payload.nonce, "n-1");
    EXPECT_EQ(payload.claims.sub, "u-1");
    EXPECT_EQ(payload.claims.accountNo, "AC9");
    EXPECT_FALSE(QFile::exists(path)) << "used at most once";
    // The token has to be registered as a secret by the time read() returns, so that the log knows
    // it before a caller can use the payload.
    EXPECT_TRUE(AppLog::secrets().contains(payload.token));
    EXPECT_EQ(deleteFailures, 0);
}

TEST_F(SsoFile, FilesRejectedForWhatTheyAre) {
    struct Case {
        const char* name;
        std::function<QString()> make;  // gives the path to read
        const char* detail;
        bool deleted;
    };
    // All rows that need content share this valid text, so a refusal can only come from the file
    // itself and not from what it says.
    const QByteArray valid = validJson().toUtf8();
    const Case cases[] = {
        {"old",
         [&] {
             const QString path = write(QStringLiteral("old.json"), valid);
             setModified(path, -61, now);
             return path;
         },
         "modified out of range", true},
        {"4 s ahead is fine, 6 s is not",
         [&] {
             const QString path = write(QStringLiteral("ahead.json"), valid);
             setModified(path, 6, now);
             return path;
         },
         "modified out of range", true},
        {"too large", [&] { return write(QStringLiteral("big.json"), QByteArray(16385, ' ')); }, "too large", true},
        {"link",
         [&] {
             // Target and link both lie inside home, so the place check passes and being a link is
             // the only reason left to refuse.
             const QString target = write(QStringLiteral("target.json"), valid);
             const QString link = inHome(QStringLiteral("link.json"));
             EXPECT_TRUE(QFile::link(target, link));
             return link;
         },
         "is a link", true},
        {"fifo",
         [&] {
             const QString path = inHome(QStringLiteral("pipe"));
             // Opening a fifo for reading normally waits for a writer, and none exists here. A
             // reader that opened it the ordinary way would hang the test instead of failing it.
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         "not a regular file", true},
        {"folder",
         [&] {
             // The one row that leaves its path in place: a folder is refused but not removed.
             EXPECT_TRUE(QDir(home()).mkdir(QStringLiteral("sub")));
             return inHome(QStringLiteral("sub"));
         },
         "not a regular file", false},
    };
    for (const Case& c : cases) {
        // Each file is made only when its row runs, so it is read right after its time was set.
        const QString path = c.make();
        const std::optional<SsoFailure> failure = failureOf(path);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->code(), SsoFailureCode::fileRejected) << c.name;
        EXPECT_EQ(failure->detail(), c.detail) << c.name;
        // The detail must not be the path, since it ends up in the failure's text.
        EXPECT_NE(failure->detail(), path);
        // exists() follows links and would report a link with a missing target as gone, so the
        // link itself is tested too.
        EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !c.deleted) << c.name;
    }
    // Counterpart to the row at 6 s. Together they place the limit for future times somewhere from
    // 4 s up to 6 s.
    const QString ahead = write(QStringLiteral("ahead4.json"), valid);
    setModified(ahead, 4, now);
    EXPECT_FALSE(failureOf(ahead)) << "4 s in the future is accepted";
    EXPECT_TRUE(QFile::exists(inHome(QStringLiteral("target.json")))) << "only the link was deleted";
}

TEST_F(SsoFile, PlaceIsCheckedByWholeComponentsAndNothingOutsideIsTouched) {
    // A sibling whose name starts like the home folder, and one that differs only in case.
    for (const char* sibling : {"alx", "Al"}) {
        // A plain prefix comparison would take "alx" for part of "al". The folder "Al" can stand
        // beside "al" only where the file system tells case apart; elsewhere mkdir fails and the
        // test stops here.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(sibling)));
        const QString outside = dir.filePath(QString::fromLatin1(sibling) + QStringLiteral("/h.json"));
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(validJson().toUtf8());
        // Closing writes the content out first. As that content is valid, the place is the only
        // thing wrong with the file.
        file.close();
        const auto failure = failureOf(outside);
        ASSERT_TRUE(failure) << sibling;
        EXPECT_EQ(failure->detail(), "outside the user directory") << sibling;
        EXPECT_TRUE(QFile::exists(outside)) << "a file outside is left where it is";
        // A link inside home to it is refused for its target's place and left too.
        const QString link = inHome(QString::fromLatin1(sibling) + QStringLiteral(".json"));
        ASSERT_TRUE(QFile::link(outside, link));
        // The target's place is checked before the link itself, so the detail is not "is a link".
        // That order also keeps the link from being deleted, unlike the link in the previous test.
        EXPECT_EQ(failureOf(link)->detail(), "outside the user directory");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    EXPECT_EQ(failureOf(QStringLiteral("   "))->detail(), "empty path");
    EXPECT_EQ(failureOf(inHome(QStringLiteral("missing.json")))->detail(), "cannot resolve path");
    EXPECT_EQ(failureOf(home())->detail(), "outside the user directory") << "the home folder itself";
    // TearDown sets HOME again, so the empty value does not reach other tests. The path can still
    // be built because inHome() uses the fixture's folder, and the missing home is reported before
    // the missing file.
    qputenv("HOME", "");
    EXPECT_EQ(failureOf(inHome(QStringLiteral("x")))->detail(), "no home directory");
}

TEST_F(SsoFile, AnotherOwnersFileIsRejected) {
    // Our own file, read by a reader that expects another user: as good as
    // giving the file away, which only root could do.
    const QString path = write(QStringLiteral("theirs.json"), validJson().toUtf8());
    std::optional<SsoFailure> failure;
    try {
        // The third argument is the owner the reader expects. One above the current user id is
        // sure to differ from the owner of a file just written by this process.
        SsoFileReader([this] { return now; }, {}, ::geteuid() + 1).read(path);
    } catch (const SsoFailure& refused) {
        failure = refused;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->detail(), "not owned by the user");
    // A wrong owner is found after the place check has passed, so the file is removed like others
    // refused inside home.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SsoFile, ContentRules) {
    const std::int64_t exp = now.microsecondsSinceEpoch() / 1'000'000 + 3600;
    const QString token = jwt(QStringLiteral(R"({"exp":%1})").arg(exp).toUtf8());
    const QString created = now.toIso8601();
    struct Case {
        QString json;
        SsoFailureCode code;
        const char* detail;
    };
    // Builds a document that is valid up to the extra fields. These must start with a comma, as
    // they are inserted right before the closing brace.
    const auto doc = [&](const QString& fields) {
        return QStringLiteral(R"({"v":1,"token":"%1","apiBase":"https://a/","createdAt":"%2"%3})")
            .arg(token, created, fields);
    };
    // Checks run in a fixed order and the first fault is reported: the row with an empty token
    // also lacks apiBase, yet the detail names the token. The last row's token ends 30 s after the
    // clock (exp - 3600 + 30), so it is refused while still valid. A createdAt 61 s back counts as
    // a rejected file, not as bad format.
    const Case cases[] = {
        {QStringLiteral("{"), SsoFailureCode::badFormat, "not UTF-8 JSON"},
        {QString::fromLatin1("\xff"), SsoFailureCode::badFormat, "not UTF-8 JSON"},
        {QStringLiteral("[]"), SsoFailureCode::badFormat, "not an object"},
        {QStringLiteral(R"({"v":"1"})"), SsoFailureCode::badFormat, "v must be 1"},
        {QStringLiteral(R"({"v":1,"token":""})"), SsoFailureCode::badFormat, "missing token"},
        {QStringLiteral(R"({"v":1,"token":"a..c"})"), SsoFailureCode::badFormat, "JWT must have 3 parts"},
        {QStringLiteral(R"({"v":1,"token":"%1","apiBase":"  "})").arg(token), SsoFailureCode::badFormat,
         "missing apiBase"},
        {doc(QStringLiteral(R"(,"domain":5)")), SsoFailureCode::badFormat, "domain not a string"},
        {doc(QStringLiteral(R"(,"locationId":1.5)")), SsoFailureCode::badFormat, "bad locationId"},
        {QStringLiteral(R"({"v":1,"token":"%1","apiBase":"https://a/","createdAt":"yesterday"})").arg(token),
         SsoFailureCode::badFormat, "missing createdAt"},
        {QStringLiteral(R"({"v":1,"token":"%1","apiBase":"https://a/","createdAt":"%2"})")
             .arg(token, now.addSeconds(-61).toIso8601()),
         SsoFailureCode::fileRejected, "createdAt out of range"},
        {QStringLiteral(R"({"v":1,"token":"%1","apiBase":"https://a/","createdAt":"%2"})")
             .arg(jwt(QStringLiteral(R"({"exp":%1})").arg(exp - 3600 + 30).toUtf8()), created),
         SsoFailureCode::tokenExpired, "exp too close"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("c%1.json").arg(n++), c.json.toUtf8());
        const auto failure = failureOf(path);
        ASSERT_TRUE(failure) << c.detail;
        EXPECT_EQ(failure->code(), c.code) << c.detail;
        EXPECT_EQ(failure->detail(), c.detail);
        EXPECT_FALSE(QFile::exists(path)) << "deleted after a rejected content too";
    }
    // Optional fields that are empty or null read as absent. A nonce of the wrong type is also
    // just dropped, while a domain of the wrong type was refused above. This document names
    // locationId twice, so the next one tests the blank text on its own.
    const SsoFilePayload blank =
        reader().read(write(QStringLiteral("blank.json"), doc(QStringLiteral(R"(,"locationId":"  ","domain":"",)"
                                                                             R"("nonce":5,"locationId":null)"))
                                                              .toUtf8()));
    EXPECT_FALSE(blank.locationId);
    EXPECT_FALSE(blank.domain);
    EXPECT_FALSE(blank.nonce);
    const SsoFilePayload spaces =
        reader().read(write(QStringLiteral("spaces.json"), doc(QStringLiteral(R"(,"locationId":"  ")")).toUtf8()));
    EXPECT_FALSE(spaces.locationId);
}

}  // namespace
}  // namespace vyk
