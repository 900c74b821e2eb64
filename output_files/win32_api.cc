/*
 * Looks up system functions by name at run time and hands them out as typed pointers, null where
 * the function or its DLL is absent. Functions that XP lacks go through Find, which the test seam
 * can blind; the common controls and dialogs are loaded on first use and stay loaded. Two file
 * operations go straight to ntdll through CallNt, which ignores the seam so that they still work
 * while the newer functions are hidden. NarrowDllSearch affects only loads that come after it.
 */
#include "output_files/win32_api.h"

#include <string>

namespace win32_api {
namespace {

// Read at each lookup, so a pointer fetched earlier still works after hiding begins.
bool gHidden = false;

template <typename Function>
Function FindIn(HMODULE loaded, const char* name) {
  // A DLL that did not load thus reads as a missing function, and callers need only one null test.
  if (loaded == nullptr) return nullptr;
  // The system gives every function as a FARPROC; its real type is ours.
  return reinterpret_cast<Function>(  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

template <typename Function>
Function FindInAnyWindows(const wchar_t* module, const char* name) {
  // Finds only a DLL already in the process; it loads nothing and takes no reference.
  return FindIn<Function>(GetModuleHandleW(module), name);
}

// The DLL `name` of the system folder, by its full path.
HMODULE LoadFromSystemFolder(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(path.data(), MAX_PATH);
  // On success the length leaves out the null; a buffer too small yields the size needed, so
  // MAX_PATH or more means the path was not stored.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path.resize(length);
  path += L'\\';
  path += name;
  return LoadLibraryW(path.c_str());
}

HMODULE CommonDialogs() {
  // Loaded once and never freed, which keeps the pointers taken from it valid; a failed load is
  // remembered too.
  static HMODULE const loaded = LoadFromSystemFolder(L"comdlg32.dll");
  return loaded;
}

// A function that XP lacks: none while the seam hides them.
template <typename Function>
Function Find(const wchar_t* module, const char* name) {
  return gHidden ? nullptr : FindInAnyWindows<Function>(module, name);
}

// ntdll's own, on every Windows NT.
struct IoStatusBlock {
  union {
    LONG status;
    PVOID pointer;
  };
  ULONG_PTR information;
};
using NtFileInformationFunction = LONG(NTAPI*)(HANDLE, IoStatusBlock*, PVOID, ULONG, int);
// ntdll numbers its classes apart from the Win32 calls, where basic information is 0.
constexpr int kFileBasicInformation = 4;
constexpr int kFileDispositionInformation = 13;

bool CallNt(const char* name, HANDLE handle, void* info, ULONG size, int infoClass) {
  const auto call = FindInAnyWindows<NtFileInformationFunction>(L"ntdll.dll", name);
  if (call == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  IoStatusBlock status{};
  // A negative status is a failure; whichever it is, the caller finds access denied in
  // GetLastError().
  if (call(handle, &status, info, size, infoClass) < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

void HideNewerFunctions(bool hide) {
  gHidden = hide;
}

void NarrowDllSearch() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  const auto searchOnly =
      Find<SetDefaultDllDirectoriesFunction>(L"kernel32.dll", "SetDefaultDllDirectories");
  // A system that has the function but refuses the flag falls through to the older call as well.
  if (searchOnly != nullptr && searchOnly(kSearchSystem32)) return;
  // Windows XP SP1 and later.
  using SetDllDirectoryWFunction = BOOL(WINAPI*)(LPCWSTR);
  const auto setDllDirectory =
      FindInAnyWindows<SetDllDirectoryWFunction>(L"kernel32.dll", "SetDllDirectoryW");
  if (setDllDirectory != nullptr) setDllDirectory(L"");
}

InitCommonControlsExFunction InitCommonControlsEx() {
  // By its name alone, so that the manifest's version 6 is taken from the
  // system's side-by-side store.
  static HMODULE const loaded = LoadLibraryW(L"comctl32.dll");
  return FindIn<InitCommonControlsExFunction>(loaded, "InitCommonControlsEx");
}

GetSaveFileNameWFunction GetSaveFileNameW() {
  return FindIn<GetSaveFileNameWFunction>(CommonDialogs(), "GetSaveFileNameW");
}

CommDlgExtendedErrorFunction CommDlgExtendedError() {
  return FindIn<CommDlgExtendedErrorFunction>(CommonDialogs(), "CommDlgExtendedError");
}

GetFinalPathNameByHandleWFunction GetFinalPathNameByHandleW() {
  return Find<GetFinalPathNameByHandleWFunction>(L"kernel32.dll", "GetFinalPathNameByHandleW");
}

FileInformationByHandleFunction GetFileInformationByHandleEx() {
  return Find<FileInformationByHandleFunction>(L"kernel32.dll", "GetFileInformationByHandleEx");
}

FileInformationByHandleFunction SetFileInformationByHandle() {
  return Find<FileInformationByHandleFunction>(L"kernel32.dll", "SetFileInformationByHandle");
}

bool SetBasicInformation(HANDLE handle, const FileBasicInfo& info) {
  FileBasicInfo copy = info;
  return CallNt("NtSetInformationFile", handle, &copy, sizeof copy, kFileBasicInformation);
}

bool DeleteOnClose(HANDLE handle) {
  // One byte wide, as ntdll expects here; a BOOL would be four.
  BOOLEAN remove = TRUE;  // FILE_DISPOSITION_INFORMATION
  return CallNt("NtSetInformationFile", handle, &remove, sizeof remove,
                kFileDispositionInformation);
}

GetDpiForWindowFunction GetDpiForWindow() {
  return Find<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
}

AdjustWindowRectExForDpiFunction AdjustWindowRectExForDpi() {
  return Find<AdjustWindowRectExForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
}

SetProcessDpiAwarenessContextFunction SetProcessDpiAwarenessContext() {
  return Find<SetProcessDpiAwarenessContextFunction>(L"user32.dll",
                                                     "SetProcessDpiAwarenessContext");
}

SetProcessDPIAwareFunction SetProcessDPIAware() {
  return Find<SetProcessDPIAwareFunction>(L"user32.dll", "SetProcessDPIAware");
}

}  // namespace win32_api
