/*
 * Drives the v3 invoice gateway against a fake HTTP service and checks both the returned result
 * and the requests that went out. A test queues or routes replies, runs a save, delete or lookup
 * to its end, then counts requests or compares their bodies. Saves share one path: POST for a new
 * document, PUT for one with a remote id or when the server echoes other figures, and at most one
 * re-creation when the PUT finds nothing. Business refusals come back as a SaveResult, while other
 * failures surface as typed errors. Replies must be queued before the call that consumes them.
 */
#include "data/remote/v3/invoice_gateway_v3.h"

#include "data/remote/http_error.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/v3_wire.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

// The code's third dotted part equals posToken (3), which marks the invoice as this terminal's own
// and allows re-creation after a failed PUT. Amount 120000 and quantity 2 match the defaults of
// accepted(), so an unmodified echo counts as the same copy.
SaleDocument ownInvoice() {
    SaleDocument doc;
    doc.id = QStringLiteral("100-20241205-1");
    doc.code = QStringLiteral("BL.241205.3.00001");
    doc.posToken = 3;
    doc.amount = Decimal(120000);
    doc.quantity = Decimal(2);
    doc.dispStatus = QStringLiteral("1");
    doc.locationId = QStringLiteral("7");
    return doc;
}

// Builds a success reply whose amount and quantity are strings. The invoice code is padded with
// spaces on purpose, so a caller that expects BL-S-1 also checks trimming.
Json accepted(const char* id, const char* amount = "120000", const char* quantity = "2") {
    return Json{
        {"success", true},
        {"data", {{"invoice_id", id}, {"invoice_code", " BL-S-1 "}, {"amount", amount}, {"quantity", quantity}}}};
}

class InvoiceGatewayV3Test : public test::V3GatewayTest {
protected:
    InvoiceGatewayV3 gateway() { return InvoiceGatewayV3(client); }
    // The gateway is a named local so that it stays alive until awaitTask has finished running the
    // save on it.
    test::Awaited<SaveResult> save(const SaleDocument& doc) {
        auto g = gateway();
        return awaitTask(g.saveInvoiceWithLog(identity(), doc));
    }
};

TEST_F(InvoiceGatewayV3Test, PostAcceptedReadsIdCodeAndNumber) {
    // This 19-digit id fits a signed 64-bit integer but is beyond what a double holds exactly, so
    // a detour through floating point would change its last digits.
    service.enqueue("POST", "/api/invoice", FakeReply::json(accepted("1234567890123456789")));
    const auto result = save(ownInvoice());
    ASSERT_TRUE(result.value) << result.finished;
    EXPECT_TRUE(result.value->ok);
    EXPECT_EQ(result.value->remoteId, QStringLiteral("1234567890123456789"));
    EXPECT_EQ(result.value->entityId, 1234567890123456789LL);
    EXPECT_EQ(result.value->remoteCode, QStringLiteral("BL-S-1"));
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(InvoiceGatewayV3Test, AnInvoiceObjectIsFoundInEachOfItsThreePlaces) {
    // The same invoice object sits beside success, inside data.invoice, and directly as data. None
    // of the replies carries an amount or quantity, and the save must still succeed.
    const Json places[] = {
        j(R"({"success":true,"invoice":{"invoice_id":"i1"}})"),
        j(R"({"success":true,"data":{"invoice":{"invoice_id":"i1"}}})"),
        j(R"({"success":true,"data":{"invoice_id":"i1"}})"),
    };
    for (const Json& reply : places) {
        service.enqueue("POST", "/api/invoice", FakeReply::json(reply));
        const auto result = save(ownInvoice());
        ASSERT_TRUE(result.value);
        EXPECT_TRUE(result.value->ok) << json::dump(reply).toStdString();
        EXPECT_EQ(result.value->remoteId, QStringLiteral("i1"));
        // The id i1 is not a number, so entityId stays empty while remoteId keeps the text.
        EXPECT_FALSE(result.value->entityId);
    }
}

TEST_F(InvoiceGatewayV3Test, AnOlderServerCopyIsOverwrittenWithAPut) {
    // The echoed amount 90000 differs from the local 120000, so the server holds another version
    // under id 55 and the gateway follows up with a PUT to that id.
    service.enqueue("POST", "/api/invoice", FakeReply::json(accepted("55", "90000")));
    service.enqueue("PUT", "/api/invoice/55", FakeReply::json(accepted("55")));
    const auto result = save(ownInvoice());
    ASSERT_TRUE(result.value);
    EXPECT_TRUE(result.value->ok);
    ASSERT_EQ(service.count("PUT", "/api/invoice/55"), 1);
    // The PUT carries the full body.
    EXPECT_EQ(bodies("PUT", "/api/invoice/55").front(), bodies("POST", "/api/invoice").front());

    // The same copy echoed back needs no PUT.
    service.clearRequests();
    // Here 120000 and 2 come back unchanged, so the POST alone settles the save.
    service.enqueue("POST", "/api/invoice", FakeReply::json(accepted("56")));
    EXPECT_TRUE(save(ownInvoice()).value->ok);
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(InvoiceGatewayV3Test, APutThatFindsNothingIsReCreatedOnlyForTheTerminalsOwnCodes) {
    const auto notFound = FakeReply::json(Json{{"success", false}, {"message", "error_update_invoice_not_found"}}, 404);
    SaleDocument doc = ownInvoice();
    // A remote id makes the save start with a PUT instead of a POST.
    doc.remoteId = QStringLiteral("77");
    service.enqueue("PUT", "/api/invoice/77", notFound);
    service.enqueue("POST", "/api/invoice", FakeReply::json(accepted("78")));
    auto result = save(doc);
    ASSERT_TRUE(result.value);
    EXPECT_TRUE(result.value->ok);
    // The result must carry the new id 78; keeping 77 would send the next save to the missing
    // invoice again.
    EXPECT_EQ(result.value->remoteId, QStringLiteral("78"));
    EXPECT_EQ(log.count("sync", "invoice PUT not found, re-creating code=BL.241205.3.00001 staleId=77"), 1);

    // Not the terminal's code (token 0, another form): a refusal, not retried.
    for (auto change : {+[](SaleDocument& d) { d.posToken = 0; },
                        +[](SaleDocument& d) { d.code = QStringLiteral("HD.241205.3.00001"); },
                        +[](SaleDocument& d) { d.code = QStringLiteral("BL.241205.4.00001"); }}) {
        service.clearRequests();
        // Each case starts from a fresh copy of doc, so exactly one property differs from the
        // re-creatable invoice.
        SaleDocument other = doc;
        change(other);
        service.enqueue("PUT", "/api/invoice/77", notFound);
        result = save(other);
        ASSERT_TRUE(result.value);
        EXPECT_FALSE(result.value->ok);
        // Not retriable, because sending the same document again would meet the same missing id.
        EXPECT_FALSE(result.value->retriable);
        EXPECT_EQ(result.value->message, QStringLiteral("error_update_invoice_not_found"));
        EXPECT_EQ(service.count("POST", "/api/invoice"), 0);
    }
}

// Trace: POST returns id 90 with amount 1 instead of 120000, PUT 90 finds nothing, the second POST
// returns the same old copy, and the save stops there. Routed replies answer every matching
// request, so without the bound this exchange would not end.
TEST_F(InvoiceGatewayV3Test, AServerAnsweringBothWaysForeverStopsAtTheBound) {
    // Every POST meets an older copy, every PUT finds nothing.
    service.route("POST", "/api/invoice", FakeReply::json(accepted("90", "1")));
    service.route("PUT", "/api/invoice/90",
                  FakeReply::json(Json{{"success", false}, {"message", "error_update_invoice_not_found"}}, 404));
    const auto result = save(ownInvoice());
    ASSERT_TRUE(result.finished);
    ASSERT_TRUE(result.value);
    EXPECT_FALSE(result.value->ok);
    // Giving up here leaves the document retriable, unlike the refusal of a foreign code above.
    EXPECT_TRUE(result.value->retriable);
    EXPECT_EQ(result.value->message, InvoiceGatewayV3::kResendLoop);
    EXPECT_EQ(service.count("POST", "/api/invoice"), 2);  // the first and one re-creation
    EXPECT_EQ(service.count("PUT", "/api/invoice/90"), 1);
    EXPECT_EQ(log.withTag("sync").last().level, log::Level::Warn);
    EXPECT_FALSE(InvoiceGatewayV3::resendLoopText().isEmpty());
}

TEST_F(InvoiceGatewayV3Test, ClientErrorsAreRefusalsOrErrorsByStatus) {
    // A message in the body turns 408, 425 and 429 into retriable refusals and 409 and 422 into
    // final ones. For 500 and 401 a message makes no difference, and a 400 without one, or with a
    // bare JSON string, also fails as HttpError.
    const struct {
        int status;
        const char* body;
        std::optional<bool> retriable;  ///< none: the call fails with the HTTP error
    } cases[] = {
        {408, R"({"message":"slow"})", true},        {425, R"({"message":"early"})", true},
        {429, R"({"message":"busy"})", true},        {422, R"({"message":"error_invalid"})", false},
        {409, R"({"message":"dup"})", false},        {500, R"({"message":"boom"})", std::nullopt},
        {400, R"({"success":false})", std::nullopt}, {400, R"("text")", std::nullopt},
        {401, R"({"message":"x"})", std::nullopt},
    };
    for (const auto& c : cases) {
        service.enqueue("POST", "/api/invoice", FakeReply::jsonText(c.body, c.status));
        const auto result = save(ownInvoice());
        ASSERT_TRUE(result.finished) << c.status;
        // Tests whether an expectation is present, not its value: the 422 and 409 rows hold false
        // and still take this branch.
        if (c.retriable) {
            ASSERT_TRUE(result.value) << c.status;
            EXPECT_FALSE(result.value->ok);
            EXPECT_EQ(result.value->retriable, *c.retriable) << c.status;
        } else {
            const auto error = result.errorAs<HttpError>();
            ASSERT_TRUE(error) << c.status;
            EXPECT_EQ(error->statusCode(), c.status);
        }
    }
    // The transaction reference from data is trimmed and appended to the message after a dash.
    service.enqueue("POST", "/api/invoice",
                    FakeReply::jsonText(R"({"message":"error_pay","data":{"ref_transaction_code":" T9 "}})", 422));
    EXPECT_EQ(save(ownInvoice()).value->message, QStringLiteral("error_pay — T9"));
}

// With success false and no message, the text falls back to "unknown" and the string in data is
// appended as detail. Unlike a 422, this refusal may be sent again.
TEST_F(InvoiceGatewayV3Test, ARefusalWithoutAcceptanceIsRetriable) {
    service.enqueue("POST", "/api/invoice", FakeReply::jsonText(R"({"success":false,"data":"closed"})"));
    const auto result = save(ownInvoice());
    EXPECT_FALSE(result.value->ok);
    EXPECT_TRUE(result.value->retriable);
    EXPECT_EQ(result.value->message, QStringLiteral("unknown — closed"));
}

TEST_F(InvoiceGatewayV3Test, DeleteTakesNotFoundAsDone) {
    auto g = gateway();
    // A blank id means there is nothing to delete on the server: the call completes without an
    // error and without a request.
    EXPECT_FALSE(awaitTask(test::completed(g.deleteInvoice(identity(), QStringLiteral("  ")))).error);
    EXPECT_TRUE(service.requests().isEmpty());

    // A 404 counts as deleted even without a message, and the spaces around 5 must not reach the
    // path.
    service.enqueue("DELETE", "/api/invoice/5", FakeReply::jsonText(R"({"success":false})", 404));
    EXPECT_FALSE(awaitTask(test::completed(g.deleteInvoice(identity(), QStringLiteral(" 5 ")))).error);
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("locationId"), QStringLiteral("7"));
    // The not-found message has the same effect under status 400, so the outcome doesn't hang on
    // the 404 alone.
    service.enqueue("DELETE", "/api/invoice/5",
                    FakeReply::jsonText(R"({"message":"error_delete_invoice_not_found"})", 400));
    EXPECT_FALSE(awaitTask(test::completed(g.deleteInvoice(identity(), QStringLiteral("5")))).error);
    // Any other refusal has to surface, otherwise the caller would take a still existing invoice
    // as deleted.
    service.enqueue("DELETE", "/api/invoice/5", FakeReply::jsonText(R"({"success":false,"message":"locked"})"));
    const auto refused = awaitTask(test::completed(g.deleteInvoice(identity(), QStringLiteral("5"))));
    const auto error = refused.errorAs<std::runtime_error>();
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "invoice delete rejected: locked");
    service.enqueue("DELETE", "/api/invoice/5", FakeReply::jsonText(R"({})", 500));
    EXPECT_TRUE(awaitTask(test::completed(g.deleteInvoice(identity(), QStringLiteral("5")))).errorAs<HttpError>());
}

TEST_F(InvoiceGatewayV3Test, IdsWithSlashQuestionOrPercentArriveAsOneSegment) {
    auto g = gateway();
    const QString ids[] = {QStringLiteral("a/b"), QStringLiteral("a?b=1"), QStringLiteral("50%")};
    for (const QString& id : ids) {
        service.clearRequests();
        service.route("DELETE", "/api/invoice/" + pathSegment(id), FakeReply::json(Json{{"success", true}}));
        EXPECT_FALSE(awaitTask(test::completed(g.deleteInvoice(identity(), id))).error) << id.toStdString();
        ASSERT_EQ(service.requests().size(), 1);
        EXPECT_EQ(service.requests().front().path, "/api/invoice/" + pathSegment(id));
        // The fixed path /api/invoice/ already has three slashes; an unencoded a/b would add a
        // fourth and address another resource.
        EXPECT_EQ(service.requests().front().path.count(u'/'), 3);
    }
    // A refused id sends nothing.
    service.clearRequests();
    SaleDocument doc = ownInvoice();
    // Dots are not changed by percent-encoding, and URL resolution would fold a ".." segment into
    // the parent path, so such ids are rejected before sending.
    doc.remoteId = QStringLiteral("..");
    EXPECT_TRUE(save(doc).errorAs<UnsafePathSegment>());
    EXPECT_TRUE(
        awaitTask(test::completed(g.deleteInvoice(identity(), QStringLiteral(".")))).errorAs<UnsafePathSegment>());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(InvoiceGatewayV3Test, LookUpByCodeAndSearch) {
    auto g = gateway();
    // The outer value is present and the inner optional empty: a blank code is "not found", not an
    // error.
    EXPECT_FALSE(awaitTask(g.getInvoiceByCode(identity(), QStringLiteral(" "))).value->has_value());
    EXPECT_TRUE(service.requests().isEmpty());

    service.enqueue("POST", "/api/invoice/search",
                    FakeReply::json(j(R"({"data":[{"invoice_id":"9","invoice_code":"BL1","amount":"5"}]})")));
    // Lookup by code works with location "0" and passes it on in the body, with the code trimmed
    // and the page limited to one row.
    const auto found = awaitTask(g.getInvoiceByCode(identity(QStringLiteral("0")), QStringLiteral(" BL1 "))).value;
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->remoteId, QStringLiteral("9"));
    EXPECT_EQ(bodies("POST", "/api/invoice/search").front(),
              j(R"({"locationId":"0","params":{"filter":{"invoice_code":{"equal":"BL1"}},
                    "paging":{"pageSize":1,"pageNumber":1}}})"));

    // A date-range search needs a real store: with location "0" it fails before sending, so the
    // request count stays at the one from the lookup.
    const auto missing = awaitTask(
        g.searchInvoices(identity(QStringLiteral("0")), DateTime::now(), DateTime::now(), InvoiceSearchFilter{}));
    EXPECT_TRUE(missing.errorAs<v3::StoreScopeMissing>());
    EXPECT_EQ(service.requests().size(), 1);
}

}  // namespace
}  // namespace vyk
