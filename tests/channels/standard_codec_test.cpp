/*
 * Pins down the binary message format and how the decoder refuses bad input. StandardCodec turns
 * one value into bytes and back; StandardMethodCodec puts calls and reply envelopes on top of it.
 * Some tests compare with bytes written out by hand, others send values through both directions,
 * and the rest feed in broken bytes and expect a CodecError.
 */
#include "standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "standard_method_codec.h"

namespace vyk::channels {
namespace {

using Bytes = std::vector<std::uint8_t>;

EncodableValue roundTrip(const EncodableValue& value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

// Both directions are compared with fixed bytes. A round trip alone would still pass if the
// encoder and decoder shared the same mistake.
TEST(StandardCodec, WireFormOfEveryType) {
    struct Case {
        EncodableValue value;
        Bytes bytes;
    };
    // The first byte is the type tag and numbers are little-endian: -2 is tag 3 with FE FF FF FF.
    // A value too big for 32 bits takes tag 4, and so does int64(5), which keeps its width though
    // it would fit. Text counts UTF-8 bytes, so "hé" has size 3. Lists and maps give their count,
    // then each item with its own tag.
    const Case cases[] = {
        {EncodableValue(), {0}},
        {EncodableValue(true), {1}},
        {EncodableValue(false), {2}},
        {EncodableValue(-2), {3, 0xFE, 0xFF, 0xFF, 0xFF}},
        {EncodableValue(std::int64_t{1} << 40), {4, 0, 0, 0, 0, 0, 1, 0, 0}},
        {EncodableValue::int64(5), {4, 5, 0, 0, 0, 0, 0, 0, 0}},
        // A double is aligned to 8 bytes from the start of the message.
        {EncodableValue(1.5), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {EncodableValue("hé"), {7, 3, 'h', 0xC3, 0xA9}},
        {EncodableValue(ByteList{1, 2, 3}), {8, 3, 1, 2, 3}},
        {EncodableValue(EncodableList{1, "a"}), {12, 2, 3, 1, 0, 0, 0, 7, 1, 'a'}},
        {EncodableValue(EncodableMap{{"vk", 80}, {"alt", true}}),
         {13, 2, 7, 2, 'v', 'k', 3, 80, 0, 0, 0, 7, 3, 'a', 'l', 't', 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StandardCodec::encode(c.value), c.bytes);
        EXPECT_EQ(StandardCodec::decode(c.bytes), c.value);
    }
}

// Sizes up to 253 are one byte. 254 announces a two-byte size and 255 a four-byte one, so size 254
// itself is written 254, 254, 0: first the marker, then the size with its low byte first.
TEST(StandardCodec, SizesUseOneThreeOrFiveBytes) {
    EXPECT_EQ(StandardCodec::encode(EncodableValue(ByteList(253))).at(1), 253);
    const Bytes medium = StandardCodec::encode(EncodableValue(ByteList(254)));
    EXPECT_EQ(Bytes(medium.begin(), medium.begin() + 4), (Bytes{8, 254, 254, 0}));
    const Bytes large = StandardCodec::encode(EncodableValue(ByteList(0x10000)));
    EXPECT_EQ(Bytes(large.begin(), large.begin() + 6), (Bytes{8, 255, 0, 0, 1, 0}));
    EXPECT_EQ(roundTrip(EncodableValue(ByteList(0x10000, 7))), EncodableValue(ByteList(0x10000, 7)));
}

TEST(StandardCodec, RoundTripsNestedValuesAndEdgeNumbers) {
    // Covers what simple values miss: a double inside nested lists, a map key that is a number, a
    // text long enough for the three-byte size, and the ends of the integer ranges.
    const EncodableValue value(EncodableMap{
        {"printer", "XP-80 (copy 1)"},
        {"data", ByteList{0x1B, 0x40, 0x00, 0xFF}},
        {"nested", EncodableList{EncodableValue(), 2.25, EncodableList{EncodableMap{{1, "one"}}}}},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"max32", std::numeric_limits<std::int32_t>::max()},
        {"text", std::string(300, 'x')},
        {"inf", -std::numeric_limits<double>::infinity()},
    });
    EXPECT_EQ(roundTrip(value), value);

    // NaN is not equal to itself, so it cannot go into the comparison above and is checked on its
    // own.
    const EncodableValue nan = roundTrip(EncodableValue(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_NE(nan.getIf<double>(), nullptr);
    EXPECT_TRUE(std::isnan(*nan.getIf<double>()));
}

TEST(StandardCodec, MalformedMessagesGiveAClearError) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    // For text, byte lists, lists and maps the stated size is compared with the bytes that are
    // left. The huge map claims 256 entries with 3 bytes remaining and is refused for its size,
    // not for running out while entries are read. In the last case the first 0 is a complete null
    // value, so the second is one byte too many.
    const Case cases[] = {
        {"empty", {}, "truncated"},
        {"truncated int32", {3, 1, 2}, "truncated"},
        {"truncated int64", {4, 1, 2, 3, 4, 5, 6, 7}, "truncated"},
        {"double without padding", {6, 0, 0}, "truncated"},
        {"unknown tag", {42}, "unknown type tag 42"},
        {"typed list not supported", {9, 0}, "unknown type tag 9"},
        {"text past the end", {7, 10, 'a'}, "runs past the end"},
        {"huge byte list", {8, 255, 0xFF, 0xFF, 0xFF, 0xFF}, "runs past the end"},
        {"huge list", {12, 255, 0xFF, 0xFF, 0xFF, 0x7F, 0}, "runs past the end"},
        {"huge map", {13, 254, 0x00, 0x01, 0, 0, 0}, "runs past the end"},
        {"truncated size", {7, 254, 1}, "truncated"},
        {"left over", {0, 0}, "left over"},
    };
    for (const Case& c : cases) {
        // Written out instead of EXPECT_THROW so that the message can be checked too. The failure
        // line is reached only if decode returns normally.
        try {
            StandardCodec::decode(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const CodecError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST(StandardCodec, DeepNestingIsRefused) {
    Bytes deep;
    // Each pair opens a list with one item, so the message is well formed and nothing but its
    // depth is wrong. A decoder that called itself for each level without a limit could exhaust
    // the stack.
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {12, 1});
    deep.push_back(0);
    EXPECT_THROW(StandardCodec::decode(deep), CodecError);

    // The limit itself is fine.
    EncodableValue nested;
    // Wraps a null value in exactly kMaxDepth lists, which must pass; one list more must fail. The
    // last check does not say whether encoding or decoding refuses it.
    for (int i = 0; i < StandardCodec::kMaxDepth; ++i) nested = EncodableValue(EncodableList{nested});
    EXPECT_EQ(roundTrip(nested), nested);
    EXPECT_THROW(roundTrip(EncodableValue(EncodableList{nested})), CodecError);
}

TEST(StandardMethodCodec, CallsAndEnvelopes) {
    const MethodCall call{"launchInstaller", EncodableMap{{"path", "C:\\setup.exe"}}};
    const Bytes encoded = StandardMethodCodec::encodeMethodCall(call);
    const MethodCall decoded = StandardMethodCodec::decodeMethodCall(encoded.data(), encoded.size());
    EXPECT_EQ(decoded.method, "launchInstaller");
    EXPECT_EQ(decoded.arguments, call.arguments);

    // A double after the method name is aligned from the start of the call.
    const Bytes withDouble = StandardMethodCodec::encodeMethodCall({"ab", 1.0});
    // The name takes 4 bytes (tag, size, a, b) and the double's tag is the fifth. Three bytes of
    // padding lead to offset 8, and 8 bytes of number make 16. Padding counted from the argument's
    // own start would give 20.
    EXPECT_EQ(withDouble.size(), 16u);
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(withDouble.data(), withDouble.size()).arguments,
              EncodableValue(1.0));

    const Bytes success = StandardMethodCodec::encodeSuccessEnvelope(true);
    EXPECT_EQ(success, (Bytes{0, 1}));
    const MethodReply ok = StandardMethodCodec::decodeEnvelope(success.data(), success.size());
    EXPECT_EQ(ok.kind, MethodReply::Kind::Success);
    EXPECT_EQ(ok.value, EncodableValue(true));

    const Bytes error = StandardMethodCodec::encodeErrorEnvelope("bad_args", std::string("path is required"));
    const MethodReply failed = StandardMethodCodec::decodeEnvelope(error.data(), error.size());
    EXPECT_EQ(failed.kind, MethodReply::Kind::Error);
    EXPECT_EQ(failed.errorCode, "bad_args");
    EXPECT_EQ(failed.errorMessage, "path is required");
    EXPECT_TRUE(failed.errorDetails.isNull());

    // No bytes at all means not implemented. That differs from a success with a null value, which
    // still has its envelope byte and a null tag.
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(nullptr, 0).kind, MethodReply::Kind::NotImplemented);

    // An error envelope may carry a stack after the details.
    Bytes withStack = StandardMethodCodec::encodeErrorEnvelope("e", std::nullopt);
    // One more text value after the details must not make decoding fail, and must not be taken for
    // the message, which stays absent.
    withStack.insert(withStack.end(), {7, 2, 'a', 't'});
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(withStack.data(), withStack.size()).errorMessage, std::nullopt);
}

// In order: a number in place of the method name, a name without an argument, an envelope kind
// other than 0 or 1, a number as the error code, an error without message and details, and a
// success with an extra byte. An absent argument has to be sent as a null value, not left out.
TEST(StandardMethodCodec, MalformedCallsAndEnvelopes) {
    const Bytes notText{3, 1, 0, 0, 0, 0};
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(notText.data(), notText.size()), CodecError);
    const Bytes noArgument{7, 1, 'a'};
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(noArgument.data(), noArgument.size()), CodecError);
    const Bytes unknownKind{2, 0};
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(unknownKind.data(), unknownKind.size()), CodecError);
    const Bytes codeNotText{1, 3, 1, 0, 0, 0, 0, 0};
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(codeNotText.data(), codeNotText.size()), CodecError);
    const Bytes truncatedError{1, 7, 1, 'e'};
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(truncatedError.data(), truncatedError.size()), CodecError);
    const Bytes successLeftOver{0, 1, 1};
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(successLeftOver.data(), successLeftOver.size()), CodecError);
}

}  // namespace
}  // namespace vyk::channels
