/*
 * Checks one HTTP client against local fake services: how it builds addresses, headers and bodies,
 * how it reads replies, and how failures are sorted into kinds. A request passes the interceptors
 * in list order, goes out, and ends either as an HttpResponse or as an HttpError; awaitTask gives
 * both back in one outcome with a value and an error side. An error that carries a reply is not
 * offline, while refused connections, time-outs and certificate failures are. The last suite
 * repeats the round trip over TLS.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>
#include <atomic>

#include "data/remote/http_client.h"
#include "domain/json.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"
#include "support/tcp_capture_server.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

class HttpClientTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpClient> client(HttpClientOptions options = {},
                                       std::vector<std::shared_ptr<HttpInterceptor>> interceptors = {}) {
        // An empty base address is filled in with the fake service's, so a test that needs a
        // missing or faulty base has to call HttpClient::create itself.
        if (options.baseUrl.isEmpty()) options.baseUrl = service.url();
        return HttpClient::create(std::move(options), std::move(interceptors));
    }

    FakeWebService service;
};

TEST_F(HttpClientTest, ResolvesPathsAndEncodesQueryAndMergesDefaultHeaders) {
    service.route("GET", "/api/invoice/search", FakeReply::json(Json{{"success", true}}));
    HttpClientOptions options;
    options.headers.set("X-VYK-Client", "vyk-pos/1.0");
    options.headers.set("Accept", "application/json");
    auto http = client(options);

    HttpRequest request;
    request.path = QStringLiteral("invoice/search");
    // Holds the characters that could break the query apart. Each is percent-encoded, so a b&c=d+e
    // travels as a%20b%26c%3Dd%2Be: the space is %20 and not a plus sign, and the pairs keep their
    // order.
    request.query = {{"q", "a b&c=d+e"}, {"locationId", "12"}};
    request.headers.set("accept", "text/plain");  // the request's own value wins, any case
    const auto result = awaitTask(http->send(request));
    ASSERT_TRUE(result.value);
    EXPECT_EQ(result.value->statusCode, 200);
    EXPECT_EQ(result.value->data()["success"], true);

    ASSERT_EQ(service.requests().size(), 1);
    const auto& seen = service.requests().first();
    EXPECT_EQ(seen.path, QStringLiteral("/api/invoice/search"));
    EXPECT_EQ(seen.queryItems().queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a b&c=d+e"));
    EXPECT_EQ(seen.query, QStringLiteral("q=a%20b%26c%3Dd%2Be&locationId=12"));
    EXPECT_EQ(seen.header("X-VYK-Client"), QByteArray("vyk-pos/1.0"));
    EXPECT_EQ(seen.header("Accept"), QByteArray("text/plain"));
}

TEST_F(HttpClientTest, AbsoluteAddressBesideTheBase) {
    FakeWebService other;
    other.route("GET", "/files/a.json", FakeReply::json(Json{{"ok", 1}}));
    auto http = client();
    const auto result = awaitTask(http->get(other.url("/files/a.json")));
    ASSERT_TRUE(result.value);
    EXPECT_EQ(other.count("GET", "/files/a.json"), 1);
    EXPECT_EQ(service.requests().size(), 0);
}

TEST_F(HttpClientTest, StatusOutsideTwoHundredsFailsWithTheReply) {
    service.route("POST", "/api/order/save",
                  FakeReply::json(Json{{"success", false}, {"message", "error_permission_denied"}}, 403));
    auto http = client();
    const auto result = awaitTask(http->post("order/save", HttpBody::json(Json{{"a", 1}})));
    const auto error = result.errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::badResponse);
    ASSERT_TRUE(error->hasReply());
    // Offline means that no reply came. This 403 has one, so it isn't offline, and its JSON stays
    // readable through response() for callers that need the message.
    EXPECT_FALSE(error->isOffline());
    EXPECT_EQ(error->statusCode(), 403);
    EXPECT_EQ(error->response()->data()["message"], "error_permission_denied");
    EXPECT_EQ(service.requests().first().json(), (Json{{"a", 1}}));
    EXPECT_EQ(service.requests().first().header("Content-Type"), QByteArray("application/json"));
}

TEST_F(HttpClientTest, FailuresWithoutAReplyAreOffline) {
    const quint16 closedPort = test::TcpCaptureServer::closedPort();
    ASSERT_NE(closedPort, 0);
    HttpClientOptions options;
    options.baseUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort);
    auto refused = awaitTask(HttpClient::create(options)->get("util/ping"));
    auto refusedError = refused.errorAs<HttpError>();
    ASSERT_TRUE(refusedError);
    EXPECT_EQ(refusedError->kind(), HttpErrorKind::connectionError);
    EXPECT_TRUE(refusedError->isOffline());

    service.route("GET", "/api/util/ping", FakeReply::drop());
    auto dropped = awaitTask(client()->get("util/ping"));
    auto droppedError = dropped.errorAs<HttpError>();
    ASSERT_TRUE(droppedError);
    EXPECT_EQ(droppedError->kind(), HttpErrorKind::connectionError);
    EXPECT_TRUE(droppedError->isOffline());
}

TEST_F(HttpClientTest, TimeOutKinds) {
    HttpClientOptions options;
    options.connectTimeout = 300ms;
    options.receiveTimeout = 300ms;

    // Connected, request sent, no reply: receive time-out.
    service.route("GET", "/api/stall", FakeReply::stall());
    auto stalled = awaitTask(client(options)->get("stall")).errorAs<HttpError>();
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->kind(), HttpErrorKind::receiveTimeout);
    EXPECT_TRUE(stalled->isOffline());

    // The reply starts and stops half way: receive time-out, no reply.
    service.route("GET", "/api/half", FakeReply::stallBody(QByteArray(2000, 'x')));
    auto half = awaitTask(client(options)->get("half")).errorAs<HttpError>();
    ASSERT_TRUE(half);
    EXPECT_EQ(half->kind(), HttpErrorKind::receiveTimeout);
    // The bytes that did arrive are not handed on: a body cut short doesn't count as a reply.
    EXPECT_FALSE(half->hasReply());

    // A per-request receive time-out overrides the client's.
    service.route("GET", "/api/slow", FakeReply::json(Json::object()).withDelay(600));
    HttpRequest slow;
    slow.path = QStringLiteral("slow");
    // The reply is delayed by 600 ms, over the client's 300 ms but well within these 5 s, so it
    // succeeds only if the request's own limit wins.
    slow.receiveTimeout = 5s;
    EXPECT_TRUE(awaitTask(client(options)->send(slow)).value);

    // A TLS handshake that never completes: the connection is not made.
    options.baseUrl = QStringLiteral("https://127.0.0.1:%1/api/").arg(service.port());
    auto handshake = awaitTask(HttpClient::create(options)->get("x")).errorAs<HttpError>();
    ASSERT_TRUE(handshake);
    EXPECT_EQ(handshake->kind(), HttpErrorKind::connectionTimeout);
    EXPECT_TRUE(handshake->isOffline());
}

TEST_F(HttpClientTest, ReplyBodiesByTypeAndContentType) {
    service.route("GET", "/api/json", FakeReply::jsonText(R"({"id":1})"));
    service.route("GET", "/api/text", FakeReply::text("plain"));
    service.route("GET", "/api/empty", FakeReply::jsonText(""));
    service.route("GET", "/api/broken", FakeReply::jsonText("{not json"));
    // The byte C3 announces a two-byte UTF-8 character, but a quote follows. The client must
    // replace the stray byte with U+FFFD and still parse the object, not fall back to text.
    QByteArray invalidUtf8 = "{\"name\":\"caf\xC3\"}";
    service.route("GET", "/api/latin", FakeReply::jsonText(invalidUtf8));
    auto http = client();

    auto json = awaitTask(http->get("json")).value;
    ASSERT_TRUE(json);
    EXPECT_EQ(json->dataKind, HttpResponse::DataKind::json);
    EXPECT_EQ(json->data()["id"], 1);

    auto text = awaitTask(http->get("text")).value;
    EXPECT_EQ(text->dataKind, HttpResponse::DataKind::text);
    EXPECT_EQ(text->text, QStringLiteral("plain"));

    // An empty body is neither broken JSON nor text: the kind is none, and data() gives a JSON
    // null, so reading it is allowed.
    auto empty = awaitTask(http->get("empty")).value;
    EXPECT_EQ(empty->dataKind, HttpResponse::DataKind::none);
    EXPECT_TRUE(empty->data().is_null());

    // Unreadable JSON with a 200 status isn't an error of the client. The raw body is handed on as
    // text, so callers have to look at dataKind before they use data().
    auto broken = awaitTask(http->get("broken")).value;
    EXPECT_EQ(broken->dataKind, HttpResponse::DataKind::text);
    EXPECT_EQ(broken->text, QStringLiteral("{not json"));

    auto latin = awaitTask(http->get("latin")).value;
    ASSERT_EQ(latin->dataKind, HttpResponse::DataKind::json);
    EXPECT_EQ(QString::fromStdString(latin->data()["name"].get<std::string>()), QStringLiteral("caf\uFFFD"));

    HttpClientOptions textOptions;
    textOptions.replyType = HttpReplyType::text;
    auto asText = awaitTask(client(textOptions)->get("json")).value;
    EXPECT_EQ(asText->dataKind, HttpResponse::DataKind::text);
    EXPECT_EQ(asText->text, QStringLiteral(R"({"id":1})"));
}

TEST_F(HttpClientTest, LargeJsonBodiesAreDecodedOnAWorkerAndReadAlike) {
    std::atomic<QThread*> decodedOn = nullptr;
    HttpClientOptions options;
    // Replaces the client's decoder and notes the thread it runs on. Null means the bytes aren't
    // JSON, and the client then falls back to text, as the large-broken case shows.
    options.jsonDecoder = [&decodedOn](QByteArrayView utf8) -> std::shared_ptr<const Json> {
        decodedOn = QThread::currentThread();
        auto value = json::parse(std::string_view(utf8.data(), static_cast<std::size_t>(utf8.size())));
        return value ? std::make_shared<const Json>(std::move(*value)) : nullptr;
    };
    auto http = client(options);
    /// {"id":7,"pad":"xx…"} of exactly `size` bytes; without its last brace when broken.
    const auto bodyOf = [](qsizetype size, bool broken) {
        const QByteArray head = R"({"id":7,"pad":")";
        const QByteArray tail = broken ? QByteArray("\"") : QByteArray("\"}");
        return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
    };
    struct Case {
        const char* name;
        qsizetype size;
        bool broken;
        bool onWorker;
    };
    // The threshold itself belongs to the worker: one byte under is decoded on the calling thread,
    // exactly kWorkerDecodeBytes is not.
    const Case cases[] = {
        {"under", HttpClient::kWorkerDecodeBytes - 1, false, false},
        {"at", HttpClient::kWorkerDecodeBytes, false, true},
        {"large", 4 * HttpClient::kWorkerDecodeBytes, false, true},
        {"large-broken", 4 * HttpClient::kWorkerDecodeBytes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = bodyOf(c.size, c.broken);
        ASSERT_EQ(body.size(), c.size);
        service.route("GET", QStringLiteral("/api/") + QLatin1String(c.name), FakeReply::jsonText(body));
        decodedOn = nullptr;
        const auto reply = awaitTask(http->get(QString::fromLatin1(c.name))).value;
        ASSERT_TRUE(reply);
        EXPECT_EQ(decodedOn.load() != QThread::currentThread(), c.onWorker);
        if (c.broken) {
            EXPECT_EQ(reply->dataKind, HttpResponse::DataKind::text);
            EXPECT_EQ(reply->text.size(), c.size);
        } else {
            ASSERT_EQ(reply->dataKind, HttpResponse::DataKind::json);
            EXPECT_EQ(reply->data()["id"], 7);
            // The text around the filler takes 17 bytes, 15 before it and 2 after, so a body of N
            // bytes has a pad of N - 17 characters.
            EXPECT_EQ(reply->data()["pad"].get<std::string>().size(), static_cast<std::size_t>(c.size - 17));
        }
    }
}

TEST_F(HttpClientTest, AsksForGzipAndDecodesCompressedReplies) {
    const QByteArray xml = "<Items><Item>1</Item></Items>";
    // qCompress puts a four-byte length before the zlib stream. mid(4) cuts it off, leaving what
    // HTTP calls deflate. The client asks for gzip below, yet has to decode this encoding too.
    service.route(
        "GET", "/api/items",
        FakeReply::text(qCompress(xml).mid(4), 200, "application/xml").withHeader("Content-Encoding", "deflate"));
    HttpClientOptions options;
    options.replyType = HttpReplyType::text;
    options.headers.set("Accept-Encoding", "gzip");
    auto reply = awaitTask(client(options)->get("items")).value;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, QString::fromUtf8(xml));
    EXPECT_TRUE(service.requests().first().header("Accept-Encoding").contains("gzip"));
}

TEST_F(HttpClientTest, MultipartBodiesCanBeSentAgain) {
    service.route("POST", "/api/upload", FakeReply::json(Json::object()));
    MultipartForm form;
    // The quote and line break sit in the value, which belongs to the part's body, so they must
    // arrive unchanged and are not escaped.
    form.addField("productId", "P\"1\r\nX-Evil: 1");
    form.addFile("image", QByteArray("\x89PNG", 4), "a.png", "image/png");
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("upload");
    request.body = HttpBody::form(form);
    auto http = client();
    ASSERT_TRUE(awaitTask(http->send(request)).value);
    // The second send gets a fresh copy of the body. The copy is encoded with a boundary of its
    // own, so the two Content-Type headers differ and the boundary has to be read from each
    // request.
    request.body = request.body.clone();
    ASSERT_TRUE(awaitTask(http->send(request)).value);

    ASSERT_EQ(service.requests().size(), 2);
    for (const auto& seen : service.requests()) {
        const QByteArray type = seen.header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        EXPECT_TRUE(seen.body.startsWith("--" + boundary + "\r\n"));
        EXPECT_TRUE(seen.body.endsWith("--" + boundary + "--\r\n"));
        EXPECT_TRUE(seen.body.contains("name=\"productId\"\r\n\r\nP\"1\r\nX-Evil: 1\r\n"));
        EXPECT_TRUE(seen.body.contains("name=\"image\"; filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG"));
    }
    EXPECT_NE(service.requests()[0].header("Content-Type"), service.requests()[1].header("Content-Type"));

    MultipartForm hostile;
    // A field name goes into a header line of the part, where a quote or line break would end the
    // name or start a new header. So it is escaped, unlike the value above: the quote becomes %22,
    // CR LF becomes %0D%0A.
    hostile.addField("a\"\r\nX-Evil: 1", "v");
    EXPECT_TRUE(hostile.encode().contains("name=\"a%22%0D%0AX-Evil: 1\""));
}

TEST_F(HttpClientTest, RedirectsKeepCredentialsOnlyOnTheirOrigin) {
    FakeWebService other;
    other.route("GET", "/elsewhere", FakeReply::json(Json{{"where", "other"}}));
    service.route("GET", "/api/here", FakeReply::json(Json{{"where", "here"}}));
    service.route("GET", "/api/same", FakeReply::empty(302).withHeader("Location", "/api/here"));
    service.route("GET", "/api/away", FakeReply::empty(302).withHeader("Location", other.url("/elsewhere").toUtf8()));
    service.route("POST", "/api/seeother", FakeReply::empty(303).withHeader("Location", "/api/here"));
    auto http = client();

    HttpRequest same;
    same.path = QStringLiteral("same");
    same.headers.set("Authorization", "Bearer secret-token");
    auto sameReply = awaitTask(http->send(same)).value;
    ASSERT_TRUE(sameReply);
    EXPECT_EQ(sameReply->data()["where"], "here");
    EXPECT_EQ(service.requestsTo("GET", "/api/here").first().header("Authorization"),
              QByteArray("Bearer secret-token"));

    // Copies the request with its Authorization header, so what differs is where the redirect
    // leads. The header is dropped on the way to the other service.
    HttpRequest away = same;
    away.path = QStringLiteral("away");
    auto awayReply = awaitTask(http->send(away)).value;
    ASSERT_TRUE(awayReply);
    EXPECT_EQ(awayReply->data()["where"], "other");
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests().first().hasHeader("Authorization"));

    HttpRequest post;
    post.method = "POST";
    post.path = QStringLiteral("seeother");
    post.body = HttpBody::json(Json{{"x", 1}});
    // A 303 asks for the result by GET: the method changes and the JSON body is not sent again.
    ASSERT_TRUE(awaitTask(http->send(post)).value);
    const auto followed = service.requests().last();
    EXPECT_EQ(followed.method, QByteArray("GET"));
    EXPECT_TRUE(followed.body.isEmpty());
}

TEST_F(HttpClientTest, StreamedDownloads) {
    const QByteArray payload(200000, 'z');
    service.route("GET", "/files/setup.exe", FakeReply::text(payload, 200, "application/octet-stream"));
    QByteArray received;
    HttpRequest request;
    request.path = service.url("/files/setup.exe");
    // Called for each piece as it arrives, so pieces are appended; the view is copied at once
    // because it doesn't own the bytes. Returning true asks for more, false ends the download with
    // the cancel kind.
    request.onData = [&](QByteArrayView chunk) {
        received += chunk.toByteArray();
        return true;
    };
    auto reply = awaitTask(client()->send(request)).value;
    ASSERT_TRUE(reply);
    EXPECT_EQ(received, payload);
    EXPECT_EQ(reply->dataKind, HttpResponse::DataKind::none);

    request.onData = [](QByteArrayView) { return false; };
    auto cancelled = awaitTask(client()->send(request)).errorAs<HttpError>();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind(), HttpErrorKind::cancel);
}

TEST_F(HttpClientTest, RefusedAddressesAndHeaders) {
    HttpClientOptions bad;
    bad.baseUrl = QStringLiteral("api/");
    // A base that is relative, or ftp as in the next case, fails on creation, before a request
    // exists. A completely empty base is accepted, and then a relative request fails as offline.
    EXPECT_THROW(HttpClient::create(bad), InvalidBaseAddress);
    bad.baseUrl = QStringLiteral("ftp://host/");
    EXPECT_THROW(HttpClient::create(bad), InvalidBaseAddress);

    auto noBase = HttpClient::create(HttpClientOptions{});
    auto relative = awaitTask(noBase->get("util/ping")).errorAs<HttpError>();
    ASSERT_TRUE(relative);
    EXPECT_TRUE(relative->isOffline());

    HttpRequest injected;
    injected.path = QStringLiteral("x");
    // Written out as it stands, the line break would turn one header into two. The whole request
    // fails and nothing reaches the service; the value isn't cut short and sent.
    injected.headers.set("Authorization", "Bearer a\r\nX-Evil: 1");
    auto refused = awaitTask(client()->send(injected)).errorAs<HttpError>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(service.requests().size(), 0);
}

/// Records the order in which the chain calls it.
class Recorder : public HttpInterceptor {
public:
    Recorder(QString name, QStringList& log) : _name(std::move(name)), _log(log) {}
    void onRequest(HttpRequest& request) override {
        _log << _name + ":request";
        // Appends to what earlier interceptors left, so the header spells the order: a, then b
        // gives ab.
        request.headers.set("X-Chain", request.headers.valueOr("X-Chain") + _name.toUtf8());
    }
    void onResponse(HttpResponse&) override { _log << _name + ":response"; }
    QCoro::Task<HttpErrorOutcome> onError(HttpError error) override {
        _log << _name + ":error";
        co_return HttpErrorOutcome::next(std::move(error));
    }

private:
    QString _name;
    // A reference: the caller's list has to outlive each client that holds this interceptor.
    QStringList& _log;
};

// Turns an error into a reply, and so ends the error path early. An error without a reply starts
// from an empty HttpResponse; the odd status 299 marks the result as coming from here.
class Rescuer : public HttpInterceptor {
public:
    QCoro::Task<HttpErrorOutcome> onError(HttpError error) override {
        HttpResponse reply = error.response().value_or(HttpResponse{});
        reply.statusCode = 299;
        co_return HttpErrorOutcome::resolve(std::move(reply));
    }
};

TEST_F(HttpClientTest, InterceptorsRunInListOrderAndAnErrorMayEndWithAReply) {
    QStringList log;
    service.route("GET", "/api/ok", FakeReply::json(Json::object()));
    service.route("GET", "/api/bad", FakeReply::json(Json::object(), 500));
    auto http = client({}, {std::make_shared<Recorder>("a", log), std::make_shared<Recorder>("b", log)});
    ASSERT_TRUE(awaitTask(http->get("ok")).value);
    EXPECT_EQ(service.requests().last().header("X-Chain"), QByteArray("ab"));
    EXPECT_TRUE(awaitTask(http->get("bad")).errorAs<HttpError>());
    // Replies and errors pass in list order too, not in reverse. The 500 goes to onError alone and
    // doesn't show up as a response.
    EXPECT_EQ(log, (QStringList{"a:request", "b:request", "a:response", "b:response", "a:request", "b:request",
                                "a:error", "b:error"}));

    log.clear();
    auto rescued = client({}, {std::make_shared<Rescuer>(), std::make_shared<Recorder>("after", log)});
    auto reply = awaitTask(rescued->get("bad")).value;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->statusCode, 299);
    // The recorder sees the request, since Rescuer doesn't touch it, but neither the error nor the
    // reply made from it: resolving skips the rest of the list.
    EXPECT_EQ(log, (QStringList{"after:request"}));
}

}  // namespace
}  // namespace vyk

namespace vyk {
namespace {

TEST(HttpClientTlsTest, CertificatesAreAlwaysChecked) {
    FakeWebService service(FakeWebService::Scheme::https);
    service.route("GET", "/api/util/ping", FakeReply::json(Json{{"ok", true}}));
    HttpClientOptions options;
    options.baseUrl = service.url();

    auto untrusted = awaitTask(HttpClient::create(options)->get("util/ping")).errorAs<HttpError>();
    ASSERT_TRUE(untrusted);
    // The test certificate isn't among the trusted ones, so the handshake fails and the request,
    // with its headers, isn't sent. The failure counts as offline since there is no reply.
    EXPECT_EQ(untrusted->kind(), HttpErrorKind::badCertificate);
    EXPECT_TRUE(untrusted->isOffline());
    EXPECT_TRUE(service.requests().isEmpty());

    // Trust is granted through the options at creation, so a new client is made; the address and
    // service are the same as in the refused attempt.
    options.trustedCertificates = {FakeWebService::testCertificate()};
    auto trusted = awaitTask(HttpClient::create(options)->get("util/ping"));
    ASSERT_TRUE(trusted.value);
    EXPECT_EQ(trusted.value->data()["ok"], true);
    EXPECT_EQ(service.requests().size(), 1);
}

}  // namespace
}  // namespace vyk
