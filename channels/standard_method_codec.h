#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encodable_value.h"
#include "standard_codec.h"

namespace vyk::channels {

/// A method name and its one argument.
struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

/// What a channel answered to a call.
struct MethodReply {
    enum class Kind {
        Success,
        Error,
        /// The channel has no handler, or its handler does not offer the method.
        NotImplemented,
        /// The reply could not be read; `errorMessage` says why.
        Malformed,
    };

    Kind kind = Kind::NotImplemented;
    EncodableValue value;  ///< for Success
    std::string errorCode;
    std::optional<std::string> errorMessage;
    EncodableValue errorDetails;

    static MethodReply success(EncodableValue value) { return {Kind::Success, std::move(value), {}, {}, {}}; }
    static MethodReply error(std::string code, std::optional<std::string> message, EncodableValue details = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodReply notImplemented() { return {}; }
};

/// The standard method codec: a call is the method name (text) followed by
/// the argument; a reply is 0 and the value, or 1, the error code, the message
/// (text or null), the details and optionally a stack (text or null); an
/// empty reply means not implemented.
class StandardMethodCodec {
public:
    static std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call);
    /// Throws CodecError.
    static MethodCall decodeMethodCall(const std::uint8_t* data, std::size_t size);

    static std::vector<std::uint8_t> encodeSuccessEnvelope(const EncodableValue& value);
    static std::vector<std::uint8_t> encodeErrorEnvelope(const std::string& code,
                                                         const std::optional<std::string>& message,
                                                         const EncodableValue& details = {});
    /// Success, Error or (for no bytes) NotImplemented; throws CodecError.
    static MethodReply decodeEnvelope(const std::uint8_t* data, std::size_t size);
};

}  // namespace vyk::channels
