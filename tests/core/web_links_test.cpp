/*
 * Checks the pure functions that turn data into addresses and texts for the user: back office and
 * support chat links, order status labels, and the products and messages of a favourites group.
 * The functions get all they need as arguments, so the tests compare results directly, without a
 * network or a database. The link tests matter most for changes, because they fix which hosts may
 * receive a login token.
 */
#include <gtest/gtest.h>

#include "core/favorite_resolution.h"
#include "core/order_status_labels.h"
#include "core/web_links.h"
#include "data/remote/path_segment.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

// The API address that back office addresses are judged against before a token is added.
const QString kApi = QStringLiteral("https://api.vyk-pos.vn/api/");

// Turns plain literals into the argument order of backOfficeOpenUrl. Domain and location may be
// left out, and then no such parameter appears in the address.
std::optional<QString> open(const char* address, const char* token, const char* domain = "",
                            const char* location = "") {
    return backOfficeOpenUrl(QString::fromUtf8(address), QString::fromUtf8(domain), QString::fromUtf8(location),
                             QString::fromUtf8(token), kApi);
}

TEST(WebLinks, BackOfficeAddresses) {
    // The token goes behind the #, a part of the address that browsers do not send to the server,
    // so it stays out of request logs.
    EXPECT_EQ(open("https://admin.vyk-pos.vn/", "t0k"), "https://admin.vyk-pos.vn/sso#token=t0k");
    // Blanks around the address and slashes at its end are dropped before /sso is added, and each
    // value is form-encoded, so an & inside the token cannot start a new parameter.
    EXPECT_EQ(open(" https://admin.vyk-pos.vn/office// ", "a b&c", "shop one", "L/1"),
              "https://admin.vyk-pos.vn/office/sso#token=a+b%26c&domain=shop+one&location=L%2F1");
    EXPECT_EQ(open("https://API.vyk-pos.vn", "t"), "https://API.vyk-pos.vn/sso#token=t") << "the API's host, any case";
    EXPECT_EQ(open("http://127.0.0.1:8080/", "t"), "http://127.0.0.1:8080/sso#token=t") << "loopback may be plain http";
    EXPECT_EQ(open("http://localhost/", "t"), "http://localhost/sso#token=t");
    // Carrying its own ticket: unchanged, token or not.
    EXPECT_EQ(open("https://elsewhere.example/x?ticket=1", ""), "https://elsewhere.example/x?ticket=1");
    EXPECT_EQ(open("https://elsewhere.example/#t", "t"), "https://elsewhere.example/#t");

    // Nothing to open.
    for (const char* address : {"", "   ", "https://admin.vyk-pos.vn/"}) EXPECT_FALSE(open(address, "")) << address;
    // The token never goes to a host it does not belong to, nor in the clear.
    for (const char* address : {"https://evil.example/", "http://admin.vyk-pos.vn/",
                                "https://admin.vyk-pos.vn.evil.example/", "https://evil.example/admin.vyk-pos.vn"})
        EXPECT_FALSE(open(address, "secret-token")) << address;
    // Only web pages open.
    for (const char* address :
         {"file:///etc/passwd?x", "javascript:alert(1)#", "ftp://admin.vyk-pos.vn/", "admin.vyk-pos.vn"})
        EXPECT_FALSE(open(address, "t")) << address;

    // A bare question mark is enough, whatever follows it. The refused file and javascript
    // addresses above contain ? or # as well, so carrying a ticket does not get round the check
    // for web pages.
    EXPECT_TRUE(carriesTicket(QStringLiteral("a?b")));
    EXPECT_FALSE(carriesTicket(QStringLiteral("https://a/b")));
    // A blank becomes a plus, so a real plus has to be escaped as %2B. The é is encoded as its two
    // UTF-8 bytes.
    EXPECT_EQ(formEncode(QStringLiteral("a b+c=d/é~")), "a+b%2Bc%3Dd%2F%C3%A9~");
}

TEST(WebLinks, SupportChat) {
    // The two values are encoded differently: the key is a path segment, where / and ? must be
    // escaped to keep it in one piece, while the token is form-encoded.
    EXPECT_EQ(
        supportChatUrl(QStringLiteral("tok en"), QStringLiteral("key/1?x"), QStringLiteral("https://chat.example//")),
        "https://chat.example/chat/key%2F1%3Fx#token=tok+en");
    EXPECT_EQ(supportChatUrl(QStringLiteral("t"), QStringLiteral("abc")), "https://chat.vyk-pos.vn/chat/abc#token=t");
    // Percent-encoding leaves dots as they are, so this key would climb one level up in the path.
    // It is refused with an exception instead.
    EXPECT_THROW(supportChatUrl(QStringLiteral("t"), QStringLiteral("..")), UnsafePathSegment);
}

TEST(OrderStatusLabels, LabelsAndFilter) {
    const AppLocalizations& en = lookupAppLocalizations(AppLanguage::En);
    const AppLocalizations& vi = lookupAppLocalizations(AppLanguage::Vi);
    const AppLocalizations& fr = lookupAppLocalizations(AppLanguage::Fr);
    // Codes 9 and 7 share one label. A code without a label, such as 8, is shown as it is, so an
    // unknown status stays visible.
    EXPECT_EQ(orderDispStatusLabel(QStringLiteral("9"), en), "Canceled");
    EXPECT_EQ(orderDispStatusLabel(QStringLiteral("7"), en), "Canceled");
    EXPECT_EQ(orderDispStatusLabel(QStringLiteral("8"), en), "8");
    EXPECT_EQ(orderDispStatusLabel(QString(), en), "");
    EXPECT_EQ(orderDispStatusLabel(QStringLiteral("4"), vi), "Đang giao hàng");
    EXPECT_EQ(orderDispStatusLabel(QStringLiteral("6"), fr), "Facturé");

    const auto options = orderStatusFilterOptions(en);
    // One entry for all orders, with an empty code, followed by seven status codes.
    ASSERT_EQ(options.size(), 8);
    EXPECT_EQ(options.front(), (std::pair<QString, QString>{QString(), QStringLiteral("All")}));
    EXPECT_EQ(options.back(), (std::pair<QString, QString>{QStringLiteral("7"), QStringLiteral("Canceled")}));
    EXPECT_EQ(orderStatusFilterOptions(fr).front().second, "Tout");
}

TEST(FavoriteResolution, ResolvesAndExplains) {
    const AppLocalizations& en = lookupAppLocalizations(AppLanguage::En);
    const AppLocalizations& vi = lookupAppLocalizations(AppLanguage::Vi);
    QHash<QString, Product> downloaded;
    downloaded.insert(QStringLiteral("p1"), Product{.productId = QStringLiteral("p1")});
    downloaded.insert(QStringLiteral("p2"), Product{.productId = QStringLiteral("p2")});

    // The result follows the order of the group, not of the hash, and a product listed twice
    // appears twice.
    const FavoriteResolution all = resolveFavoriteGroup({"p2", "p1", "p2"}, downloaded);
    ASSERT_EQ(all.products.size(), 3);
    EXPECT_EQ(all.products[0].productId, "p2");
    EXPECT_EQ(all.products[2].productId, "p2");
    EXPECT_EQ(all.missing, 0);
    EXPECT_FALSE(favoritePartialNotice(0, en));

    const FavoriteResolution some = resolveFavoriteGroup({"x", "p1", "y"}, downloaded);
    EXPECT_EQ(some.products.size(), 1);
    // Counts the ids without a downloaded product; x and y are left out, and p1 is still shown.
    EXPECT_EQ(some.missing, 2);
    EXPECT_EQ(favoritePartialNotice(2, en), "2 item(s) are missing from this device — tap ⚙ > Update data.");
    // The group name contains the text of a placeholder on purpose. It has to come out as typed,
    // so filling in the count must not touch the inserted name.
    EXPECT_EQ(favoriteEmptyMessage(QStringLiteral("Drinks {n}"), 0, en),
              "The \"Drinks {n}\" list has no items yet.\nGo to Settings > Edit favourites to add some.");
    // With a count above zero the group does have items, only none on this device, so the advice
    // is to update the data, not to edit the list.
    EXPECT_EQ(favoriteEmptyMessage(QStringLiteral("Đồ uống"), 3, vi),
              "Danh sách \"Đồ uống\" có 3 món nhưng máy chưa tải về.\nBấm ⚙ > Cập nhật dữ liệu rồi mở lại.");
}

}  // namespace
}  // namespace vyk
