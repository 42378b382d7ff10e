/*
 * Tests method calls over a messenger that lives in the same process. Usually two MethodChannels
 * share a messenger and a channel name: one sets a handler, the other invokes, and the test looks
 * at the kind of reply that comes back. Where bytes must be wrong, a test goes to the messenger's
 * C interface and skips one of the channels.
 */
#include "method_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "in_process_messenger.h"

namespace vyk::channels {
namespace {

/// Sends a call and keeps the reply, which an in-process handler gives at once.
std::optional<MethodReply> call(const MethodChannel& channel, const std::string& method,
                                const EncodableValue& arguments = {}) {
    // The callback writes into this local variable, so it has to run before the function returns.
    // Use this helper only with handlers that answer at once; AReplyMayComeLater keeps its own
    // variable for that reason. If no reply came, the result is empty.
    std::optional<MethodReply> reply;
    channel.invokeMethod(method, arguments, [&reply](MethodReply r) { reply = std::move(r); });
    return reply;
}

TEST(MethodChannel, ServedCallsAnswerSuccessErrorOrNotImplemented) {
    InProcessMessenger messenger;
    MethodChannel server(messenger.abi(), "vyk_pos/app_update");
    server.setMethodCallHandler([](const MethodCall& c, MethodResponder responder) {
        if (c.method != "launchInstaller") return;  // unanswered: not implemented
        const EncodableValue* path = c.arguments.find("path");
        // Three cases share one error: no path key, a path that is not text, and an empty path.
        // The order matters, since each check relies on the one before it.
        if (!path || !path->asString() || path->asString()->empty()) {
            responder.error("bad_args", std::string("path is required"));
            return;
        }
        responder.success(true);
    });
    MethodChannel client(messenger.abi(), "vyk_pos/app_update");

    auto ok = call(client, "launchInstaller", EncodableMap{{"path", "C:\\setup.exe"}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->kind, MethodReply::Kind::Success);
    EXPECT_EQ(ok->value, EncodableValue(true));

    auto failed = call(client, "launchInstaller", EncodableMap{{"path", ""}});
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, MethodReply::Kind::Error);
    EXPECT_EQ(failed->errorCode, "bad_args");
    EXPECT_EQ(failed->errorMessage, "path is required");

    // The arguments default to a null value. The handler returns before it looks at them because
    // the method name does not match.
    auto unknown = call(client, "uninstall");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind, MethodReply::Kind::NotImplemented);
}

// A caller gets a NotImplemented reply, not silence or a crash, when nobody serves the channel,
// when there is no messenger, and when the messenger has another version.
TEST(MethodChannel, ChannelsWithoutHandlerAndWithoutMessenger) {
    InProcessMessenger messenger;
    MethodChannel client(messenger.abi(), "vyk_pos/window");
    EXPECT_EQ(call(client, "minimize")->kind, MethodReply::Kind::NotImplemented);

    MethodChannel detached(nullptr, "vyk_pos/window");
    EXPECT_EQ(call(detached, "minimize")->kind, MethodReply::Kind::NotImplemented);

    // A copy of a working messenger table in which only the version differs, so the version alone
    // causes the refusal.
    VykMessenger wrongVersion = *messenger.abi();
    wrongVersion.abiVersion = 99;
    MethodChannel mismatched(&wrongVersion, "vyk_pos/window");
    EXPECT_EQ(call(mismatched, "minimize")->kind, MethodReply::Kind::NotImplemented);
}

TEST(MethodChannel, HandlerFailuresBecomeErrorReplies) {
    InProcessMessenger messenger;
    MethodChannel server(messenger.abi(), "vyk_pos/raw_printer");
    // The exception does not reach the caller. It becomes an error reply with a fixed code and the
    // exception's own text as the message.
    server.setMethodCallHandler([](const MethodCall&, MethodResponder) { throw std::runtime_error("spooler gone"); });
    MethodChannel client(messenger.abi(), "vyk_pos/raw_printer");
    auto reply = call(client, "listPrinters");
    EXPECT_EQ(reply->kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply->errorCode, "handler_failed");
    EXPECT_EQ(reply->errorMessage, "spooler gone");

    // Bytes that are not a method call.
    std::optional<std::string> code;
    // 42 is no known type tag, so decoding the call fails before the handler runs. Had the handler
    // run, it would have thrown and the code would be handler_failed.
    const std::uint8_t garbage[] = {42, 1, 2};
    // The reply callback has no captures, because it must convert to a plain function pointer; the
    // address of code travels through the data argument instead.
    messenger.abi()->send(
        messenger.abi(), "vyk_pos/raw_printer", garbage, sizeof garbage,
        [](const std::uint8_t* bytes, std::size_t size, void* data) {
            *static_cast<std::optional<std::string>*>(data) =
                StandardMethodCodec::decodeEnvelope(bytes, size).errorCode;
        },
        &code);
    EXPECT_EQ(code, "bad_message");
}

TEST(MethodChannel, AReplyMayComeLater) {
    InProcessMessenger messenger;
    MethodChannel server(messenger.abi(), "vyk_pos/touch_keyboard");
    std::optional<MethodResponder> later;
    // Copying the responder keeps the call open after the handler returns. Without the copy the
    // call would end unanswered, which counts as not implemented.
    server.setMethodCallHandler([&later](const MethodCall&, MethodResponder responder) { later = responder; });
    MethodChannel client(messenger.abi(), "vyk_pos/touch_keyboard");

    std::optional<MethodReply> reply;
    client.invokeMethod("show", {}, [&reply](MethodReply r) { reply = std::move(r); });
    EXPECT_FALSE(reply);
    later->success(false);
    later->success(true);  // only the first answer counts
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, EncodableValue(false));
}

TEST(MethodChannel, AMalformedReplyIsReported) {
    InProcessMessenger messenger;
    messenger.abi()->setHandler(
        messenger.abi(), "vyk_pos/window",
        [](const std::uint8_t*, std::size_t, VykBinaryReply reply, void* replyData, void*) {
            // 0 marks a success envelope, and 99 is then read as the type tag of its value. The
            // failure reaches the caller as a Malformed reply, not as an exception.
            const std::uint8_t bad[] = {0, 99};
            reply(bad, sizeof bad, replyData);
        },
        nullptr);
    MethodChannel client(messenger.abi(), "vyk_pos/window");
    auto reply = call(client, "minimize");
    EXPECT_EQ(reply->kind, MethodReply::Kind::Malformed);
    EXPECT_NE(reply->errorMessage->find("unknown type tag 99"), std::string::npos);
}

TEST(MethodChannel, DestroyingTheServingChannelRemovesItsHandler) {
    InProcessMessenger messenger;
    {
        MethodChannel server(messenger.abi(), "vyk_pos/hotkeys");
        server.setMethodCallHandler([](const MethodCall&, MethodResponder responder) { responder.success(); });
        EXPECT_TRUE(messenger.hasHandler("vyk_pos/hotkeys"));
    }
    EXPECT_FALSE(messenger.hasHandler("vyk_pos/hotkeys"));
}

}  // namespace
}  // namespace vyk::channels
