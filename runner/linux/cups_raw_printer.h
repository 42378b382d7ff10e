#pragma once

#include <memory>

#include "raw_printer_service.h"

namespace vyk::runner {

class CupsCalls;

/// Raw printing through CUPS: the destinations of the client's server, a
/// destination's state, and raw jobs named "VYK POS".
class CupsRawPrinter : public RawPrinterService {
public:
    static constexpr const char* kJobTitle = "VYK POS";

    explicit CupsRawPrinter(std::unique_ptr<CupsCalls> calls);
    ~CupsRawPrinter() override;

    std::vector<std::string> listPrinters() override;
    std::string defaultPrinter() override;
    PrinterState printerState(const std::string& name) override;
    std::string printRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

private:
    std::string failure(const char* text);

    std::unique_ptr<CupsCalls> _calls;
};

}  // namespace vyk::runner
