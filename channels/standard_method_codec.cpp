/*
 * Turns method calls and their replies into bytes and back, with StandardCodec handling each value
 * inside. Encoders append to one ByteWriter and hand over its buffer; decoders walk one ByteReader
 * in the same order, so the order of writes is the wire format. Decoders check the shape as they
 * go and throw CodecError on a mismatch or on trailing bytes.
 */
#include "standard_method_codec.h"

namespace vyk::channels {

namespace {

constexpr std::uint8_t kSuccess = 0;
constexpr std::uint8_t kError = 1;

void requireEnd(const ByteReader& reader, const char* what) {
    if (!reader.atEnd()) {
        throw CodecError(std::string(what) + " corrupted: " + std::to_string(reader.remaining()) + " bytes left over");
    }
}

}  // namespace

std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    ByteWriter writer;
    // The name goes out as an ordinary tagged value, which lets the decoder detect a first value
    // that is not text.
    StandardCodec::writeValue(writer, EncodableValue(call.method));
    StandardCodec::writeValue(writer, call.arguments);
    return writer.take();
}

MethodCall StandardMethodCodec::decodeMethodCall(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && !data) throw CodecError("method call has no bytes");
    ByteReader reader(data, size);
    EncodableValue method = StandardCodec::readValue(reader);
    const std::string* name = method.asString();
    if (!name) throw CodecError("method call without a method name");
    // Braced initialisers run left to right, and the name is copied out of `method` here.
    MethodCall call{*name, StandardCodec::readValue(reader)};
    requireEnd(reader, "method call");
    return call;
}

std::vector<std::uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
    ByteWriter writer;
    // The kind byte is raw, without a type tag, yet counts towards alignment: a float64 result has
    // its tag at offset 1, zeros at 2 to 7 and its number at 8.
    writer.writeByte(kSuccess);
    StandardCodec::writeValue(writer, value);
    return writer.take();
}

std::vector<std::uint8_t> StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                                   const std::optional<std::string>& message,
                                                                   const EncodableValue& details) {
    ByteWriter writer;
    writer.writeByte(kError);
    StandardCodec::writeValue(writer, EncodableValue(code));
    // An absent message still takes its place as null; otherwise the details would be read as the
    // message.
    StandardCodec::writeValue(writer, message ? EncodableValue(*message) : EncodableValue());
    StandardCodec::writeValue(writer, details);
    return writer.take();
}

MethodReply StandardMethodCodec::decodeEnvelope(const std::uint8_t* data, std::size_t size) {
    // Tested before the null check, so a null pointer with size 0 is a legitimate reply.
    if (size == 0) return MethodReply::notImplemented();
    if (!data) throw CodecError("reply has no bytes");
    ByteReader reader(data, size);
    const std::uint8_t kind = reader.readByte();
    if (kind == kSuccess) {
        MethodReply reply = MethodReply::success(StandardCodec::readValue(reader));
        requireEnd(reader, "reply");
        return reply;
    }
    if (kind != kError) throw CodecError("reply of unknown kind " + std::to_string(kind));

    EncodableValue code = StandardCodec::readValue(reader);
    EncodableValue message = StandardCodec::readValue(reader);
    EncodableValue details = StandardCodec::readValue(reader);
    if (!code.asString()) throw CodecError("error reply without a text code");
    if (!message.isNull() && !message.asString()) throw CodecError("error reply with a message that is not text");
    // The stack is checked, then dropped. Bytes 1, 7, 1, 'E', 0, 0 end before this point; one more
    // 0 is a null stack.
    if (!reader.atEnd()) {
        // A stack may follow, as text or null.
        EncodableValue stack = StandardCodec::readValue(reader);
        if (!stack.isNull() && !stack.asString()) throw CodecError("error reply with a stack that is not text");
    }
    requireEnd(reader, "reply");
    return MethodReply::error(*code.asString(), message.isNull() ? std::nullopt : std::optional(*message.asString()),
                              std::move(details));
}

}  // namespace vyk::channels
