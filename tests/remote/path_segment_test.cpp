/*
 * Checks how an id becomes one path segment and how HttpRequest joins a path to its base address.
 * pathSegment encodes the id or throws, the caller builds the path around the result, and url()
 * must carry that encoding through unchanged.
 */
#include <gtest/gtest.h>

#include "data/remote/http_request.h"
#include "data/remote/path_segment.h"

namespace vyk {
namespace {

TEST(PathSegmentTest, EncodesEveryDelimiterAndKeepsTheSegmentWhole) {
    const struct {
        const char* id;
        const char* encoded;
    } cases[] = {
        {"12345", "12345"},       {"a/b", "a%2Fb"}, {"../admin", "..%2Fadmin"},       {"x?y=1#z", "x%3Fy%3D1%23z"},
        {"100%", "100%25"},       {"c:d", "c%3Ad"}, {"Cà phê", "C%C3%A0%20ph%C3%AA"}, {"...", "..."},
        {"a.b_c-d~", "a.b_c-d~"},
    };
    for (const auto& c : cases) {
        const QString segment = pathSegment(QString::fromUtf8(c.id));
        EXPECT_EQ(segment, QString::fromLatin1(c.encoded)) << c.id;
        HttpRequest request;
        request.baseUrl = QStringLiteral("https://h/api/");
        request.path = QStringLiteral("customers/") + segment + QStringLiteral("/balance");
        // The whole address is compared because encoding twice would turn 100%25 into 100%2525,
        // and decoding would split a%2Fb into two segments.
        EXPECT_EQ(
            request.url().toString(QUrl::FullyEncoded),
            QStringLiteral("https://h/api/customers/") + QString::fromLatin1(c.encoded) + QStringLiteral("/balance"))
            << c.id;
    }
}

TEST(PathSegmentTest, RefusesSegmentsThatNameAnotherResource) {
    // Encoding cannot help with these: dots are legal in a segment, and "." and ".." are resolved
    // away as path steps. Three dots are an ordinary name and pass above.
    for (const char* id : {"", ".", ".."}) EXPECT_THROW(pathSegment(QString::fromUtf8(id)), UnsafePathSegment) << id;
}

}  // namespace
}  // namespace vyk

namespace vyk {
namespace {

TEST(RequestAddressTest, PathsStayUnderTheBaseAddress) {
    const struct {
        const char* base;
        const char* path;
        const char* url;
    } cases[] = {
        {"https://h/api/", "invoice/search", "https://h/api/invoice/search"},
        {"https://h/api/", "/auth/login", "https://h/api/auth/login"},
        {"https://h/api", "auth/login", "https://h/api/auth/login"},
        {"http://h:8180/ZaReva/rest/dravel/", "main/accounts/1%2F2/users",
         "http://h:8180/ZaReva/rest/dravel/main/accounts/1%2F2/users"},
        {"https://h/api/", "search?next=a//b", "https://h/api/search?next=a//b"},
        {"https://h/api/", "c%3Ad/x", "https://h/api/c%3Ad/x"},
        {"https://h/api/", "https://cdn.other/x.png", "https://cdn.other/x.png"},
    };
    // One slash joins base and path whether both sides bring one or neither does, while later
    // slashes, as in next=a//b, stay. An absolute address as path replaces the base; c%3Ad/x stays
    // relative because its colon is encoded.
    for (const auto& c : cases) {
        HttpRequest request;
        request.baseUrl = QString::fromLatin1(c.base);
        request.path = QString::fromLatin1(c.path);
        EXPECT_EQ(request.url().toString(QUrl::FullyEncoded), QString::fromLatin1(c.url)) << c.base << " " << c.path;
    }
}

}  // namespace
}  // namespace vyk
