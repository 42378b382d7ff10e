/*
 * Pins what redactSecrets removes from a text before it is written, and what it must leave
 * readable. One table feeds input and expected output through a single parameterised test for the
 * built-in patterns. Separate tests cover secrets that the caller passes in as a list, and
 * redactCapped, which also folds white space and limits the length.
 */
#include "domain/redaction.h"

#include <gtest/gtest.h>

namespace vyk {
namespace {

// name becomes part of the GoogleTest test name, so it must be unique in the table and consist of
// letters, digits and underscores.
struct RedactionCase {
    const char* name;
    QString input;
    QString expected;
};

class RedactSecretsPatterns : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactSecretsPatterns, RemovesWhatMustNotBeWritten) {
    // Compared as std::string, which GoogleTest prints as readable text when a row fails.
    EXPECT_EQ(redactSecrets(GetParam().input).toStdString(), GetParam().expected.toStdString());
}

// The rows also pin where a match ends. An SQL parameter list goes to the end of the text, even
// across a line break. A URL query ends before a space or a closing bracket and keeps its question
// mark. An unquoted header value goes to the end of its line, so headerMapOnOneLine also loses the
// accept entry and the closing brace, while a quoted one ends at its quote and leaves Accept
// alone. Names are matched whole: "name" is redacted but "username" is not.
INSTANTIATE_TEST_SUITE_P(
    Table, RedactSecretsPatterns,
    ::testing::Values(
        RedactionCase{"plain", QStringLiteral("sync finished in 120 ms, 3 documents"),
                      QStringLiteral("sync finished in 120 ms, 3 documents")},
        RedactionCase{"jwt", QStringLiteral("got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.sig"),
                      QStringLiteral("got [redacted].[redacted].sig")},
        RedactionCase{"sqlParametersToTheEnd",
                      QStringLiteral("SELECT * FROM orders WHERE id = ?, parameters: [42,\n'0901 234 567']"),
                      QStringLiteral("SELECT * FROM orders WHERE id = ?, parameters: [redacted]")},
        RedactionCase{"urlQuery", QStringLiteral("GET https://api.example.vn/v3/orders?from=1&token=x (200)"),
                      QStringLiteral("GET https://api.example.vn/v3/orders?[redacted] (200)")},
        RedactionCase{"urlQueryInBrackets", QStringLiteral("[http://10.0.0.5/p?q=1] done"),
                      QStringLiteral("[http://10.0.0.5/p?[redacted]] done")},
        RedactionCase{"xmlCustomerField", QStringLiteral("<Order><CustomerName>Tran Thi B</CustomerName></Order>"),
                      QStringLiteral("<Order><CustomerName>[redacted]</CustomerName></Order>")},
        RedactionCase{"xmlPhoneAnyCase", QStringLiteral("<contactPhone>0901234567</contactPhone><Qty>2</Qty>"),
                      QStringLiteral("<contactPhone>[redacted]</contactPhone><Qty>2</Qty>")},
        RedactionCase{"jsonPassword", QStringLiteral(R"({"user":"an","password":"hunter22!"})"),
                      QStringLiteral(R"({"user":"an","password":"[redacted]"})")},
        RedactionCase{"bearerWithScheme", QStringLiteral("authorization: Bearer abc.def.ghi"),
                      QStringLiteral("authorization: [redacted]")},
        RedactionCase{"pinKeyValue", QStringLiteral("pin=1234&remember=1"),
                      QStringLiteral("pin=[redacted]&remember=1")},
        RedactionCase{"jsonNameQuoted", QStringLiteral(R"({"name":"Nguyen Van A","qty":1})"),
                      QStringLiteral(R"({"name":"[redacted]","qty":1})")},
        RedactionCase{"phoneUnquoted", QStringLiteral("phone=0901234567&page=2"),
                      QStringLiteral("phone=[redacted]&page=2")},
        RedactionCase{"userNameIsNotAName", QStringLiteral("username: admin"), QStringLiteral("username: admin")},
        // Credential headers lose their whole value whatever the scheme.
        RedactionCase{"basicAuthorization", QStringLiteral("Authorization: Basic dXNlcjpzM2NyZXQ="),
                      QStringLiteral("Authorization: [redacted]")},
        RedactionCase{"digestProxyAuthorization",
                      QStringLiteral("Proxy-Authorization: Digest username=\"bob\", response=\"6629fae49393a\""),
                      QStringLiteral("Proxy-Authorization: [redacted]")},
        RedactionCase{"cookieHeader", QStringLiteral("Cookie: sid=31d4d96e407aad42; theme=dark\nAccept: */*"),
                      QStringLiteral("Cookie: [redacted]\nAccept: */*")},
        RedactionCase{"setCookieHeader", QStringLiteral("set-cookie: sid=31d4d96e; HttpOnly"),
                      QStringLiteral("set-cookie: [redacted]")},
        RedactionCase{"quotedBasicInJson",
                      QStringLiteral(R"({"Authorization":"Basic dXNlcjpzM2NyZXQ=","Accept":"application/json"})"),
                      QStringLiteral(R"({"Authorization":"[redacted]","Accept":"application/json"})")},
        RedactionCase{"headerMapOnOneLine", QStringLiteral("{authorization: NTLM TlRMTVNTUAAB, accept: json}"),
                      QStringLiteral("{authorization: [redacted]")}),
    [](const ::testing::TestParamInfo<RedactionCase>& info) { return std::string(info.param.name); });

TEST(RedactSecrets, ReplacesTheLongerOfNestedSecretsWhole) {
    // The shorter secret is listed first on purpose. Replacing in list order would turn the longer
    // one into "[redacted]-ijkl" and leave its tail in the text.
    const QStringList secrets{QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh-ijkl")};
    EXPECT_EQ(redactSecrets(QStringLiteral("a abcdefgh-ijkl b abcdefgh c"), secrets),
              QStringLiteral("a [redacted] b [redacted] c"));
}

TEST(RedactSecrets, IgnoresSecretsShorterThanEightCharacters) {
    // Seven characters are left alone and eight, below, are replaced, so the limit itself is
    // included. A very short secret could match ordinary words and numbers all over a text.
    EXPECT_EQ(redactSecrets(QStringLiteral("code 1234567 ok"), {QStringLiteral("1234567")}),
              QStringLiteral("code 1234567 ok"));
    EXPECT_EQ(redactSecrets(QStringLiteral("code 12345678 ok"), {QStringLiteral("12345678")}),
              QStringLiteral("code [redacted] ok"));
}

// Read as a regular expression, "a.b*c+d?" would not match its own text, because the star and the
// plus would act as operators, and the secret would stay in the output. The upper-case copy must
// remain, as the comparison respects case.
TEST(RedactSecrets, SecretsAreCaseSensitivePlainText) {
    // A registered secret is text, not a pattern.
    EXPECT_EQ(redactSecrets(QStringLiteral("x a.b*c+d? y A.B*C+D?"), {QStringLiteral("a.b*c+d?")}),
              QStringLiteral("x [redacted] y A.B*C+D?"));
}

TEST(RedactCapped, CollapsesWhiteSpaceTrimsAndCuts) {
    // Each run of spaces, tabs and line breaks becomes one space, so a server message of several
    // lines fits on one.
    EXPECT_EQ(redactCapped(QStringLiteral("  server\n\tsaid   no  ")), QStringLiteral("server said no"));
    // The cut leaves exactly 300 of the 400 characters, with no mark added to show that something
    // is missing.
    const QString longText = QString(400, u'x');
    EXPECT_EQ(redactCapped(longText), QString(300, u'x'));
    // The built-in patterns apply here as well, so a caller need not call redactSecrets first.
    EXPECT_EQ(redactCapped(QStringLiteral("failed: password=hunter22 ok")),
              QStringLiteral("failed: password=[redacted] ok"));
}

}  // namespace
}  // namespace vyk
