// Functions of the system that Windows XP lacks, looked up at run time, so
// that one exe loads on XP and uses them where the system has them. Each
// caller keeps a fallback for a null answer.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace win32_api {

/// Test seam: while `hide` holds, every lookup below answers null, as on a
/// system that lacks the function, so that the fallbacks run.
void HideNewerFunctions(bool hide);

// kernel32, Vista and later.
using GetFinalPathNameByHandleWFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
GetFinalPathNameByHandleWFunction GetFinalPathNameByHandleW();
inline constexpr DWORD kVolumeNameDos = 0;  // VOLUME_NAME_DOS

/// FILE_BASIC_INFO of GetFileInformationByHandleEx, and FileBasicInformation
/// of ntdll, which XP has: the same layout.
struct FileBasicInfo {
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  DWORD fileAttributes;
};
using FileInformationByHandleFunction = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
inline constexpr int kFileBasicInfoClass = 0;  // FileBasicInfo
FileInformationByHandleFunction GetFileInformationByHandleEx();
FileInformationByHandleFunction SetFileInformationByHandle();

/// Sets the basic information of `handle` through ntdll, on any Windows NT:
/// the fallback of the two above. False on failure.
bool SetBasicInformation(HANDLE handle, const FileBasicInfo& info);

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

}  // namespace win32_api
