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
        EXPECT_EQ(
            request.url().toString(QUrl::FullyEncoded),
            QStringLiteral("https://h/api/customers/") + QString::fromLatin1(c.encoded) + QStringLiteral("/balance"))
            << c.id;
    }
}

TEST(PathSegmentTest, RefusesSegmentsThatNameAnotherResource) {
    for (const char* id : {"", ".", ".."}) EXPECT_THROW(pathSegment(QString::fromUtf8(id)), UnsafePathSegment) << id;
}

}  // namespace
}  // namespace vyk
