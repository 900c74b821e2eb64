// Functions of the system that Windows XP lacks, looked up at run time, so
// that one exe loads on XP and uses them where the system has them. Each
// caller keeps a fallback for a null answer.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <commdlg.h>

namespace win32_api {

/// Test seam: while `hide` holds, every lookup below answers null, as on a
/// system that lacks the function, so that the fallbacks run.
void HideNewerFunctions(bool hide);

/// Keeps the system from loading DLLs out of the program's folder or the
/// current one, for the rest of the run: where the system has
/// SetDefaultDllDirectories (Windows 8, Vista and 7 with the update that
/// brought it), the system folder alone is searched; elsewhere
/// SetDllDirectoryW(L"") takes the current folder out, and the program's
/// own folder stays in the search. Called before anything else is done.
void NarrowDllSearch();

/// InitCommonControlsEx of the common controls, which are loaded here rather
/// than imported, so that they and what they load come after
/// NarrowDllSearch(); null when they cannot be loaded.
using InitCommonControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
InitCommonControlsExFunction InitCommonControlsEx();

// The common dialogs, from the system folder, loaded rather than imported
// for the same reason; null when they cannot be loaded.
using GetSaveFileNameWFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
GetSaveFileNameWFunction GetSaveFileNameW();
using CommDlgExtendedErrorFunction = DWORD(WINAPI*)();
CommDlgExtendedErrorFunction CommDlgExtendedError();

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

/// Marks the file of `handle`, opened with DELETE access, to be removed when
/// its last handle is closed, through ntdll, on any Windows NT: the very
/// file, whatever its name leads to meanwhile. False on failure.
bool DeleteOnClose(HANDLE handle);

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
