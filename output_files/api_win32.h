// Functions of the system that Windows XP lacks, looked up at run time, so
// that one exe loads on XP and uses them where the system has them. Each
// caller keeps a fallback for a null answer.
#pragma once

#include "output_files/windows_headers_win32.h"

namespace win32_api {

/// Test seam: while `hide` holds, every lookup of a newer function answers
/// null, here and in the window's own lookups, as on a system that lacks the
/// function, so that the fallbacks run.
void HideNewerFunctions(bool hide);

/// The function `name` of `loaded`, as the type it has; null when either is
/// missing.
template <typename Function>
Function FindIn(HMODULE loaded, const char* name) {
  if (loaded == nullptr) return nullptr;
  // The system gives every function as a FARPROC; its real type is ours.
  return reinterpret_cast<Function>(  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

/// Whether the seam above hides the newer functions now.
bool NewerFunctionsHidden();

/// A function that Windows XP lacks, in `module`, a DLL that every Windows
/// has loaded: null where the system lacks it, and while the seam hides it.
template <typename Function>
Function FindNewer(const wchar_t* module, const char* name) {
  return NewerFunctionsHidden() ? nullptr : FindIn<Function>(GetModuleHandleW(module), name);
}

/// The DLL `name` of the system folder, loaded by its full path; null when
/// it cannot be loaded.
HMODULE LoadFromSystemFolder(const wchar_t* name);

/// shell32 of the system folder, loaded by its full path the first time it
/// is asked for, which is after the DLL search is narrowed; null when it
/// cannot be loaded. The program never imports it: a DLL imported is loaded
/// while the system starts the program, before `main` narrows the search,
/// and under Wine shell32 brings in DLLs by name (shcore, shlwapi) that the
/// program's folder would then give.
HMODULE Shell32();

/// The function `name` of shell32, as the type it has; null when shell32
/// or the function is missing.
template <typename Function>
Function FindInShell32(const char* name) {
  return FindIn<Function>(Shell32(), name);
}

// shell32, every Windows NT.
using CommandLineToArgvWFunction = LPWSTR*(WINAPI*)(LPCWSTR, int*);
CommandLineToArgvWFunction CommandLineToArgvW();

/// Keeps the system from loading DLLs out of the program's folder or the
/// current one, for the rest of the run: where the system has
/// SetDefaultDllDirectories (Windows 8, Vista and 7 with the update that
/// brought it), the system folder alone is searched; elsewhere
/// SetDllDirectoryW(L"") takes the current folder out, and the program's
/// own folder stays in the search. Called before anything else is done.
void NarrowDllSearch();

// kernel32, Vista and later.
using GetFinalPathNameByHandleWFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
GetFinalPathNameByHandleWFunction GetFinalPathNameByHandleW();
inline constexpr DWORD kVolumeNameDos = 0;  // VOLUME_NAME_DOS
using CompareStringOrdinalFunction = int(WINAPI*)(LPCWCH, int, LPCWCH, int, BOOL);
CompareStringOrdinalFunction CompareStringOrdinal();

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

/// What the system tells of the file of `handle` without naming its volume,
/// through ntdll on any Windows NT: the same answers that
/// GetFileInformationByHandle gives, which also asks for the volume's serial
/// number (under Wine a round trip to another process, its mount manager).
struct FileFactsWithoutVolume {
  DWORD attributes = 0;     // FILE_ATTRIBUTE_...
  DWORD links = 0;          // the names it has
  ULONGLONG size = 0;       // its end of file
  ULONGLONG fileIndex = 0;  // its number on its volume
};

/// False, with the reason for GetLastError(), when the system cannot say.
bool QueryFileFactsWithoutVolume(HANDLE handle, FileFactsWithoutVolume& facts);

/// Marks the file of `handle`, opened with DELETE access, to be removed when
/// its last handle is closed, through ntdll, on any Windows NT: the very
/// file, whatever its name leads to meanwhile. False on failure.
bool DeleteOnClose(HANDLE handle);

}  // namespace win32_api
