/*
 * Answers printer questions and sends raw jobs through the CupsCalls interface, so nothing here
 * touches libcups directly. Queries ask the print system afresh on each call. A print job runs in
 * a fixed order on its own connection: open, create the job, start the document, write, finish,
 * close. Errors come back as text, and an empty string means the job was handed over.
 */
#include "cups_raw_printer.h"

#include <charconv>

#include "cups_calls.h"

namespace vyk::runner {

namespace {

constexpr int kPrinterStopped = 5;  // IPP printer-state "stopped"

// A missing option, or text that doesn't start with a number, gives 0, because from_chars leaves
// value untouched on failure. "5" gives 5.
std::int64_t numberOption(const CupsCalls::Destination& dest, const char* key) {
    const auto it = dest.options.find(key);
    if (it == dest.options.end()) return 0;
    std::int64_t value = 0;
    std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    return value;
}

}  // namespace

CupsRawPrinter::CupsRawPrinter(std::unique_ptr<CupsCalls> calls) : _calls(std::move(calls)) {}

CupsRawPrinter::~CupsRawPrinter() = default;

std::vector<std::string> CupsRawPrinter::listPrinters() {
    std::vector<std::string> names;
    for (const CupsCalls::Destination& dest : _calls->destinations()) names.push_back(dest.name);
    return names;
}

std::string CupsRawPrinter::defaultPrinter() {
    for (const CupsCalls::Destination& dest : _calls->destinations()) {
        if (dest.isDefault) return dest.name;
    }
    return {};
}

PrinterState CupsRawPrinter::printerState(const std::string& name) {
    const std::optional<CupsCalls::Destination> dest = _calls->namedDestination(name);
    if (!dest) return {};
    PrinterState state;
    state.found = true;
    state.status = numberOption(*dest, "printer-state");
    state.attributes = numberOption(*dest, "printer-type");
    const auto accepting = dest->options.find("printer-is-accepting-jobs");
    // Just the exact text "false" counts as refusing; when the option is missing, the state number
    // alone decides.
    const bool refusesJobs = accepting != dest->options.end() && accepting->second == "false";
    state.offline = state.status == kPrinterStopped || refusesJobs;
    state.jobs = _calls->activeJobCount(name);
    return state;
}

std::string CupsRawPrinter::failure(const char* text) {
    const std::string reason = _calls->lastError();
    return reason.empty() ? std::string(text) : std::string(text) + " " + reason;
}

std::string CupsRawPrinter::printRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // An unknown printer stops here before a connection is opened, so this path has nothing to
    // close.
    if (!_calls->namedDestination(name) || !_calls->openJobConnection()) {
        return failure("Không mở được máy in (OpenPrinter).");
    }
    const int jobId = _calls->createJob(name, kJobTitle);
    if (jobId == 0) {
        // The error text is taken before the connection is closed, since a later CUPS call may
        // replace the last error. The failure branches below keep the same order.
        std::string text = failure("StartDocPrinter thất bại.");
        _calls->closeJobConnection();
        return text;
    }
    if (!_calls->startRawDocument(name, jobId, kJobTitle)) {
        std::string text = failure("StartPagePrinter thất bại.");
        _calls->closeJobConnection();
        _calls->cancelJob(name, jobId);
        return text;
    }
    // A job cut short must not print: drop the upload, then cancel the job.
    if (!_calls->writeData(bytes.data(), bytes.size()) || !_calls->finishDocument(name)) {
        std::string text = failure("WritePrinter thất bại.");
        _calls->closeJobConnection();
        _calls->cancelJob(name, jobId);
        return text;
    }
    _calls->closeJobConnection();
    return {};
}

}  // namespace vyk::runner
