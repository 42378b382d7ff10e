/*
 * Talks to the Windows spooler to list printers, read their state and send raw bytes. The queries
 * share a two-step pattern: ask for the needed size, then fetch into a buffer of that size, with
 * an empty result if either step fails. Printing opens a document and a page, writes in pieces and
 * closes both again. Names are UTF-8 outside and wide strings towards Windows.
 */
#include "win32_raw_printer.h"

#include <windows.h>
#include <winspool.h>

#include "win32_text.h"

namespace vyk::runner::win32 {

namespace {

/// Closes a printer handle however the job ends.
class PrinterHandle {
public:
    explicit PrinterHandle(const std::wstring& name) {
        // A failed open leaves null, which users of get() must test first.
        if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &_handle, nullptr)) _handle = nullptr;
    }
    ~PrinterHandle() {
        if (_handle) ClosePrinter(_handle);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return _handle; }

private:
    HANDLE _handle = nullptr;
};

}  // namespace

// Either word is enough: an attribute can mark the printer offline while its status is 0.
bool isPrinterOffline(std::uint32_t attributes, std::uint32_t status) {
    return (attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0 ||
           (status & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE)) != 0;
}

std::vector<std::string> Win32RawPrinter::listPrinters() {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // Expected to fail: this call is made to fill in needed, and zero means nothing to list.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return {};
    // The names point into buffer, so they are copied out before it goes.
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    std::vector<std::string> names;
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName) names.push_back(utf8FromWide(printers[i].pPrinterName));
    }
    return names;
}

std::string Win32RawPrinter::defaultPrinter() {
    DWORD length = 0;
    GetDefaultPrinterW(nullptr, &length);
    if (length == 0) return {};
    // The length counts the terminating null: "PDF" gives 4, and c_str() below drops the extra
    // character.
    std::wstring name(length, L'\0');
    if (!GetDefaultPrinterW(name.data(), &length)) return {};
    return utf8FromWide(name.c_str());
}

PrinterState Win32RawPrinter::printerState(const std::string& name) {
    const std::wstring wide = wideFromUtf8(name);
    if (wide.empty()) return {};
    PrinterHandle printer(wide);
    if (!printer.get()) return {};
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    PrinterState state;
    state.found = true;
    state.attributes = info->Attributes;
    state.status = info->Status;
    state.jobs = info->cJobs;
    state.offline = isPrinterOffline(info->Attributes, info->Status);
    return state;
}

std::string Win32RawPrinter::printRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    PrinterHandle printer(wideFromUtf8(name));
    if (!printer.get()) return "Không mở được máy in (OpenPrinter).";
    wchar_t documentName[] = L"VYK POS";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W document{documentName, nullptr, dataType};
    const DWORD jobId = StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&document));
    if (jobId == 0) return "StartDocPrinter thất bại.";
    if (!StartPagePrinter(printer.get())) {
        // The document is already open, so it must be closed on this way out.
        EndDocPrinter(printer.get());
        return "StartPagePrinter thất bại.";
    }
    std::string failure;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // Caps a write at 1 GiB because the length is a 32-bit DWORD: 2.5 GiB goes as 1, 1 and 0.5
        // if each write takes its whole chunk.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, 1u << 30));
        DWORD written = 0;
        // Zero bytes written counts as failure, or the loop could repeat without advancing.
        if (!WritePrinter(printer.get(), const_cast<std::uint8_t*>(bytes.data() + offset), chunk, &written) ||
            written == 0) {
            // No half receipt: the partly spooled job goes.
            SetJobW(printer.get(), jobId, 0, nullptr, JOB_CONTROL_DELETE);
            failure = "WritePrinter thất bại.";
            break;
        }
        // Advances by what was taken, not by chunk, so a short write resumes at the next unsent
        // byte.
        offset += written;
    }
    EndPagePrinter(printer.get());
    EndDocPrinter(printer.get());
    return failure;
}

}  // namespace vyk::runner::win32
