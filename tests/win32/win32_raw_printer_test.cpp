// Raw jobs through the Windows spooler. Under wine the spooler forwards to
// CUPS; the Linux side starts a private scheduler, names the queue in
// VYK_TEST_PRINTER and checks the bytes that arrive.
#include "win32_raw_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using vyk::runner::win32::Win32RawPrinter;

std::string testPrinter() {
    const char* name = std::getenv("VYK_TEST_PRINTER");
    return name ? name : "";
}

/// The bytes every raw job of these tests carries.
std::vector<std::uint8_t> testPattern() {
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

TEST(Win32RawPrinterThroughSpooler, PrintsAQueueItFinds) {
    const std::string printer = testPrinter();
    if (printer.empty()) GTEST_SKIP() << "run by the Linux tests with a private CUPS queue";
    Win32RawPrinter spooler;
    const std::vector<std::string> names = spooler.listPrinters();
    EXPECT_NE(std::find(names.begin(), names.end(), printer), names.end());
    EXPECT_TRUE(spooler.printerState(printer).found);
    EXPECT_FALSE(spooler.printerState("no-such-printer").found);
    EXPECT_EQ(spooler.printRaw(printer, testPattern()), "");
    EXPECT_EQ(spooler.printRaw("no-such-printer", {1, 2}), "Không mở được máy in (OpenPrinter).");
}

}  // namespace
