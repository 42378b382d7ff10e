#include "data/remote/v3/customer_upload_gateway_v3.h"
#include "data/remote/v3/invoice_rules_gateway_v3.h"
#include "data/remote/v3/product_image_gateway_v3.h"
#include "domain/errors/customer_upload_batch_exception.h"
#include "domain/errors/product_picture_too_large.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class BackgroundGatewaysV3Test : public test::V3GatewayTest {};

TEST_F(BackgroundGatewaysV3Test, PictureVersionsAndDownloads) {
    ProductImageGatewayV3 images(client);
    service.enqueue("GET", "/api/product/image-versions",
                    FakeReply::json(j(R"({"success":true,"data":{"items":[{"product_id":" 1 ","version":"v2"},
                        {"product_id":"2","version":null},{"product_id":"1","version":3},7]}})")));
    const auto versions = awaitTask(images.listProductImageVersions(identity())).value;
    ASSERT_TRUE(versions && *versions);
    EXPECT_EQ((*versions)->size(), 1u);
    EXPECT_EQ((*versions)->at(QStringLiteral("1")), QStringLiteral("3"));
    for (int status : {403, 404}) {
        service.enqueue("GET", "/api/product/image-versions", FakeReply::json(j("{}"), status));
        EXPECT_FALSE(*awaitTask(images.listProductImageVersions(identity())).value) << status;
    }
    EXPECT_FALSE(images.parseVersions(j(R"({"success":true,"data":{"items":{}}})")));

    token.set(QStringLiteral("bearer-of-the-api"));
    const QByteArray jpeg("\xFF\xD8\xFF\xE0small-jpeg", 14);
    service.enqueue("GET", "/media/p1.jpg", FakeReply::text(jpeg, 200, "image/jpeg"));
    EXPECT_EQ(*awaitTask(images.downloadProductImage(service.url("/media/p1.jpg"))).value, jpeg);
    EXPECT_EQ(service.requests().last().header("Authorization"), "Bearer bearer-of-the-api");
    service.enqueue("GET", "/media/p2.jpg", FakeReply::json(j("{}"), 404));
    EXPECT_FALSE(*awaitTask(images.downloadProductImage(service.url("/media/p2.jpg"))).value);
    service.enqueue("GET", "/media/p3.jpg", FakeReply::empty(200));
    EXPECT_FALSE(*awaitTask(images.downloadProductImage(service.url("/media/p3.jpg"))).value);
    service.enqueue("GET", "/media/big.jpg",
                    FakeReply::text(QByteArray(ProductImageGatewayV3::kMaxPictureBytes + 1, 'x'), 200, "image/jpeg"));
    EXPECT_TRUE(awaitTask(images.downloadProductImage(service.url("/media/big.jpg"))).errorAs<ProductPictureTooLarge>());
    EXPECT_EQ(log.count("image", "product picture over 16 MiB dropped"), 1);

    // Another origin gets no bearer token; other schemes are not fetched at all.
    test::FakeWebService cdn;
    cdn.enqueue("GET", "/p4.jpg", FakeReply::text(jpeg, 200, "image/jpeg"));
    EXPECT_EQ(*awaitTask(images.downloadProductImage(cdn.url("/p4.jpg"))).value, jpeg);
    EXPECT_FALSE(cdn.requests().last().hasHeader("Authorization"));
    service.clearRequests();
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/p.jpg", "data:image/png;base64,AA", ""})
        EXPECT_FALSE(*awaitTask(images.downloadProductImage(QString::fromLatin1(address))).value) << address;
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(BackgroundGatewaysV3Test, RuleBundleAndFieldValues) {
    InvoiceRulesGatewayV3 rules(client);
    service.enqueue("GET", "/api/invoice-rules/bundle",
                    FakeReply::json(j(R"({"message":"invoice_rules_disabled"})"), 403));
    const auto off = awaitTask(rules.fetchBundle(identity())).value;
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->isOff());
    EXPECT_EQ(log.count("sync", "invoice rules off: 403"), 1);
    service.enqueue("GET", "/api/invoice-rules/bundle", FakeReply::json(j(R"({"message":"nope"})"), 403));
    EXPECT_TRUE(awaitTask(rules.fetchBundle(identity())).errorAs<HttpError>());

    // A refusal whose body is not an object: the body's text is the message.
    const struct {
        FakeReply reply;
        bool off;
    } refusals[] = {
        {FakeReply::text("invoice_rules_disabled", 403), true},
        {FakeReply::text("<p>feature_requires_mongo</p>", 403, "text/html"), true},
        {FakeReply::json(j(R"("invoice_rules_disabled")"), 403), true},
        {FakeReply::text("Forbidden", 403), false},
        {FakeReply::text("invoice_rules_disabled", 500), false},
    };
    for (const auto& refusal : refusals) {
        service.enqueue("GET", "/api/invoice-rules/bundle", refusal.reply);
        const auto answer = awaitTask(rules.fetchBundle(identity()));
        EXPECT_EQ(answer.value && answer.value->isOff(), refusal.off) << refusal.reply.body.constData();
        EXPECT_EQ(bool(answer.errorAs<HttpError>()), !refusal.off) << refusal.reply.body.constData();
    }
    EXPECT_EQ(log.count("sync", "invoice rules off: 403"), 4);
    service.enqueue("GET", "/api/invoice-rules/bundle", FakeReply::json(j(R"({"success":false})")));
    EXPECT_STREQ(awaitTask(rules.fetchBundle(identity())).errorAs<std::runtime_error>()->what(),
                 "invoice-rules/bundle: unexpected response");
    service.enqueue("GET", "/api/invoice-rules/bundle", FakeReply::json(j(R"({"success":true,"data":{"rules":[]}})")));
    EXPECT_STREQ(awaitTask(rules.fetchBundle(identity())).errorAs<std::runtime_error>()->what(),
                 "invoice-rules/bundle: missing version");

    service.enqueue("GET", "/api/custom-fields/values",
                    FakeReply::json(j(R"({"success":true,"data":[{"field_id":" f1 ","value":" a "},
                        {"field_id":"f2","value":""},{"field_id":"f1","value":"b "}]})")));
    const auto values = awaitTask(rules.fetchCustomerValues(QStringLiteral("C1"))).value;
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 1);
    EXPECT_EQ(values->value(QStringLiteral("f1")), QStringLiteral("b "));

    service.enqueue("GET", "/api/custom-fields/values/customers",
                    FakeReply::json(j(R"({"success":true,"data":{"items":[{"customer_id":"C1","field_id":"f1",
                        "value":"x"}],"next_cursor":" n2 ","server_time":"2024-03-05 08:09:10"}})")));
    const auto page = awaitTask(rules.fetchCustomerValueChanges(std::nullopt, 500, QString())).value;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->nextCursor, QStringLiteral("n2"));
    EXPECT_EQ(service.requests().last().query, QStringLiteral("limit=500"));
}

TEST_F(BackgroundGatewaysV3Test, CustomerUpload) {
    CustomerUploadGatewayV3 upload(client);
    Customer customer;
    customer.customerId = QStringLiteral("100-1");
    customer.customerName = QStringLiteral("Lê Thị Hoa");
    customer.birthday = QStringLiteral("1990-07-08 13:45:00");
    customer.isWholesale = true;
    EXPECT_EQ(upload.customerJson(customer),
              j(R"({"customer_id":"100-1","customer_code":"","customer_full_name":"Lê Thị Hoa","mobile":"",
                    "contact_phone":"","customer_category_id":null,"email":"","address":"","birthday":"1990-07-08",
                    "notes":"","is_close_partner":"1","customer_type":"1"})"));
    EXPECT_EQ(CustomerUploadGatewayV3::_isoDate(QStringLiteral("soon")), QString());

    const char* shapes[] = {
        R"({"data":[{"customer_id":"a","status":"created"},{"customerId":"b","status":"odd"}]})",
        R"({"data":{"results":[{"customer_id":"a","status":"created"},{"customer_id":"b"}]}})",
        R"({"results":[{"customer_id":" a ","status":"created"},{"customer_id":"b","status":"x"}]})"};
    for (const char* shape : shapes) {
        const auto results = upload.parseResults(j(shape));
        ASSERT_EQ(results.size(), 2u) << shape;
        EXPECT_EQ(results.at(QStringLiteral("a")).status, CustomerUploadStatus::created);
        EXPECT_EQ(results.at(QStringLiteral("b")).status, CustomerUploadStatus::error);
    }
    EXPECT_TRUE(awaitTask(upload.createCustomers(identity(), {})).value->empty());
    EXPECT_TRUE(service.requests().isEmpty());
    service.enqueue("POST", "/api/customer/create-multi", FakeReply::json(j(R"({"success":false,"message":"quota"})")));
    const auto refused = awaitTask(upload.createCustomers(identity(), {customer}));
    ASSERT_TRUE(refused.errorAs<CustomerUploadBatchException>());
    EXPECT_EQ(refused.errorAs<CustomerUploadBatchException>()->message(), QStringLiteral("quota"));
}

}  // namespace
}  // namespace vyk
