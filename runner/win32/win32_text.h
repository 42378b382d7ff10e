#pragma once

// Text conversions and the command line on Windows (UTF-16 ↔ UTF-8).
#include <string>
#include <vector>

namespace vyk::runner::win32 {

/// At most the first 32767 UTF-16 units are converted; null or an invalid
/// sequence gives "".
std::string utf8FromWide(const wchar_t* text);
/// "" for empty input and for input that is not valid UTF-8.
std::wstring wideFromUtf8(const std::string& text);

/// A command line split as the shell splits it, without the program path;
/// empty when it cannot be split.
std::vector<std::string> splitCommandLine(const wchar_t* commandLine);
/// The process's own arguments (splitCommandLine of GetCommandLineW).
std::vector<std::string> readCommandLineArguments();

}  // namespace vyk::runner::win32
