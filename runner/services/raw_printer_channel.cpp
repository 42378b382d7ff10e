/*
 * Translates method calls into print-service requests and their results into encoded replies. The
 * constructor registers a handler that passes calls to the static handle(), which picks a branch
 * by method name, checks the arguments where the method takes some, and answers through the
 * responder. Argument errors are answered before the service is touched.
 */
#include "raw_printer_channel.h"

#include "method_channel.h"
#include "raw_printer_service.h"

namespace vyk::runner {

using channels::EncodableList;
using channels::EncodableMap;
using channels::EncodableValue;

RawPrinterChannel::RawPrinterChannel(VykMessenger* messenger, RawPrinterService& service)
    : _channel(std::make_unique<channels::MethodChannel>(messenger, kName)) {
    // The service is captured by reference and must outlive this handler.
    _channel->setMethodCallHandler([&service](const channels::MethodCall& call, channels::MethodResponder responder) {
        handle(service, call, responder);
    });
}

RawPrinterChannel::~RawPrinterChannel() = default;

void RawPrinterChannel::handle(RawPrinterService& service, const channels::MethodCall& call,
                               const channels::MethodResponder& responder) {
    if (call.method == "listPrinters") {
        EncodableList names;
        // Moves each string out of the returned temporary, which the range-for keeps alive for the
        // loop.
        for (std::string& name : service.listPrinters()) names.emplace_back(std::move(name));
        responder.success(EncodableValue(std::move(names)));
    } else if (call.method == "defaultPrinter") {
        responder.success(EncodableValue(service.defaultPrinter()));
    } else if (call.method == "printerState") {
        // Here the argument is the bare name, not a map as in printRaw.
        const std::string* name = call.arguments.asString();
        if (!name || name->empty()) {
            responder.error("bad_args", "Thiếu tên máy in.");
            return;
        }
        const PrinterState state = service.printerState(*name);
        // A printer that is not found is still a successful reply, holding just found = false; the
        // other keys are left out, so the receiver must test found before reading them.
        EncodableMap map{{"found", state.found}};
        if (state.found) {
            map.emplace_back("offline", state.offline);
            map.emplace_back("attributes", EncodableValue::int64(state.attributes));
            map.emplace_back("status", EncodableValue::int64(state.status));
            map.emplace_back("jobs", EncodableValue::int64(state.jobs));
        }
        responder.success(EncodableValue(std::move(map)));
    } else if (call.method == "printRaw") {
        if (call.arguments.type() != EncodableValue::Type::Map) {
            responder.error("bad_args", "Thiếu tham số.");
            return;
        }
        const EncodableValue* printer = call.arguments.find("printer");
        const std::string* name = printer ? printer->asString() : nullptr;
        // A missing name has its own code, no_printer, apart from bad_args for malformed
        // arguments.
        if (!name || name->empty()) {
            responder.error("no_printer", "Chưa chọn máy in.");
            return;
        }
        // Missing or mistyped data would otherwise print an empty job and
        // report success for a receipt that never came out.
        const EncodableValue* data = call.arguments.find("data");
        const channels::ByteList* bytes = data ? data->getIf<channels::ByteList>() : nullptr;
        if (!bytes) {
            responder.error("bad_args", "Thiếu tham số.");
            return;
        }
        // Empty data, unlike missing data, succeeds without creating a job.
        if (bytes->empty()) {
            responder.success();
            return;
        }
        const std::string failure = service.printRaw(*name, *bytes);
        // An empty string means success; other text goes to the application as the error message.
        if (failure.empty()) {
            responder.success();
        } else {
            responder.error("print_failed", failure);
        }
    } else {
        responder.notImplemented();
    }
}

}  // namespace vyk::runner
