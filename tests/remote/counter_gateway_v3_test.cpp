// The counter lock on the current API: the reply table, offline and refused
// answers, the quiet staff bundle, and unlocking on the demo store.
#include <nlohmann/json.hpp>

#include "data/remote/http_client.h"
#include "data/remote/log_interceptor.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/counter_gateway_v3.h"
#include "support/demo/demo_store.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::DemoStore;
using test::FakeReply;

// The expected request bodies below spell out L1 and SER-1 as literal text, so a new value here
// means changing those strings as well.
const QString location = QStringLiteral("L1");
const QString serial = QStringLiteral("SER-1");

/// No captured line anywhere carries `secret`.
void expectNotLogged(const QString& secret) {
    // Walks the lines captured so far, so it proves something only after the calls under test.
    // Both the message and the error text are searched, in any letter case. An empty secret would
    // be found in each line.
    for (const auto& line : test::LogCapture::lines()) {
        EXPECT_FALSE(line.message.contains(secret, Qt::CaseInsensitive)) << line.message.toStdString();
        EXPECT_FALSE(line.error.contains(secret, Qt::CaseInsensitive)) << line.error.toStdString();
    }
}

// Hands the gateway the client inherited from the base fixture. A test scripts a reply on service,
// awaits one gateway call, then reads back the recorded request or the log.
class CounterGatewayV3Test : public test::V3GatewayTest {
protected:
    std::unique_ptr<CounterGatewayV3> gateway;

    void SetUp() override {
        // client is inherited, so the base set-up comes first and the gateway is built from it
        // afterwards.
        V3GatewayTest::SetUp();
        gateway = std::make_unique<CounterGatewayV3>(client);
    }
};

// Feeds parsed replies straight to the static unlockResult, with no request sent, so the mapping
// from envelope to result is checked apart from any HTTP status.
TEST_F(CounterGatewayV3Test, ReplyCodeTable) {
    // Read before any reply is mapped: it is the lower bound for the default lock times checked at
    // the end.
    const DateTime before = DateTime::now();
    struct Case {
        const char* body;
        CounterUnlockResult expected;
    };
    // The cleaned form of the first reply: the number 9 becomes the text "9", " anna " loses its
    // spaces, and the blank role and the empty counter entry are dropped.
    const CounterOperator anna{QStringLiteral("9"),
                               QStringLiteral("anna"),
                               QStringLiteral("Anna"),
                               {QStringLiteral("Thu ngân")},
                               {QStringLiteral("counter.sell")}};
    // Without a remaining field the tries left are 5 minus fail_count, so 2 gives 3 and "3" gives
    // 2. fail_count may sit in data or at the top level and may be text; 4.9 is cut to 4. A
    // remaining that is present wins, and "x" reads as 0 rather than 5 - 4 = 1. success has to be
    // the boolean true, and messages match by exact case: SHIFT_PIN_INVALID is passed through as a
    // plain rejection.
    const Case cases[] = {
        {R"({"success":true,"data":{"result":"ok","operator":{"user_id":9,"user_name":" anna ","full_name":"Anna",
            "role_names":["Thu ngân"," "],"counter":["counter.sell",""]}}})",
         CounterUnlocked{anna}},
        {R"({"success":true,"data":{"result":"temp_pin"}})", CounterTempPin{}},
        {R"({"success":true,"data":{"result":"ok"}})", CounterRejected{QStringLiteral("invalid_response")}},
        {R"({"success":true,"data":{"result":"maybe"}})", CounterRejected{QStringLiteral("invalid_response")}},
        {R"({"success":"true","data":{"result":"ok"}})", CounterRejected{QStringLiteral("unknown")}},
        {R"({"success":false,"message":"shift_pin_invalid","data":{"fail_count":2}})", CounterPinInvalid{2, 3}},
        {R"({"success":false,"message":"shift_pin_invalid","data":{"fail_count":2},"remaining":1})",
         CounterPinInvalid{2, 1}},
        {R"({"success":false,"message":"shift_pin_invalid","fail_count":"3"})", CounterPinInvalid{3, 2}},
        {R"({"success":false,"message":"shift_pin_invalid","data":{"fail_count":4.9,"remaining":"x"}})",
         CounterPinInvalid{4, 0}},
        {R"({"success":false,"message":"error_counter_card_unassigned"})", CounterCardUnassigned{}},
        {R"({"success":false,"message":"shift_pin_confirm_mismatch"})", CounterPinConfirmMismatch{}},
        {R"({"success":false,"message":"shift_pin_unavailable"})", CounterPinUnavailable{}},
        {R"({"success":false,"message":"SHIFT_PIN_INVALID"})", CounterRejected{QStringLiteral("SHIFT_PIN_INVALID")}},
        {R"({"success":false})", CounterRejected{QStringLiteral("unknown")}},
    };
    // The reply body is printed on a mismatch, since the rows carry no other name.
    for (const Case& c : cases) EXPECT_EQ(CounterGatewayV3::unlockResult(j(c.body)), c.expected) << c.body;

    const auto locked = CounterGatewayV3::unlockResult(
        j(R"({"success":false,"message":"shift_pin_locked","data":{"locked_until":"2030-01-02T03:04:05+07:00"}})"));
    // std::get throws when another result came back, which fails the test. The expected time goes
    // through tryParse too, offset included.
    EXPECT_EQ(std::get<CounterPinLocked>(locked).lockedUntil,
              *DateTime::tryParse(std::string_view("2030-01-02T03:04:05+07:00")));
    // One lock time that cannot be parsed and one that is missing: both fall back to 300 seconds
    // from the moment of reading.
    for (const char* body : {R"({"success":false,"message":"shift_pin_locked","locked_until":"soon"})",
                             R"({"success":false,"message":"shift_pin_locked"})"}) {
        const DateTime until = std::get<CounterPinLocked>(CounterGatewayV3::unlockResult(j(body))).lockedUntil;
        // The reader takes its own clock reading somewhere between before and the now of the next
        // line, so the result is held between two bounds instead of compared exactly.
        EXPECT_GE(until, before.addSeconds(300)) << body;
        EXPECT_LE(until, DateTime::now().addSeconds(300)) << body;
    }
}

// Covers unlock and setNewPin, where a refusal in a readable envelope comes back as a value even
// with status 422 or 400, not as an error. Each reply is queued before the call that uses it.
TEST_F(CounterGatewayV3Test, UnlockSendsPinBeforeCardAndReadsRefusals) {
    service.enqueue(
        "POST", "/api/counter/unlock",
        FakeReply::json(j(R"({"success":false,"message":"shift_pin_invalid","data":{"fail_count":2}})"), 422));
    // Both a PIN and a card are passed, but the first body checked below holds only the PIN, so
    // the PIN wins.
    const auto refused = awaitTask(gateway->unlock(location, serial, QStringLiteral("4711"), QStringLiteral("C-9")));
    // Guards the dereference on the next line: had the 422 been turned into an error, there would
    // be no value to read.
    ASSERT_TRUE(refused.value);
    EXPECT_EQ(*refused.value, CounterUnlockResult(CounterPinInvalid{2, 3}));
    service.enqueue("POST", "/api/counter/unlock",
                    FakeReply::json(j(R"({"success":true,"data":{"result":"temp_pin"}})")));
    // With no PIN the card is sent in its place.
    EXPECT_EQ(*awaitTask(gateway->unlock(location, serial, std::nullopt, QStringLiteral("C-9"))).value,
              CounterUnlockResult(CounterTempPin{}));
    // This refusal has no message, so the result carries the code "unknown".
    service.enqueue("POST", "/api/counter/unlock", FakeReply::json(j(R"({"success":false})"), 400));
    // With neither PIN nor card the gateway still sends the request and leaves the refusal to the
    // server, as the third body shows.
    EXPECT_EQ(*awaitTask(gateway->unlock(location, serial, std::nullopt, std::nullopt)).value,
              CounterUnlockResult(CounterRejected{QStringLiteral("unknown")}));

    // The bodies come in the order they were sent. The size is asserted first because the indexes
    // below rely on three entries.
    const auto sent = bodies("POST", QStringLiteral("/api/counter/unlock"));
    ASSERT_EQ(sent.size(), 3);
    // Compared as text, so key order counts, and an absent PIN or card must be left out rather
    // than sent as null.
    EXPECT_EQ(json::dump(sent[0]), R"({"locationId":"L1","posSerial":"SER-1","pin":"4711"})");
    EXPECT_EQ(json::dump(sent[1]), R"({"locationId":"L1","posSerial":"SER-1","card":"C-9"})");
    EXPECT_EQ(json::dump(sent[2]), R"({"locationId":"L1","posSerial":"SER-1"})");

    service.enqueue("POST", "/api/counter/set-new-pin",
                    FakeReply::json(j(R"({"success":false,"message":"shift_pin_confirm_mismatch"})"), 422));
    // The arguments run location, new PIN, confirmation, serial, temporary PIN, which is not the
    // order of the body. The two new PINs differ, yet the gateway sends both and reports the
    // server's answer instead of comparing them itself.
    EXPECT_EQ(*awaitTask(gateway->setNewPin(location, QStringLiteral("5555"), QStringLiteral("5556"), serial,
                                            QStringLiteral("0000")))
                   .value,
              CounterUnlockResult(CounterPinConfirmMismatch{}));
    EXPECT_EQ(json::dump(bodies("POST", QStringLiteral("/api/counter/set-new-pin")).at(0)),
              R"({"locationId":"L1","posSerial":"SER-1","temp_pin":"0000","new_pin":"5555","new_pin_confirm":"5556"})");
    // Neither the PINs nor the card reach the log, refused or not.
    for (const char* secret : {"4711", "C-9", "5555", "5556", "0000"}) expectNotLogged(QString::fromLatin1(secret));
}

// Separates two kinds of failure: CounterOffline when no answer arrives, and CounterRequestFailed
// with a code when one arrives but cannot be used.
TEST_F(CounterGatewayV3Test, OfflineAndUnreadableAnswers) {
    // No answer within the receive time-out: offline, with a warning that
    // names neither PIN nor card.
    HttpClientOptions options;
    options.baseUrl = service.url(QStringLiteral("/api/"));
    // Keeps the wait short: the stalled reply ends in a time-out after 300 ms.
    options.receiveTimeout = 300ms;
    // Needs a client of its own because the time-out is passed at creation; the fixture's gateway
    // stays as it is. The log interceptor is attached so that the secrecy check covers its lines
    // too.
    CounterGatewayV3 impatient(HttpClient::create(options, {std::make_shared<LogInterceptor>()}));
    service.enqueue("POST", "/api/counter/unlock", FakeReply::stall());
    EXPECT_TRUE(
        awaitTask(impatient.unlock(location, serial, QStringLiteral("8642"), std::nullopt)).errorAs<CounterOffline>());
    // Exactly one line under the counter tag: the time-out must be reported, and not twice.
    EXPECT_EQ(log.count(QStringLiteral("counter"), QStringLiteral("counter request offline")), 1);
    expectNotLogged(QStringLiteral("8642"));

    service.enqueue("POST", "/api/counter/unlock",
                    FakeReply::text("<html><body>502 Bad Gateway</body></html>", 502, "text/html"));
    const auto html = awaitTask(gateway->unlock(location, serial, QStringLiteral("8642"), std::nullopt));
    // An HTML page holds no envelope, so unlike the 422 and 400 refusals this is an error, and its
    // code is built from the status: 502 gives http_502.
    ASSERT_TRUE(html.errorAs<CounterRequestFailed>());
    EXPECT_EQ(html.errorAs<CounterRequestFailed>()->code(), QStringLiteral("http_502"));
    EXPECT_STREQ(html.errorAs<CounterRequestFailed>()->what(), "CounterRequestFailed(http_502)");

    // The other operations fail on a failed envelope, with its code.
    service.enqueue("GET", "/api/counter/staff", FakeReply::json(j(R"({"success":false})"), 403));
    // With no message the code stays empty here, whereas unlock reports "unknown" for the same
    // body. The 403 status is not used in its place.
    EXPECT_EQ(awaitTask(gateway->staff(location, serial)).errorAs<CounterRequestFailed>()->code(), QString());
    service.enqueue("GET", "/api/auth/my-permissions",
                    FakeReply::json(j(R"({"success":false,"message":"error_permission_denied"})")));
    EXPECT_EQ(awaitTask(gateway->myPermissions(location)).errorAs<CounterRequestFailed>()->code(),
              QStringLiteral("error_permission_denied"));
}

// Runs the list, report and permission calls on replies with mixed entries, to pin down what is
// converted, what is dropped and what becomes a default.
TEST_F(CounterGatewayV3Test, ListsReportAndPermissions) {
    service.enqueue("POST", "/api/counter/forgot-pin",
                    FakeReply::json(j(R"({"success":true,"data":{"manager_names":["Bình",7]}})")));
    // The number 7 is kept as the text "7", not dropped.
    EXPECT_EQ(*awaitTask(gateway->forgotPin(location, serial, QStringLiteral("U1"))).value,
              (QStringList{QStringLiteral("Bình"), QStringLiteral("7")}));
    service.enqueue("GET", "/api/counter/staff",
                    FakeReply::json(j(R"({"success":true,"data":[{"user_id":5,"full_name":"An"},"x",{}]})")));
    // "x" is not an object and is dropped, while {} is one and yields an entry with default
    // fields, so three elements give two entries.
    EXPECT_EQ(*awaitTask(gateway->staff(location, serial)).value,
              (QList<CounterStaff>{{QStringLiteral("5"), QStringLiteral("An")}, {}}));
    // The serial travels in the query string. last() is the staff request only until the next call
    // is made, so this check has to come before it.
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue(QStringLiteral("posSerial")), serial);

    // The same instant is reported twice below, once as local time and once as UTC. The expected
    // text needs a local offset of +07:00: 09:30 minus 7 hours is 02:30Z.
    const DateTime at = *DateTime::local(2024, 12, 5, 9, 30);
    service.enqueue("POST", "/api/counter/offline-report",
                    FakeReply::json(j(R"({"success":true,"data":{"accepted":"2"}})")));
    // accepted arrives as the text "2" and is returned as a number.
    EXPECT_EQ(*awaitTask(gateway->offlineReport({{QStringLiteral("fail"), at}, {QStringLiteral("lock"), at.toUtc()}},
                                                location, serial, QStringLiteral("R1")))
                   .value,
              2);
    // Each time is written in the zone it was given in, with milliseconds: the local one keeps its
    // offset and the UTC one ends in Z.
    EXPECT_EQ(
        json::dump(bodies("POST", QStringLiteral("/api/counter/offline-report")).at(0)),
        R"({"locationId":"L1","posSerial":"SER-1","report_id":"R1","events":[)"
        R"({"kind":"fail","at":"2024-12-05T09:30:00.000+07:00"},{"kind":"lock","at":"2024-12-05T02:30:00.000Z"}]})");

    service.enqueue("GET", "/api/auth/my-permissions",
                    FakeReply::json(j(R"({"success":true,"data":{"is_owner":"true","roles":[{"name":" Quản lý "},
                        "x",{"name":""}],"counter":["counter.sell",1,""]}})")));
    const CounterPermissionSet set = *awaitTask(gateway->myPermissions(location)).value;
    // Ownership needs a boolean true, so the text "true" gives false. The role name is trimmed,
    // the entry "x" and the empty name are dropped, and the counter entry 1 becomes "1".
    EXPECT_EQ(set, (CounterPermissionSet{
                       false, {QStringLiteral("Quản lý")}, {QStringLiteral("counter.sell"), QStringLiteral("1")}}));
}

// Checks how a bundle is read, then that no staffBundle call leaves a line under the http tag. The
// order matters: that check must run before an ordinary request is sent.
TEST_F(CounterGatewayV3Test, StaffBundleIsReadAndKeptOutOfTheLog) {
    service.enqueue("GET", "/api/counter/staff-bundle",
                    FakeReply::json(j(R"({"success":true,"data":{"generated_at":"2024-12-05T08:00:00+07:00",
                        "pin_salt":"c2FsdA==","card_salt":"Y2FyZA==","pin_iterations":"1000",
                        "staff":[{"user_id":1,"pin_status":"","pin_offline_hash":" ABC ","card_offline_hash":""},3]}})")));
    const auto bundle = awaitTask(gateway->staffBundle(location, serial)).value;
    ASSERT_TRUE(bundle);
    // The expiry is derived from generated_at plus 259200 seconds, which is three days: 08:00 on 5
    // December gives 08:00 on 8 December.
    EXPECT_EQ(bundle->expiresAt, DateTime::tryParse(std::string_view("2024-12-05T08:00:00+07:00"))->addSeconds(259200));
    // The reply holds the salt as Base64 text; the bundle holds the decoded bytes.
    EXPECT_EQ(bundle->pinSalt, QByteArray("salt"));
    EXPECT_EQ(bundle->pinIterations, 1000);
    // The element 3 is not an object, so one entry is left, and the indexes below need it.
    ASSERT_EQ(bundle->staff.size(), 1);
    // An empty status is read as "none".
    EXPECT_EQ(bundle->staff[0].pinStatus, QStringLiteral("none"));
    // Trimmed and put in lower case: " ABC " becomes "abc".
    EXPECT_EQ(bundle->staff[0].pinOfflineHash, QStringLiteral("abc"));
    // An empty hash counts as absent, not as an empty text.
    EXPECT_FALSE(bundle->staff[0].cardOfflineHash);
    // The moment of expiry itself still counts as usable; one second later does not.
    EXPECT_TRUE(bundle->usableAt(bundle->expiresAt));
    EXPECT_FALSE(bundle->usableAt(bundle->expiresAt.addSeconds(1)));

    // A bundle the reader refuses, and a failed one: still no log line.
    for (const char* data :
         {R"({"pin_salt":"c2FsdA==","card_salt":"Y2FyZA==","pin_iterations":1})",
          R"({"generated_at":"2024-12-05","pin_salt":"%%","card_salt":"Y2FyZA==","pin_iterations":1})",
          R"({"generated_at":"2024-12-05","pin_salt":"c2FsdA==","card_salt":"Y2FyZA==","pin_iterations":0})"}) {
        // The first body lacks generated_at, the second has "%%" as a salt and the third asks for
        // 0 iterations. Each turns the whole bundle down, although the envelope says success.
        service.enqueue("GET", "/api/counter/staff-bundle",
                        FakeReply::json(j((std::string(R"({"success":true,"data":)") + data + "}").c_str())));
        EXPECT_EQ(awaitTask(gateway->staffBundle(location, serial)).errorAs<CounterRequestFailed>()->code(),
                  QStringLiteral("invalid_response"))
            << data;
    }
    service.enqueue("GET", "/api/counter/staff-bundle",
                    FakeReply::json(j(R"({"success":false,"message":"error_permission_denied"})"), 403));
    EXPECT_TRUE(awaitTask(gateway->staffBundle(location, serial)).errorAs<CounterRequestFailed>());
    // Covers the five staffBundle calls above: one read, three turned down by the reader and one
    // refused with 403.
    EXPECT_TRUE(log.withTag(QStringLiteral("http")).isEmpty());
    // The other requests are logged as usual.
    service.enqueue("GET", "/api/counter/staff", FakeReply::json(j(R"({"success":true,"data":[]})")));
    awaitTask(gateway->staff(location, serial));
    // Gives the empty log above its meaning: the same client does write one http line for the
    // staff request.
    EXPECT_EQ(log.withTag(QStringLiteral("http")).size(), 1);
}

// Runs the counter gateway against a DemoStore that answers on the fixture's service and keeps its
// state between calls. signInAs comes first and leaves the access token in token for the calls
// that follow.
class CounterDemoTest : public test::V3GatewayTest {
protected:
    // The base class is built before this member, so service already exists when the store takes
    // it.
    DemoStore store{service, DemoStore::builtInSeed()};
    std::unique_ptr<CounterGatewayV3> gateway;

    void SetUp() override {
        V3GatewayTest::SetUp();
        gateway = std::make_unique<CounterGatewayV3>(client);
    }

    // The password comes from the seed's own sign-in whatever name is given, so this serves only
    // users who share it.
    void signInAs(const QString& userName) {
        AuthGatewayV3 auth(client);
        const auto sign = store.signIn();
        auto result =
            awaitTask(auth.login(Credentials{.domain = sign.domain, .userName = userName, .password = sign.password}));
        // ASSERT_TRUE can stand here because the helper returns void. A failure leaves the helper
        // only, not the test that called it.
        ASSERT_TRUE(result.value);
        token.set(result.value->accessToken);
    }
};

// The steps share one store and depend on their order: the failure count, the replaced PIN and the
// lock carry over to later calls.
TEST_F(CounterDemoTest, UnlockByPinCardAndTemporaryPin) {
    signInAs(QStringLiteral("owner"));
    const QString mart = QStringLiteral("2024120500010000001");
    // The PIN picks the operator: the session belongs to owner, yet 2222 opens the counter as
    // quanly.
    const auto manager = awaitTask(gateway->unlock(mart, serial, QStringLiteral("2222"), std::nullopt)).value;
    ASSERT_TRUE(manager && std::holds_alternative<CounterUnlocked>(*manager));
    const CounterOperator person = std::get<CounterUnlocked>(*manager).counterOperator;
    EXPECT_EQ(person.userName, QStringLiteral("quanly"));
    EXPECT_EQ(person.displayName(), QStringLiteral("Trần Thị Quản Lý"));
    // Rights go with the unlocked operator, not with the session: quanly may give discounts but
    // not open the drawer.
    EXPECT_TRUE(person.permissions().can(QStringLiteral("counter.discount")));
    EXPECT_FALSE(person.permissions().can(QStringLiteral("counter.open_drawer")));

    const auto byCard = awaitTask(gateway->unlock(mart, serial, std::nullopt, QStringLiteral("%card0001?"))).value;
    EXPECT_EQ(std::get<CounterUnlocked>(*byCard).counterOperator.userName, QStringLiteral("owner"));
    EXPECT_EQ(*awaitTask(gateway->unlock(mart, serial, std::nullopt, QStringLiteral("NOBODY"))).value,
              CounterUnlockResult(CounterCardUnassigned{}));
    // The first wrong PIN on this terminal: 1 failure, 5 - 1 = 4 left. The unknown card just
    // before did not add to the count.
    EXPECT_EQ(*awaitTask(gateway->unlock(mart, serial, QStringLiteral("9999"), std::nullopt)).value,
              CounterUnlockResult(CounterPinInvalid{1, 4}));

    // The cashier's PIN is temporary: replace it, then it opens the counter.
    EXPECT_EQ(*awaitTask(gateway->unlock(mart, serial, QStringLiteral("3333"), std::nullopt)).value,
              CounterUnlockResult(CounterTempPin{}));
    // The answer is already an unlock, so the cashier need not enter the new PIN again to start.
    const auto changed = awaitTask(gateway->setNewPin(mart, QStringLiteral("4321"), QStringLiteral("4321"), serial,
                                                      QStringLiteral("3333")))
                             .value;
    EXPECT_EQ(std::get<CounterUnlocked>(*changed).counterOperator.userName, QStringLiteral("thungan"));
    EXPECT_TRUE(std::holds_alternative<CounterUnlocked>(
        *awaitTask(gateway->unlock(mart, serial, QStringLiteral("4321"), std::nullopt)).value));

    EXPECT_EQ(awaitTask(gateway->staff(mart, serial)).value->size(), 3);
    EXPECT_EQ(*awaitTask(gateway->forgotPin(mart, serial, QStringLiteral("x"))).value,
              QStringList{QStringLiteral("Trần Thị Quản Lý")});
    const auto bundle = awaitTask(gateway->staffBundle(mart, serial)).value;
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->usableAt(DateTime::now()));
    ASSERT_EQ(bundle->staff.size(), 3);
    EXPECT_EQ(bundle->staff[0].pinOfflineHash->size(), 64);
    EXPECT_FALSE(bundle->raw.contains("2222"));
    const auto mine = awaitTask(gateway->myPermissions(mart)).value;
    ASSERT_TRUE(mine);
    // These permissions follow the token, so the answer is still the owner's although the last
    // unlock was by thungan.
    EXPECT_TRUE(mine->isOwner);

    // Five wrong PINs in a row lock this terminal's PIN entry for a while.
    const QString other = QStringLiteral("SER-2");
    // A serial not used before starts at zero: attempts 1 to 4 leave 4, 3, 2 and 1 tries. The
    // fifth, below, locks instead of reporting 0 left.
    for (int attempt = 1; attempt < 5; ++attempt)
        EXPECT_EQ(*awaitTask(gateway->unlock(mart, other, QStringLiteral("0000"), std::nullopt)).value,
                  CounterUnlockResult(CounterPinInvalid{attempt, 5 - attempt}));
    const auto locked = awaitTask(gateway->unlock(mart, other, QStringLiteral("0000"), std::nullopt)).value;
    ASSERT_TRUE(locked && std::holds_alternative<CounterPinLocked>(*locked));
    // Only a lower bound, so the time the test itself takes does not matter.
    EXPECT_GT(std::get<CounterPinLocked>(*locked).lockedUntil, DateTime::now().addSeconds(200));
    // The right PIN is refused as well while the lock lasts, so the lock is checked ahead of the
    // PIN.
    EXPECT_TRUE(std::holds_alternative<CounterPinLocked>(
        *awaitTask(gateway->unlock(mart, other, QStringLiteral("2222"), std::nullopt)).value));
    // The card is searched without its % and ? marks, which finds it with or without them.
    for (const char* secret : {"2222", "9999", "3333", "4321", "card0001"})
        expectNotLogged(QString::fromLatin1(secret));
}

}  // namespace
}  // namespace vyk
