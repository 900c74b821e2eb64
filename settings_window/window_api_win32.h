// The window's functions of the system that Windows XP lacks, or that are
// loaded rather than imported, looked up at run time so that one exe loads
// on XP. Each caller keeps a fallback for a null answer. The file layer's
// lookups, and the seam that hides the newer functions from both, are in
// output_files/api_win32.h.
#pragma once

#include "output_files/windows_headers_win32.h"
// After windows.h:
#include <commctrl.h>
#include <commdlg.h>

namespace window_api {

/// InitCommonControlsEx of the common controls, which are loaded here rather
/// than imported, so that they and what they load come after
/// win32_api::NarrowDllSearch(); null when they cannot be loaded.
using InitCommonControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
InitCommonControlsExFunction InitCommonControlsEx();

// The common dialogs, from the system folder, loaded rather than imported
// for the same reason; null when they cannot be loaded.
using GetSaveFileNameWFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
GetSaveFileNameWFunction GetSaveFileNameW();
using CommDlgExtendedErrorFunction = DWORD(WINAPI*)();
CommDlgExtendedErrorFunction CommDlgExtendedError();

// user32: the monitor's DPI (Windows 10, 1607 and later) and the process's
// DPI awareness (Vista: system-wide; Windows 10, 1703: per monitor, v2).
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
GetDpiForWindowFunction GetDpiForWindow();
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
AdjustWindowRectExForDpiFunction AdjustWindowRectExForDpi();
using SetProcessDpiAwarenessContextFunction = BOOL(WINAPI*)(HANDLE);
SetProcessDpiAwarenessContextFunction SetProcessDpiAwarenessContext();
/// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
inline HANDLE PerMonitorAwareV2() {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));  // NOLINT(performance-no-int-to-ptr)
}
using SetProcessDPIAwareFunction = BOOL(WINAPI*)();
SetProcessDPIAwareFunction SetProcessDPIAware();

}  // namespace window_api
