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

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "output_files/native_file.h"
#include "output_files/wide_text.h"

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

std::FILE* Open(const std::string& path, const char* mode) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return nullptr;
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  ClearCrtErrors();
  std::FILE* file = _wfopen(widePath.c_str(), wideMode.c_str());
  if (file == nullptr) FailCrt();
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

bool IsSameFile(std::FILE* file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION open{};
  BY_HANDLE_FILE_INFORMATION named{};
  std::wstring widePath;
  if (!GetFileInformationByHandle(HandleOf(file), &open) || !ToWide(path, widePath)) return false;
  // Reading attributes is allowed whatever the file's sharing and locks.
  HANDLE other = CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(other, &named);
  CloseHandle(other);
  return known && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

bool IsReadOnlyFile(const std::string& path) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return false;
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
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

std::string FollowLinks(const std::string& path) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return path;
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  // Opened without FILE_FLAG_OPEN_REPARSE_POINT, the handle is the target's.
  HANDLE target = CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return path;
  std::wstring finalPath(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(target, finalPath.data(),
                                           static_cast<DWORD>(finalPath.size()), VOLUME_NAME_DOS);
  if (length >= finalPath.size()) {
    finalPath.resize(length);
    length = GetFinalPathNameByHandleW(target, finalPath.data(),
                                       static_cast<DWORD>(finalPath.size()), VOLUME_NAME_DOS);
  }
  CloseHandle(target);
  if (length == 0 || length >= finalPath.size()) return path;
  finalPath.resize(length);
  // "\\?\C:\x" is "C:\x", and "\\?\UNC\server\share" is "\\server\share".
  if (finalPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    finalPath.erase(0, 6);
    finalPath[0] = L'\\';
  } else if (finalPath.rfind(L"\\\\?\\", 0) == 0) {
    finalPath.erase(0, 4);
  }
  return wide_text::ToUtf8(finalPath);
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
  const DWORD attributes = GetFileAttributesW(wideModel.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kKept) == 0) return;
  FILE_BASIC_INFO info{};
  HANDLE handle = HandleOf(file);
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return;
  info.FileAttributes =
      (info.FileAttributes & ~(kKept | FILE_ATTRIBUTE_NORMAL)) | (attributes & kKept);
  SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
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

bool Remove(const std::string& path) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return false;
  return DeleteFileW(widePath.c_str()) || Fail();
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
