/*
 * Lets one process per session go on and makes a later start either show the first one's window or
 * take over its lock. The mutex is tried first; if another process has it, a loop alternates
 * between looking for the window and waiting on the mutex until totalMs is up. A caller that gets
 * true with a handle must keep it open, because closing it would let the next start in.
 */
#include "win32_single_instance.h"

namespace vyk::runner::win32 {

void showStillStartingMessage() {
    MessageBoxW(nullptr,
                L"Kelvarunda Jiv đang chạy hoặc đang đóng nhưng chưa hiện cửa sổ.\n"
                L"Đợi vài giây rồi mở lại; nếu vẫn vậy, khởi động lại máy.",
                L"Kelvarunda Jiv", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

bool ensureSingleInstance(HANDLE* mutex, const SingleInstanceOptions& options) {
    *mutex = CreateMutexW(nullptr, TRUE, options.mutexName);
    DWORD error = GetLastError();
    // With ERROR_ALREADY_EXISTS the handle is valid, but ownership was not granted despite the
    // TRUE.
    if (*mutex && error != ERROR_ALREADY_EXISTS) return true;
    if (!*mutex && error != ERROR_ACCESS_DENIED) {
        OutputDebugStringW(L"vyk_pos: CreateMutexW failed, running without single-instance lock\n");
        return true;
    }
    const ULONGLONG start = GetTickCount64();
    bool allowedForeground = false;
    while (GetTickCount64() - start < options.totalMs) {
        if (HWND window = FindWindowW(options.windowClass, options.windowTitle)) {
            if (IsWindowVisible(window)) {
                if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
                SetForegroundWindow(window);
                if (*mutex) CloseHandle(*mutex);
                *mutex = nullptr;
                return false;
            }
            if (!allowedForeground) {
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                AllowSetForegroundWindow(process);
                allowedForeground = true;
            }
        }
        if (!*mutex) {
            *mutex = CreateMutexW(nullptr, TRUE, options.mutexName);
            error = GetLastError();
            if (*mutex && error != ERROR_ALREADY_EXISTS) return true;
        }
        if (*mutex) {
            const DWORD waited = WaitForSingleObject(*mutex, options.pauseMs);
            // An abandoned mutex means its owner ended without releasing it; ownership still
            // passes to this process.
            if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
            // A failed wait returns at once, so the pause keeps the loop from spinning.
            if (waited == WAIT_FAILED) Sleep(options.pauseMs);
        } else {
            Sleep(options.pauseMs);
        }
    }
    if (options.showStillStarting) {
        options.showStillStarting();
    } else {
        showStillStartingMessage();
    }
    if (*mutex) CloseHandle(*mutex);
    *mutex = nullptr;
    return false;
}

}  // namespace vyk::runner::win32
