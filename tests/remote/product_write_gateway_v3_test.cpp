/*
 * Checks the requests the product write gateway builds and the sentences it makes of refusals. A
 * create first turns the unit, category and manufacturer into ids, then posts the product and
 * uploads its picture. An update starts from the stored product and lays the draft over it.
 * Failures arrive as ProductWriteException, and the tests compare its message in the language the
 * gateway was given. routeCatalog must run before a test that gets as far as the catalogue.
 */
#include "data/remote/v3/product_write_gateway_v3.h"

#include "domain/errors/product_write_exception.h"
#include "l10n/app_localizations.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;
using test::RecordedRequest;

class ProductWriteGatewayV3Test : public test::V3GatewayTest {
protected:
    /// A catalogue with one unit "THÙNG", a default category and no manufacturer.
    void routeCatalog() {
        // Only an exact filter on "thùng" finds U1; other unit searches, such as one for the
        // default unit, get an empty list. The draft's " thùng " therefore has to be trimmed
        // before it is sent.
        service.route("POST", "/api/catalog/product-unit/search", [](const RecordedRequest& request) {
            const Json filter = request.json()["params"]["filter"];
            // The filter is const, so the key has to be known to exist before [] reads it.
            if (filter.contains("unit_name") && filter["unit_name"]["equal"] == Json("thùng"))
                return FakeReply::json(
                    Json{{"success", true}, {"data", {{{"product_unit_id", "U1"}, {"unit_name", "THÙNG"}}}}});
            return FakeReply::json(Json{{"success", true}, {"data", Json::array()}});
        });
        // Answers G1 whatever the filter says, so it also serves as the default category.
        service.route("POST", "/api/catalog/product-category/search", [](const RecordedRequest&) {
            return FakeReply::json(Json{{"success", true}, {"data", {{{"product_category_id", "G1"}}}}});
        });
        // The search finds nothing and the creation below returns null data, so a draft that names
        // a manufacturer can never get an id for it.
        service.route("POST", "/api/catalog/manufacture/search",
                      FakeReply::json(Json{{"success", true}, {"data", Json::array()}}));
        service.route("POST", "/api/catalog/manufacture", FakeReply::json(Json{{"success", true}, {"data", nullptr}}));
        service.route(
            "POST", "/api/product",
            FakeReply::json(Json{{"success", true}, {"data", {{"product_id", "P1"}, {"product_name", "X"}}}}));
        // The stored product an update starts from. The printer id is nested and padded to show
        // that it is flattened to "9", and "extra" is a key that must not be sent back.
        service.route(
            "GET", "/api/product/P1",
            FakeReply::json(j(R"({"success":true,"data":{"product_id":"P1","product_name":"Bia","price":"12000",
                          "tax_percent":"8","short_description":"lon","printer":{"printer_id":" 9 "},"extra":"x"}})")));
    }
    // Returns the error's message. When there is no such error it records a failure and returns an
    // empty text, so the caller's comparison fails without reading a null pointer.
    QString failure(const test::Awaited<Product>& result) {
        const auto error = result.errorAs<ProductWriteException>();
        EXPECT_TRUE(error);
        return error ? error->message() : QString();
    }
    AppLocalizationsEn en;
    AppLocalizationsFr fr;
};

TEST_F(ProductWriteGatewayV3Test, RefusalsBecomeSentences) {
    ProductWriteGatewayV3 gateway(client, en);
    const struct {
        int status;
        const char* body;
        const char* message;
    } cases[] = {
        {403, R"({"success":false,"message":"error_product_name_exists"})", "This product name already exists."},
        {403, R"({"success":false,"message":"error_other"})", "You are not allowed to perform this action"},
        {200, R"({"success":false,"message":"error_other"})",
         "The server refused to save the product (code: error_other)."},
        {500, "", "The server could not save the product (HTTP 500)."},
    };
    // A known code wins even at 403, while an unknown one at 403 gives the general sentence about
    // permission. At 200 the unknown code is quoted, and a reply without a body falls back to the
    // HTTP status.
    for (const auto& c : cases) {
        // An empty text is not JSON, so a reply without a body is passed as a null value.
        const Json body = *c.body ? j(c.body) : Json();
        EXPECT_EQ(gateway._reject(c.status, body), QString::fromUtf8(c.message)) << c.body;
    }
    EXPECT_EQ(ProductWriteGatewayV3(client, fr)._reject(200, j(R"({"message":"error_x"})")),
              QStringLiteral("Le serveur a refusé d'enregistrer l'article (code : error_x)."));
    // Store "0" is refused inside the gateway, in the same words as a server refusal but with the
    // field name as code. The empty request list shows that nothing was sent.
    const auto noStore = awaitTask(gateway.createProduct(identity(QStringLiteral("0")), ProductDraft{}));
    EXPECT_EQ(failure(noStore), QStringLiteral("The server refused to save the product (code: locationId)."));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ProductWriteGatewayV3Test, CreateResolvesReferencesByNameAndSurvivesAFailedPicture) {
    routeCatalog();
    // The picture upload is refused with 413 to show that the product's creation still counts as a
    // success.
    service.route("POST", "/api/product/update-image/P1", FakeReply::json(j(R"({"message":"too_big"})"), 413));
    ProductWriteGatewayV3 gateway(client, en);
    ProductDraft draft;
    draft.productName = QStringLiteral("Bia");
    draft.price = Decimal(12000);
    draft.unitName = QStringLiteral(" thùng ");
    draft.manufactureName = QStringLiteral("Sabeco");
    // The length covers two bytes and four letters. The escape \xD8 ends before the j, which is
    // not a hex digit.
    draft.image = QByteArray("\xFF\xD8jpeg", 6);
    // The manufacturer's creation reply has no id and the search after it finds none.
    auto result = awaitTask(gateway.createProduct(identity(), draft));
    EXPECT_EQ(failure(result), QStringLiteral("The server refused to save the product (code: manufacture_id)."));
    EXPECT_EQ(service.count("POST", "/api/catalog/manufacture/search"), 2);
    EXPECT_EQ(service.count("POST", "/api/catalog/product-unit"), 0);  // "thùng" matched "THÙNG"

    // Without a manufacturer name the same draft goes through, and manufacture_id is sent as "0".
    draft.manufactureName.reset();
    // Drops the recorded requests of the failed attempt, so that the counts and front() below see
    // this create only; the routes stay.
    service.clearRequests();
    result = awaitTask(gateway.createProduct(identity(), draft));
    ASSERT_TRUE(result.value) << failure(result).toStdString();
    EXPECT_EQ(result.value->productId, QStringLiteral("P1"));
    EXPECT_EQ(result.value->locationId, QStringLiteral("7"));
    const Json sent = bodies("POST", "/api/product").front();
    // The single price of 12000 also fills price_big_sale, while the prices the draft lacks go out
    // as "0". Amounts are sent as text.
    EXPECT_EQ(sent, j(R"({"product_type":"1","product_code":"","product_name":"Bia","price":"12000",
        "price_big_sale":"12000","wholesale_price":"0","average_price":"0","description":"",
        "default_product_unit_id":"U1","default_product_category_id":"G1","manufacture_id":"0","locationId":"7"})"));
    EXPECT_TRUE(service.requestsTo("POST", "/api/product/update-image/P1").front().body.contains("\xFF\xD8jpeg"));
    // The failed upload leaves one log entry and nothing in the result.
    EXPECT_EQ(log.count("product", "product image upload failed"), 1);

    // A service without a unit sends "0" without searching; goods without one need the default unit.
    service.clearRequests();
    ProductDraft service3;
    service3.productType = QStringLiteral("3");
    EXPECT_TRUE(awaitTask(gateway.createProduct(identity(), service3)).value);
    EXPECT_EQ(service.count("POST", "/api/catalog/product-unit/search"), 0);
    // The empty draft counts as goods, product_type "1" as sent above. The routed search returns
    // no default unit, so the create stops with this message.
    EXPECT_EQ(failure(awaitTask(gateway.createProduct(identity(), ProductDraft{}))),
              QStringLiteral("Invalid unit of measure"));
}

TEST_F(ProductWriteGatewayV3Test, UpdateCopiesTheStoredKeysAndChangesOnlyWhatTheDraftGives) {
    routeCatalog();
    service.route("PUT", "/api/product/P1", FakeReply::json(Json{{"success", true}, {"data", {{"product_id", "P1"}}}}));
    ProductWriteGatewayV3 gateway(client, en);
    ProductDraft draft;
    draft.price = Decimal(13000);
    ASSERT_TRUE(awaitTask(gateway.updateProduct(identity(), QStringLiteral("P1"), draft)).value);
    // Only the price comes from the draft, 13000 in place of 12000. Name, description, tax and
    // printer are copied from the stored product, "extra" is left out, and the store comes from
    // the identity.
    EXPECT_EQ(bodies("PUT", "/api/product/P1").front(),
              j(R"({"product_name":"Bia","short_description":"lon","price":"13000","tax_percent":"8",
                    "printer_id":"9","locationId":"7"})"));
}

}  // namespace
}  // namespace vyk
