#pragma once

#include <memory>

#include "vyk_app_abi.h"

namespace vyk::channels {
class MethodChannel;
struct MethodCall;
class MethodResponder;
}  // namespace vyk::channels

namespace vyk::runner {

class RawPrinterService;

/// Serves "vyk_pos/raw_printer": listPrinters, defaultPrinter, printerState
/// and printRaw on the given print system, for as long as it lives.
class RawPrinterChannel {
public:
    static constexpr const char* kName = "vyk_pos/raw_printer";

    RawPrinterChannel(VykMessenger* messenger, RawPrinterService& service);
    ~RawPrinterChannel();

    /// Answers one call (exposed for the channel's own tests).
    static void handle(RawPrinterService& service, const channels::MethodCall& call,
                       const channels::MethodResponder& responder);

private:
    std::unique_ptr<channels::MethodChannel> _channel;
};

}  // namespace vyk::runner
