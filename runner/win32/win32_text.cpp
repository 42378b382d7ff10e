/*
 * Converts text strictly between UTF-16 and UTF-8 and turns the process's command line into UTF-8
 * arguments. Both conversions call the system function twice, once to get the size and once to
 * fill a string of exactly that size, and return an empty string instead of a partial result.
 */
#include "win32_text.h"

#include <windows.h>
// after windows.h
#include <shellapi.h>

namespace vyk::runner::win32 {

namespace {
constexpr int kMaxWideUnits = 32767;
}

std::string utf8FromWide(const wchar_t* text) {
    if (!text) return {};
    // The cap bounds the scan. A cut in the middle of a surrogate pair leaves an invalid half, and
    // the whole result is then empty.
    int units = 0;
    while (units < kMaxWideUnits && text[units] != L'\0') ++units;
    if (units == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, result.data(), size, nullptr, nullptr) !=
        size) {
        return {};
    }
    return result;
}

std::wstring wideFromUtf8(const std::string& text) {
    // The API takes an int length, so a longer input is refused rather than truncated.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(), size) != size) return {};
    return result;
}

std::vector<std::string> splitCommandLine(const wchar_t* commandLine) {
    if (!commandLine) return {};
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) return {};
    std::vector<std::string> result;
    // Index 0 is the program path. An argument that fails to convert stays as an empty entry.
    for (int i = 1; i < count; ++i) result.push_back(utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::vector<std::string> readCommandLineArguments() {
    return splitCommandLine(GetCommandLineW());
}

}  // namespace vyk::runner::win32
