/*
 * Asks the shell to run a file elevated and sorts the result into started, declined or failed.
 */
#include "win32_installer_launcher.h"

#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "win32_text.h"

namespace vyk::runner::win32 {

InstallerLaunch Win32InstallerLauncher::launch(const std::string& path, const std::string& arguments) {
    const std::wstring file = wideFromUtf8(path);
    const std::wstring parameters = wideFromUtf8(arguments);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Asks for the process handle and keeps the shell's error dialogs away, as failures are
    // returned to the caller.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetActiveWindow();
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        // Closing the handle does not end the installer.
        if (info.hProcess) CloseHandle(info.hProcess);
        return {InstallerLaunch::Outcome::Started, {}};
    }
    const DWORD error = GetLastError();
    // The user refused the elevation prompt.
    if (error == ERROR_CANCELLED) return {InstallerLaunch::Outcome::Declined, {}};
    return {InstallerLaunch::Outcome::Failed, "ShellExecuteExW failed, Win32 error " + std::to_string(error)};
}

}  // namespace vyk::runner::win32
