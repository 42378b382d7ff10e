#pragma once

#include <cstdint>

#include "raw_printer_service.h"

namespace vyk::runner::win32 {

/// Raw printing through the Windows spooler.
class Win32RawPrinter : public RawPrinterService {
public:
    std::vector<std::string> listPrinters() override;
    std::string defaultPrinter() override;
    PrinterState printerState(const std::string& name) override;
    std::string printRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) override;
};

/// Offline when the attributes have work-offline (0x400) or the status has
/// offline (0x80) or not-available (0x1000).
bool isPrinterOffline(std::uint32_t attributes, std::uint32_t status);

}  // namespace vyk::runner::win32
