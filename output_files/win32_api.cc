#include "output_files/win32_api.h"

namespace win32_api {
namespace {

bool gHidden = false;

template <typename Function>
Function FindInAnyWindows(const wchar_t* module, const char* name) {
  HMODULE loaded = GetModuleHandleW(module);
  if (loaded == nullptr) return nullptr;
  // The system gives every function as a FARPROC; its real type is ours.
  return reinterpret_cast<Function>(  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      reinterpret_cast<void*>(GetProcAddress(loaded, name)));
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
constexpr int kFileBasicInformation = 4;

bool CallNt(const char* name, HANDLE handle, void* info) {
  const auto call = FindInAnyWindows<NtFileInformationFunction>(L"ntdll.dll", name);
  if (call == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  IoStatusBlock status{};
  if (call(handle, &status, info, sizeof(FileBasicInfo), kFileBasicInformation) < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

void HideNewerFunctions(bool hide) {
  gHidden = hide;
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
  return CallNt("NtSetInformationFile", handle, &copy);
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
