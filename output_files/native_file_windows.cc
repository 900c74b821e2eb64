// The file services on Windows. Every path is taken as UTF-8 and handed to
// the wide-character calls, so that a name in any script reaches the disk as
// typed, whatever the ANSI code page.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "output_files/native_file.h"
#include "output_files/native_file_windows.h"
#include "output_files/wide_text.h"
#include "output_files/win32_api.h"

namespace native_file {
namespace {

// The reason of the last failure: a Windows error code, or, when a C library
// call failed without one, its errno.
DWORD gLastError = 0;
int gLastErrno = 0;

bool FailWith(DWORD error) {
  gLastError = error;
  gLastErrno = 0;
  return false;
}

bool Fail() {
  return FailWith(GetLastError());
}

// After a failed C library call that was preceded by ClearCrtErrors().
bool FailCrt() {
  if (_doserrno != 0) return FailWith(static_cast<DWORD>(_doserrno));
  gLastError = 0;
  gLastErrno = errno;
  return false;
}

void ClearCrtErrors() {
  _doserrno = 0;
  errno = 0;
}

/// `utf8` as UTF-16 for the wide calls; false (and the reason kept) when it
/// is no valid UTF-8.
bool ToWide(const std::string& utf8, std::wstring& wide) {
  return wide_text::FromUtf8(utf8, wide) || Fail();
}

HANDLE HandleOf(std::FILE* file) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C library hands it out as a number.
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// The folder part of `path` with its separator, so that a name can follow:
/// "C:\Tools\" for "C:\Tools\x.bas", "C:\" for "C:\x.bas", "C:" for "C:x.bas".
std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return {};
}

}  // namespace

FileFacts FactsFromInformation(const HandleInformation& information) {
  FileFacts facts;
  if ((information.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.kind = FileKind::Link;
  } else if ((information.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = FileKind::Folder;
  } else if (information.fileType == FILE_TYPE_DISK) {
    facts.kind = FileKind::Regular;
  } else if (information.fileType == FILE_TYPE_CHAR) {
    facts.kind = FileKind::Device;
  } else if (information.fileType == FILE_TYPE_PIPE) {
    facts.kind = FileKind::Fifo;
  } else {
    facts.kind = FileKind::Other;
  }
  facts.links = information.links;
  facts.size = information.size;
  facts.identity = {information.volume, information.fileIndex};
  return facts;
}

bool FactsOfHandle(HANDLE handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    // A device or a pipe has no such information.
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_UNKNOWN) return Fail();
    facts = FactsFromInformation({0, type, 1, 0, 0, 0});
    return true;
  }
  HandleInformation information;
  information.attributes = info.dwFileAttributes;
  information.fileType = GetFileType(handle);
  information.links = info.nNumberOfLinks;
  information.volume = info.dwVolumeSerialNumber;
  information.fileIndex = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  information.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  facts = FactsFromInformation(information);
  return true;
}

bool FactsAt(const std::string& path, FileFacts& facts) {
  facts = FileFacts{};
  std::wstring widePath;
  if (!ToWide(path, widePath)) return false;
  // Reading attributes is allowed whatever the file's sharing and locks; the
  // name itself, not what a link there leads to.
  HANDLE handle =
      CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || FailWith(error);
  }
  const bool known = FactsOfHandle(handle, facts);
  CloseHandle(handle);
  return known;
}

bool FactsOf(std::FILE* file, FileFacts& facts) {
  return FactsOfHandle(HandleOf(file), facts);
}

std::FILE* OpenOwnFile(const std::string& path, FileFacts& facts) {
  facts = FileFacts{};
  std::wstring widePath;
  if (!ToWide(path, widePath)) return nullptr;
  // Created when missing, left as it is otherwise; a reparse point is opened
  // as itself, not followed.
  HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    FactsAt(path, facts);
    FailWith(error);
    return nullptr;
  }
  if (!FactsOfHandle(handle, facts)) {
    CloseHandle(handle);
    return nullptr;
  }
  ClearCrtErrors();
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (descriptor == -1) {
    FailCrt();
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "r+b");
  if (file == nullptr) {
    FailCrt();
    _close(descriptor);
  }
  return file;
}

LockResult TryLockExclusive(std::FILE* file) {
  // The whole of the file and anything it may grow to. Unlike a lock on
  // POSIX, it also keeps other handles from reading the locked bytes.
  OVERLAPPED at{};
  if (LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                 MAXDWORD, &at)) {
    return LockResult::Taken;
  }
  const DWORD error = GetLastError();
  FailWith(error);
  return error == ERROR_LOCK_VIOLATION ? LockResult::HeldElsewhere : LockResult::Failed;
}

bool Truncate(std::FILE* file) {
  ClearCrtErrors();
  if (std::fflush(file) != 0) return FailCrt();
  // Like opening for output, which empties only what can be emptied: a
  // device such as NUL stays as it is.
  if (GetFileType(HandleOf(file)) == FILE_TYPE_DISK) {
    const errno_t error = _chsize_s(_fileno(file), 0);
    if (error != 0) {
      if (_doserrno == 0) errno = error;
      return FailCrt();
    }
  }
  std::rewind(file);
  return true;
}

bool SyncToDisk(std::FILE* file) {
  return FlushFileBuffers(HandleOf(file)) || Fail();
}

bool IsReadOnlyFile(const std::string& path) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return false;
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  // A link is the name's own, not a file to write: what it leads to is
  // never asked.
  constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNoFile) != 0) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return true;
  // The file's access rules: may this user write it? Opening for writing
  // without truncating changes nothing.
  HANDLE probe = CreateFileW(widePath.c_str(), FILE_WRITE_DATA, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

bool Resolve(const std::string& path, std::string& resolved) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return false;
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail();
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    resolved = path;
    return true;
  }
  // Opened without FILE_FLAG_OPEN_REPARSE_POINT, the handle is the target's.
  HANDLE target = CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return Fail();
  // Windows before Vista has no links to files, and no way to ask where a
  // reparse point leads: it is refused there.
  const auto finalPathOf = win32_api::GetFinalPathNameByHandleW();
  if (finalPathOf == nullptr) {
    CloseHandle(target);
    return FailWith(ERROR_NOT_SUPPORTED);
  }
  std::wstring finalPath(MAX_PATH, L'\0');
  DWORD length = finalPathOf(target, finalPath.data(), static_cast<DWORD>(finalPath.size()),
                             win32_api::kVolumeNameDos);
  if (length >= finalPath.size()) {
    finalPath.resize(length);
    length = finalPathOf(target, finalPath.data(), static_cast<DWORD>(finalPath.size()),
                         win32_api::kVolumeNameDos);
  }
  const DWORD error = GetLastError();
  CloseHandle(target);
  if (length == 0 || length >= finalPath.size()) return FailWith(error);
  finalPath.resize(length);
  // "\\?\C:\x" is "C:\x", and "\\?\UNC\server\share" is "\\server\share".
  if (finalPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    finalPath.erase(0, 6);
    finalPath[0] = L'\\';
  } else if (finalPath.rfind(L"\\\\?\\", 0) == 0) {
    finalPath.erase(0, 4);
  }
  resolved = wide_text::ToUtf8(finalPath);
  return true;
}

std::string Absolute(const std::string& path) {
  std::wstring widePath;
  if (!wide_text::FromUtf8(path, widePath)) return path;
  // "C:\x" and "\\server\share\x" are full already; "x", "\x" and "C:x" are not.
  if (widePath.size() >= 3 && widePath[1] == L':' &&
      (widePath[2] == L'\\' || widePath[2] == L'/')) {
    return path;
  }
  if (widePath.size() >= 2 && (widePath[0] == L'\\' || widePath[0] == L'/') &&
      (widePath[1] == L'\\' || widePath[1] == L'/')) {
    return path;
  }
  const DWORD length = GetFullPathNameW(widePath.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(widePath.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return wide_text::ToUtf8(full);
}

std::FILE* CreateBeside(const std::string& destination, std::string& tempPath) {
  // A short name of our own, so that a destination whose name is near the
  // system's limit does not fail for the sake of its temporary twin.
  static std::minstd_rand random(static_cast<unsigned>(GetCurrentProcessId()) ^
                                 static_cast<unsigned>(std::time(nullptr)));
  const std::string folder = FolderPrefix(destination);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".tarnwick-%08x.tmp", static_cast<unsigned>(random()));
    std::string candidate = folder + name;
    std::wstring wideCandidate;
    if (!ToWide(candidate, wideCandidate)) return nullptr;
    HANDLE handle = CreateFileW(wideCandidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      FailWith(error);
      return nullptr;
    }
    ClearCrtErrors();
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
      FailCrt();
      CloseHandle(handle);
      DeleteFileW(wideCandidate.c_str());
      return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
      FailCrt();
      _close(descriptor);
      DeleteFileW(wideCandidate.c_str());
      return nullptr;
    }
    tempPath = std::move(candidate);
    return file;
  }
  FailWith(ERROR_FILE_EXISTS);
  return nullptr;
}

void CopyPermissions(const std::string& model, std::FILE* file) {
  // The attributes a user sets on a file. Its access rules come from the
  // folder, as they would for a copy; the read-only attribute cannot be
  // there, for a read-only destination is refused before.
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  std::wstring wideModel;
  if (!ToWide(model, wideModel)) return;
  FileFacts facts;
  if (!FactsAt(model, facts) || facts.kind != FileKind::Regular) return;
  const DWORD attributes = GetFileAttributesW(wideModel.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kKept) == 0) return;
  HANDLE handle = HandleOf(file);
  const auto getInfo = win32_api::GetFileInformationByHandleEx();
  const auto setInfo = win32_api::SetFileInformationByHandle();
  if (getInfo == nullptr || setInfo == nullptr) {
    // Before Vista through ntdll, where times of zero leave the file's own;
    // a new file is marked for archiving.
    win32_api::FileBasicInfo kept{};
    kept.fileAttributes = (attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
    win32_api::SetBasicInformation(handle, kept);
    return;
  }
  win32_api::FileBasicInfo info{};
  if (!getInfo(handle, win32_api::kFileBasicInfoClass, &info, sizeof info)) return;
  info.fileAttributes =
      (info.fileAttributes & ~(kKept | FILE_ATTRIBUTE_NORMAL)) | (attributes & kKept);
  setInfo(handle, win32_api::kFileBasicInfoClass, &info, sizeof info);
}

bool ReplaceWith(const std::string& from, const std::string& to) {
  // A rename within the folder: the destination is never missing, nor
  // half written, on the way.
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!ToWide(from, wideFrom) || !ToWide(to, wideTo)) return false;
  return MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         Fail();
}

PlaceResult PlaceNew(const std::string& from, const std::string& to) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!ToWide(from, wideFrom) || !ToWide(to, wideTo)) return PlaceResult::Failed;
  // Without MOVEFILE_REPLACE_EXISTING a move never takes a name in use.
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return PlaceResult::Placed;
  }
  const DWORD error = GetLastError();
  FailWith(error);
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? PlaceResult::NameTaken
                                                                     : PlaceResult::Failed;
}

bool Remove(const std::string& path) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return false;
  return DeleteFileW(widePath.c_str()) || Fail();
}

void FailWritesPastTheSizeLimit() {
  // Windows has no such signal: a write past a quota fails as it is.
}

SmallFileResult ReadSmallRegularFile(const std::string& path, std::size_t limit,
                                     std::string& bytes) {
  bytes.clear();
  std::wstring widePath;
  if (!ToWide(path, widePath)) return SmallFileResult::Failed;
  // A folder cannot be opened as a file at all: say what it is.
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return SmallFileResult::NotRegular;
  }
  // Opening a pipe's client end or a device does not wait; their type is
  // asked before anything is read.
  HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail();
    return SmallFileResult::Failed;
  }
  SmallFileResult result = SmallFileResult::Read;
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    result = SmallFileResult::NotRegular;
  } else if (!GetFileSizeEx(handle, &size)) {
    Fail();
    result = SmallFileResult::Failed;
  } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
    result = SmallFileResult::TooLarge;
  } else {
    // One byte more than the limit tells a file that grew since its size was asked.
    bytes.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      DWORD got = 0;
      if (!ReadFile(handle, bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &got,
                    nullptr)) {
        Fail();
        result = SmallFileResult::Failed;
        break;
      }
      if (got == 0) break;
      filled += got;
    }
    bytes.resize(filled);
    if (result == SmallFileResult::Read && filled > limit) result = SmallFileResult::TooLarge;
  }
  CloseHandle(handle);
  if (result != SmallFileResult::Read) bytes.clear();
  return result;
}

std::vector<std::string> ProgramArguments(int argc, char* const argv[]) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  // The toolkit took its own options out of the narrow argv only: keep the
  // wide arguments whose narrow form is still there, in order.
  int kept = 1;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view argument(wide[i]);
    if (count != argc) {
      const int length = static_cast<int>(argument.size());
      std::string narrow(static_cast<std::size_t>(length) * 4, '\0');
      const int size = WideCharToMultiByte(CP_ACP, 0, argument.data(), length, narrow.data(),
                                           static_cast<int>(narrow.size()), nullptr, nullptr);
      narrow.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
      if (kept >= argc || narrow != argv[kept]) continue;
    }
    ++kept;
    arguments.push_back(wide_text::ToUtf8(argument));
  }
  LocalFree(wide);
  return arguments;
}

const char* const kExecutablePathSource = "GetModuleFileNameW";

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      Fail();
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      return wide_text::ToUtf8(path);
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

std::string LastErrorText() {
  if (gLastError == 0) return std::strerror(gLastErrno);
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, gLastError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = wide_text::ToUtf8(std::wstring_view(text, length));
  LocalFree(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "Windows error " + std::to_string(gLastError);
  return reason;
}

}  // namespace native_file
