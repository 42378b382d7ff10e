// The demo store's legacy and intermediate order and invoice routes, as the
// gateways meet them.
#include <gtest/gtest.h>

#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/http_client.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/legacy/gzip_compat_io.h"
#include "data/remote/legacy/invoice_gateway_legacy.h"
#include "data/remote/legacy/order_gateway_legacy.h"
#include "data/remote/modern/invoice_gateway_json.h"
#include "domain/json.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {
namespace {

using Kind = demo::DemoOlderDocuments::Kind;

// Gives a task without a result something to report: the value is true once it completes, and an
// exception passes through co_await, which leaves the value empty and the error set.
QCoro::Task<bool> completedVoid(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

// Connects real gateways to the demo store, which answers on the fake service for the legacy and
// the intermediate API alike.
class DemoStoreOlderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is shared by the whole process, so it is cleared before and after each test.
        AppLog::reset();
        config.legacyBaseUrl = store.legacyBaseUrl();
        config.modernBaseUrl = store.modernBaseUrl();
        const Json seed = DemoStore::builtInSeed();
        // The ids are read from the seed the store was built with, so the gateways address an
        // account and location that it knows.
        at = PosIdentity{.accountId = json::textOr(json::member(json::member(seed, "account"), "account_id")),
                         .accountNo = json::textOr(json::member(json::member(seed, "account"), "account_no")),
                         .locationId = json::textOr(json::member(json::member(seed, "locations")[0], "location_id"))};
    }
    void TearDown() override { AppLog::reset(); }

    // Only the password varies; account number and user name are the right ones, so a refusal can
    // be put down to the password alone.
    std::shared_ptr<HttpClient> legacyClient(const QString& password) {
        return makeLegacyHttpClient(config, std::make_shared<AuthInterceptor>(std::make_shared<BasicAuthStrategy>(
                                                at.accountNo, store.signIn().userName, password)));
    }
    // Amount, status and time are fixed. Two calls with the same id and code therefore build
    // identical documents, which the resend check in SaveRules depends on.
    SaleDocument invoice(const char* id, const char* code) const {
        return SaleDocument{.id = QString::fromUtf8(id),
                            .code = QString::fromUtf8(code),
                            .amount = Decimal(1000),
                            .dispStatus = QStringLiteral("1"),
                            .updDttm = DateTime::local(2024, 12, 5, 10, 0, 0)};
    }
    // Builds the full path on the server, including the prefix that the client's base address
    // already holds.
    QString path(const char* rest) const {
        return QStringLiteral("/ZaReva/rest/dravel/pos/accounts/") + at.accountId + QStringLiteral("/locations/") +
               at.locationId + QString::fromUtf8(rest);
    }

    // Must stay above store, which is constructed with it: members are built in this order and
    // destroyed in reverse.
    FakeWebService service;
    DemoStore store{service, DemoStore::builtInSeed()};
    ApiConfig config;
    PosIdentity at;
};

// Signs in wrongly first, then correctly, and reads the result back through the other API.
TEST_F(DemoStoreOlderTest, LegacyRoutesNeedTheSignInsBasicCredentials) {
    InvoiceGatewayLegacy refused(legacyClient(QStringLiteral("wrong")));
    const auto denied = awaitTask(refused.saveInvoiceWithLog(at, invoice("I1", "BL1")));
    // A refused sign-in is an error of the call, unlike a rejected save, which is a normal result
    // with ok unset. The store must also have kept nothing.
    ASSERT_TRUE(denied.errorAs<HttpError>());
    EXPECT_EQ(denied.errorAs<HttpError>()->statusCode(), 401);
    EXPECT_TRUE(store.olderDocuments().all(Kind::invoice).empty());

    InvoiceGatewayLegacy invoices(legacyClient(store.signIn().password));
    EXPECT_TRUE(awaitTask(invoices.saveInvoiceWithLog(at, invoice("I1", "BL1"))).value->ok);
    // The intermediate service shares the documents and needs no credentials.
    InvoiceGatewayJson modern(makeModernHttpClient(config, std::make_shared<AuthInterceptor>()));
    const auto found = awaitTask(modern.getInvoiceByCode(at, QStringLiteral("BL1")));
    ASSERT_TRUE(found.value && *found.value);
    EXPECT_EQ((*found.value)->id, "I1");
}

// Goes through the store's answers to repeated ids and codes. The steps build on each other, since
// every later save is judged against the documents stored before it.
TEST_F(DemoStoreOlderTest, SaveRules) {
    InvoiceGatewayLegacy invoices(legacyClient(store.signIn().password));
    OrderGatewayLegacy orders(legacyClient(store.signIn().password));
    const auto first = awaitTask(invoices.saveInvoiceWithLog(at, invoice("I1", "BL1"))).value;
    ASSERT_TRUE(first && first->ok);
    // Resent unchanged: the stored entity id.
    EXPECT_EQ(awaitTask(invoices.saveInvoiceWithLog(at, invoice("I1", "BL1"))).value->entityId, first->entityId);
    // A known code under a new id.
    const auto code = awaitTask(invoices.saveInvoiceWithLog(at, invoice("I2", "BL1"))).value;
    EXPECT_EQ(code->entityId, -3);
    EXPECT_TRUE(code->duplicateCode);
    // A known id with other content and another code: the server's copy is
    // not this document's code, so the rejection stands.
    SaleDocument changed = invoice("I1", "BL9");
    changed.amount = Decimal(2000);
    EXPECT_EQ(awaitTask(invoices.saveInvoiceWithLog(at, changed)).value->entityId, -2);

    SaleDocument order = invoice("O1", "DH1");
    EXPECT_TRUE(awaitTask(orders.saveOrderWithLog(at, order)).value->ok);
    // Orders report a known code as -1, where invoices use -3.
    EXPECT_EQ(awaitTask(orders.saveOrderWithLog(at, invoice("O2", "DH1"))).value->entityId, -1);
}

// The slash in both names has to be encoded, or it would split one path segment into two and miss
// the route.
TEST_F(DemoStoreOlderTest, DeletesFindTheInvoiceByAnyOfItsNames) {
    InvoiceGatewayLegacy invoices(legacyClient(store.signIn().password));
    const auto saved = awaitTask(invoices.saveInvoiceWithLog(at, invoice("I/1", "BL/1"))).value;
    ASSERT_TRUE(saved && saved->ok);
    EXPECT_TRUE(awaitTask(invoices.getInvoiceByCode(at, QStringLiteral("BL/1"))).value.value());
    // Deletes by the server's id for the document, not by the id or the code that the till
    // assigned.
    ASSERT_TRUE(awaitTask(completedVoid(invoices.deleteInvoice(at, *saved->remoteId))).value);
    // The document stays in the store with a mark on it, and look-ups by code then pass over it.
    EXPECT_TRUE(store.olderDocuments().all(Kind::invoice)[0].deleted);
    EXPECT_FALSE(awaitTask(invoices.getInvoiceByCode(at, QStringLiteral("BL/1"))).value.value());
}

TEST_F(DemoStoreOlderTest, GzipBodiesAreInflatedWithACap) {
    // Sends through the client directly, because the gateway would always build a well-formed body
    // itself.
    auto client = legacyClient(store.signIn().password);
    const auto send = [&](const QByteArray& body) {
        HttpRequest request;
        request.method = "POST";
        // Request paths are relative to the client's base address, so the shared prefix is cut off
        // again.
        request.path = path("/invoices/saveInvoiceEntityWithLog").mid(QStringLiteral("/ZaReva/rest/dravel/").size());
        request.body = HttpBody::bytes(body, "application/xml");
        request.headers.set("Content-Encoding", "gzip");
        // A bad status comes back as a failure inside the value, which lets the checks below read
        // its code.
        return awaitTask(client->sendCatching(std::move(request))).value;
    };
    // 32 MiB of spaces inflate past the cap.
    const auto bomb = send(gzipEncode(QByteArray(32 * 1024 * 1024, ' ')));
    ASSERT_TRUE(bomb && bomb->failure);
    EXPECT_EQ(bomb->failure->statusCode(), 400);
    // Ten bytes cover no more than the fixed gzip header, so the compressed data is missing
    // altogether.
    const auto cut = send(gzipEncode("<Invoice><InvoiceId>X</InvoiceId></Invoice>").left(10));
    ASSERT_TRUE(cut && cut->failure);
    EXPECT_EQ(cut->failure->statusCode(), 400);
    // Neither body may have left a partly read invoice behind.
    EXPECT_TRUE(store.olderDocuments().all(Kind::invoice).empty());
}

}  // namespace
}  // namespace vyk::test
