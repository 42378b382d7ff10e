// libFuzzer target: the standard method codec's decoders must turn any bytes
// into a value or a CodecError, never a crash, a hang or a huge allocation.
// Whatever decodes must encode back to bytes that decode to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "standard_codec.h"
#include "standard_method_codec.h"

using namespace vyk::channels;

namespace {

bool sameValue(const EncodableValue& a, const EncodableValue& b) {
    // NaN is not equal to itself; compare the encodings instead.
    return StandardCodec::encode(a) == StandardCodec::encode(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const EncodableValue value = StandardCodec::decode(data, size);
        if (!sameValue(StandardCodec::decode(StandardCodec::encode(value)), value)) std::abort();
    } catch (const CodecError&) {
    }
    try {
        const MethodCall call = StandardMethodCodec::decodeMethodCall(data, size);
        const std::vector<std::uint8_t> again = StandardMethodCodec::encodeMethodCall(call);
        const MethodCall back = StandardMethodCodec::decodeMethodCall(again.data(), again.size());
        if (back.method != call.method || !sameValue(back.arguments, call.arguments)) std::abort();
    } catch (const CodecError&) {
    }
    try {
        (void)StandardMethodCodec::decodeEnvelope(data, size);
    } catch (const CodecError&) {
    }
    return 0;
}
