/*
 * Looks up system functions by name at run time and wraps the ntdll calls that stand in for the
 * newer ones. Lookups of newer functions pass through one shared flag that can make them answer
 * null, while the ntdll and shell32 lookups ignore it, so the fallbacks keep working when the flag
 * is set. The ntdll wrappers share one helper, which turns a status into true or false plus a last
 * error.
 */
#include "output_files/api_win32.h"

#include <string>

namespace win32_api {
namespace {

bool gHidden = false;

// Unlike FindNewer, this doesn't ask gHidden, so a fallback found through it stays available while
// the seam hides the newer functions. GetModuleHandleW loads nothing: a module not yet in the
// process gives null.
template <typename Function>
Function FindInAnyWindows(const wchar_t* module, const char* name) {
  return FindIn<Function>(GetModuleHandleW(module), name);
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
// These are ntdll's class numbers, which differ from the Win32 ones: basic information is 4 here
// but 0 as kFileBasicInfoClass, so the two sets must not be mixed.
constexpr int kFileBasicInformation = 4;
constexpr int kFileStandardInformation = 5;
constexpr int kFileInternalInformation = 6;
constexpr int kFileDispositionInformation = 13;

// FILE_STANDARD_INFORMATION and FILE_INTERNAL_INFORMATION of ntdll.
struct FileStandardInformation {
  LARGE_INTEGER allocationSize;
  LARGE_INTEGER endOfFile;
  ULONG numberOfLinks;
  BOOLEAN deletePending;
  BOOLEAN directory;
};
struct FileInternalInformation {
  LARGE_INTEGER indexNumber;
};

bool CallNt(const char* name, HANDLE handle, void* info, ULONG size, int infoClass) {
  const auto call = FindInAnyWindows<NtFileInformationFunction>(L"ntdll.dll", name);
  if (call == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  IoStatusBlock status{};
  // A negative status is an error; zero and positive ones count as success. The status itself is
  // not passed on: GetLastError() gives ERROR_ACCESS_DENIED for each of them.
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

bool NewerFunctionsHidden() {
  return gHidden;
}

HMODULE LoadFromSystemFolder(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(path.data(), MAX_PATH);
  // On success the length leaves out the terminating null, e.g. 19 for C:\Windows\system32; when
  // the buffer is too small it is the size needed, and the buffer holds no usable path.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path.resize(length);
  path += L'\\';
  path += name;
  return LoadLibraryW(path.c_str());
}

HMODULE Shell32() {
  // Runs once, so a failed load is remembered too and later calls get the same null.
  static HMODULE const loaded = LoadFromSystemFolder(L"shell32.dll");
  return loaded;
}

CommandLineToArgvWFunction CommandLineToArgvW() {
  return FindInShell32<CommandLineToArgvWFunction>("CommandLineToArgvW");
}

void NarrowDllSearch() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  const auto searchOnly =
      FindNewer<SetDefaultDllDirectoriesFunction>(L"kernel32.dll", "SetDefaultDllDirectories");
  // A function that is present but fails also falls through to the older call below.
  if (searchOnly != nullptr && searchOnly(kSearchSystem32)) return;
  // Windows XP SP1 and later.
  using SetDllDirectoryWFunction = BOOL(WINAPI*)(LPCWSTR);
  const auto setDllDirectory =
      FindInAnyWindows<SetDllDirectoryWFunction>(L"kernel32.dll", "SetDllDirectoryW");
  if (setDllDirectory != nullptr) setDllDirectory(L"");
}

GetFinalPathNameByHandleWFunction GetFinalPathNameByHandleW() {
  return FindNewer<GetFinalPathNameByHandleWFunction>(L"kernel32.dll", "GetFinalPathNameByHandleW");
}

CompareStringOrdinalFunction CompareStringOrdinal() {
  return FindNewer<CompareStringOrdinalFunction>(L"kernel32.dll", "CompareStringOrdinal");
}

FileInformationByHandleFunction GetFileInformationByHandleEx() {
  return FindNewer<FileInformationByHandleFunction>(L"kernel32.dll",
                                                    "GetFileInformationByHandleEx");
}

FileInformationByHandleFunction SetFileInformationByHandle() {
  return FindNewer<FileInformationByHandleFunction>(L"kernel32.dll", "SetFileInformationByHandle");
}

bool SetBasicInformation(HANDLE handle, const FileBasicInfo& info) {
  // ntdll's parameter is a pointer to non-const, so it gets a copy.
  FileBasicInfo copy = info;
  return CallNt("NtSetInformationFile", handle, &copy, sizeof copy, kFileBasicInformation);
}

bool QueryFileFactsWithoutVolume(HANDLE handle, FileFactsWithoutVolume& facts) {
  FileBasicInfo basic{};
  FileStandardInformation standard{};
  FileInternalInformation internal{};
  constexpr const char* kQuery = "NtQueryInformationFile";
  if (!CallNt(kQuery, handle, &basic, sizeof basic, kFileBasicInformation) ||
      !CallNt(kQuery, handle, &standard, sizeof standard, kFileStandardInformation) ||
      !CallNt(kQuery, handle, &internal, sizeof internal, kFileInternalInformation)) {
    return false;
  }
  // Filled only after all three queries succeed, so a failure leaves the caller's `facts`
  // untouched.
  facts.attributes = basic.fileAttributes;
  facts.links = standard.numberOfLinks;
  facts.size = static_cast<ULONGLONG>(standard.endOfFile.QuadPart);
  facts.fileIndex = static_cast<ULONGLONG>(internal.indexNumber.QuadPart);
  return true;
}

bool DeleteOnClose(HANDLE handle) {
  // BOOLEAN is one byte, and `sizeof remove` passes that size; a four-byte BOOL would not match
  // the structure.
  BOOLEAN remove = TRUE;  // FILE_DISPOSITION_INFORMATION
  return CallNt("NtSetInformationFile", handle, &remove, sizeof remove,
                kFileDispositionInformation);
}

}  // namespace win32_api
