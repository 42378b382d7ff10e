/*
 * Sorts upload failures into network trouble, a reason text and whether a retry may help, and
 * reads the highest sequence number out of document codes. The table test wraps each error in an
 * exception pointer and compares the complete result. Another test passes reason texts through the
 * cleaner and back into the transience check, because both work on the same text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/remote/http_error.h"
#include "data/remote/order_json_dto.h"
#include "data/sync/sync_backoff.h"
#include "data/sync/sync_engine.h"
#include "domain/errors/operation_timeout.h"

namespace vyk {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace vyk. It
// makes a failed comparison print the three fields in a readable form.
void PrintTo(const SyncFailure& failure, std::ostream* out) {
    *out << failure.network << " " << failure.reason.toStdString() << " " << failure.transient;
}
}  // namespace vyk

namespace vyk::test {
namespace {

// A status of 0 means that no reply arrived, and the error then carries an empty response.
std::exception_ptr http(HttpErrorKind kind, int status = 0) {
    std::optional<HttpResponse> response;
    if (status != 0) {
        HttpResponse reply;
        reply.statusCode = status;
        response = reply;
    }
    return std::make_exception_ptr(HttpError(kind, QStringLiteral("boom"), HttpRequest{}, response));
}

TEST(SyncClassifyTest, ErrorsSortIntoReasons) {
    const QString network = SyncBackoff::kNetworkUnavailable;
    // Taken from the exception itself, so the expected reason follows the wording that HttpError
    // builds.
    const QString certificateText =
        QString::fromUtf8(HttpError(HttpErrorKind::badCertificate, QStringLiteral("boom"), HttpRequest{}).what());
    struct Case {
        const char* name;
        std::exception_ptr error;
        SyncFailure expected;
    };
    // Expected values read network, reason, transient. Among the replies, 404 and 429 are grouped
    // with 502 as a passing server problem, while 400 is final and keeps only its status as the
    // reason.
    const Case cases[] = {
        {"connect time-out", http(HttpErrorKind::connectionTimeout), {true, network, true}},
        {"receive time-out", http(HttpErrorKind::receiveTimeout), {true, network, true}},
        {"send time-out", http(HttpErrorKind::sendTimeout), {true, network, true}},
        {"connection error", http(HttpErrorKind::connectionError), {true, network, true}},
        {"unknown, no reply", http(HttpErrorKind::unknown), {true, network, true}},
        {"502", http(HttpErrorKind::badResponse, 502), {false, "pos_error_server_unavailable — HTTP 502", true}},
        {"404", http(HttpErrorKind::badResponse, 404), {false, "pos_error_server_unavailable — HTTP 404", true}},
        {"429", http(HttpErrorKind::badResponse, 429), {false, "pos_error_server_unavailable — HTTP 429", true}},
        {"400", http(HttpErrorKind::badResponse, 400), {false, "HTTP 400", false}},
        {"operation time-out", std::make_exception_ptr(OperationTimeout()), {true, network, true}},
        {"bad certificate", http(HttpErrorKind::badCertificate), {false, certificateText, false}},
        {"decoding", std::make_exception_ptr(OrderJsonTypeError("bad payload")), {false, "bad payload", false}},
    };
    for (const Case& c : cases) EXPECT_EQ(SyncBackoff::classify(c.error), c.expected) << c.name;
}

TEST(SyncClassifyTest, ClassifiedReasonsKeepTheirTransienceAfterCleaning) {
    for (const QString& reason :
         {SyncBackoff::kNetworkUnavailable, QStringLiteral("pos_error_server_unavailable — HTTP 503"),
          QStringLiteral("error_update_product_balance_lock_timeout")}) {
        // Cleaning must leave these texts whole, since the transience is worked out again from the
        // text alone.
        EXPECT_EQ(SyncEngine::cleanReason(reason), reason);
        EXPECT_TRUE(SyncBackoff::isTransient(SyncEngine::cleanReason(reason))) << reason.toStdString();
    }
}

TEST(SyncClassifyTest, ServerMaxSeqReadsOnlyNumbersAfterThePrefix) {
    const QString prefix = QStringLiteral("BL.250131.7.");
    // Two codes match the prefix and end in digits, giving 41 and 7, so the result is 41. The 90
    // belongs to another prefix, and the empty entry and ABCDE are skipped.
    EXPECT_EQ(SyncEngine::serverMaxSeq(
                  {QStringLiteral("BL.250131.7.00041"), QStringLiteral("BL.250131.7.00007"),
                   QStringLiteral("BL.250130.7.00090"), std::nullopt, QStringLiteral("BL.250131.7.ABCDE")},
                  prefix),
              41);
    EXPECT_EQ(SyncEngine::serverMaxSeq({}, prefix), 0);
}

}  // namespace
}  // namespace vyk::test
