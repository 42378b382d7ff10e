#pragma once

// What the raw-printer channel needs from the platform's print system.
#include <cstdint>
#include <string>
#include <vector>

namespace vyk::runner {

/// A printer as the print system reports it; only `found` when it could not
/// be opened or read.
struct PrinterState {
    bool found = false;
    bool offline = false;
    std::int64_t attributes = 0;
    std::int64_t status = 0;
    /// Jobs waiting or printing in its queue.
    std::int64_t jobs = 0;
};

class RawPrinterService {
public:
    virtual ~RawPrinterService() = default;
    /// Local and connected printers in the print system's order; empty on failure.
    virtual std::vector<std::string> listPrinters() = 0;
    /// The user's default printer; "" when there is none or it cannot be read.
    virtual std::string defaultPrinter() = 0;
    virtual PrinterState printerState(const std::string& name) = 0;
    /// Sends the bytes as one raw job named "VYK POS"; "" on success, else the
    /// text to show.
    virtual std::string printRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
};

}  // namespace vyk::runner
