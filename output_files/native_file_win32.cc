// The file services on Windows. Every path is taken as UTF-8 and handed to
// the wide-character calls, so that a name in any script reaches the disk as
// typed, whatever the ANSI code page.
#include "output_files/windows_headers_win32.h"
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <ntsecapi.h>
#include <wincrypt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "output_files/api_win32.h"
#include "output_files/native_file.h"
#include "output_files/native_file_common.h"
#include "output_files/native_file_win32.h"
#include "output_files/texts.h"
#include "output_files/wide_text.h"

namespace native_file {
namespace {

// The reason of the last failure: a Windows error code, or, when a C library
// call failed without one, its errno, or words of the program's own.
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
  FailWith(0);
  gLastErrno = errno;
  return false;
}

// After a failed C library call whose reason is its errno alone.
bool FailErrno() {
  FailWith(0);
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
  std::optional<std::wstring> converted = wide_text::ToWide(utf8);
  if (!converted) return Fail();
  wide = std::move(*converted);
  return true;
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

/// The final path of what `handle` has open ("\\?\C:\Tools\x.bas"), every
/// link on the way resolved, through `finalPathOf`. False, with the reason
/// kept, when the system cannot say.
bool FinalPathOf(win32_api::GetFinalPathNameByHandleWFunction finalPathOf, HANDLE handle,
                 std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  DWORD length =
      finalPathOf(handle, path.data(), static_cast<DWORD>(path.size()), win32_api::kVolumeNameDos);
  if (length >= path.size()) {
    path.resize(length);
    length = finalPathOf(handle, path.data(), static_cast<DWORD>(path.size()),
                         win32_api::kVolumeNameDos);
  }
  if (length == 0 || length >= path.size()) return Fail();
  path.resize(length);
  return true;
}

/// Whether the two names are one to the file system, which ignores case.
bool SameName(std::wstring_view a, std::wstring_view b) {
  const auto compare = win32_api::CompareStringOrdinal();
  if (compare == nullptr) return a == b;
  return compare(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                 TRUE) == CSTR_EQUAL;
}

/// `path` without separators at its end.
std::wstring_view WithoutEndSeparators(std::wstring_view path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.remove_suffix(1);
  return path;
}

/// The last part of `path`, after its last separator.
std::wstring_view LastPart(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

/// `path` as a full path in the system's own spelling: relative parts
/// taken from the current folder, trailing dots and spaces of a name
/// dropped, as CreateFileW reads it. Changes nothing on the disk.
std::wstring FullPath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return full;
}

/// Whether `path` names one of the system's devices (CON, NUL, COM1, in
/// any folder and with any extension, or "\\.\" and a device's name),
/// which the system spells "\\.\NAME" in full. Asked once an open has
/// failed for a reason other than a missing name.
bool NamesADevice(const std::wstring& path) {
  return FullPath(path).rfind(LR"(\\.\)", 0) == 0;
}

enum class Named { Itself, Elsewhere, Unknown };

/// Whether the regular file open as `handle`, opened through `widePath`,
/// is the file of that name itself, not one that a link there leads to:
/// its final path is that of its folder followed by the name as the folder
/// holds it (an 8.3 name expanded first). `folderFinalPath` is the
/// folder's, empty to ask for it here. Windows XP cannot say: there the
/// reparse-point attribute alone decides. Unknown, with the reason kept,
/// when the system cannot say.
Named NamedItself(HANDLE handle, const std::wstring& widePath,
                  const std::wstring& folderFinalPath) {
  const auto finalPathOf = win32_api::GetFinalPathNameByHandleW();
  if (finalPathOf == nullptr) return Named::Itself;
  const std::wstring full = FullPath(widePath);
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return Named::Itself;
  std::wstring folderPath = folderFinalPath;
  if (folderPath.empty()) {
    // Followed as any folder on the way is.
    HANDLE folder = CreateFileW(full.substr(0, slash + 1).c_str(), 0, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
      Fail();
      return Named::Unknown;
    }
    const bool known = FinalPathOf(finalPathOf, folder, folderPath);
    CloseHandle(folder);
    if (!known) return Named::Unknown;
  }
  std::wstring filePath;
  if (!FinalPathOf(finalPathOf, handle, filePath)) return Named::Unknown;
  const std::wstring_view name = std::wstring_view(full).substr(slash + 1);
  const std::wstring_view fileName = LastPart(filePath);
  if (fileName == name && IsTheNameItself(filePath, folderPath, name)) return Named::Itself;
  // The name's own entry in the folder, its name as the folder holds it: a
  // short name expanded, the case as stored. Under Wine a name in another
  // case may be an entry of its own, a link to the other.
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(full.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return Named::Elsewhere;
  FindClose(search);
  const std::wstring_view entryName = entry.cFileName;
  return entryName == fileName && IsTheNameItself(filePath, folderPath, entryName)
             ? Named::Itself
             : Named::Elsewhere;
}

/// `facts`, of the file open as `handle` through `widePath`, made those of
/// a link when a regular file there is not the name's own. False, with
/// the reason kept, when the system cannot say.
bool MarkLinkThatLeadsElsewhere(HANDLE handle, const std::wstring& widePath,
                                const std::wstring& folderFinalPath, FileFacts& facts) {
  if (facts.kind != FileKind::Regular) return true;
  switch (NamedItself(handle, widePath, folderFinalPath)) {
    case Named::Itself:
      return true;
    case Named::Elsewhere:
      facts.kind = FileKind::Link;
      return true;
    case Named::Unknown:
      break;
  }
  return false;
}

}  // namespace

bool IsTheNameItself(std::wstring_view fileFinalPath, std::wstring_view folderFinalPath,
                     std::wstring_view name) {
  const std::size_t slash = fileFinalPath.find_last_of(L'\\');
  if (slash == std::wstring_view::npos) return false;
  return SameName(fileFinalPath.substr(slash + 1), name) &&
         SameName(WithoutEndSeparators(fileFinalPath.substr(0, slash)),
                  WithoutEndSeparators(folderFinalPath));
}

namespace {

bool SystemReplaceFile(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
  return ReplaceFileW(replaced, replacement, backup, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr) !=
         0;
}

bool SystemGenRandom(void* bytes, unsigned long size) {
  return RtlGenRandom(bytes, size) != FALSE;
}

bool SystemCryptGenRandom(std::uintptr_t provider, unsigned long size, unsigned char* bytes) {
  return CryptGenRandom(static_cast<HCRYPTPROV>(provider), size, bytes) != 0;
}

}  // namespace

SystemCalls::SystemCalls()
    : replaceFile(SystemReplaceFile),
      genRandom(SystemGenRandom),
      cryptGenRandom(SystemCryptGenRandom) {}

SystemCalls& Calls() {
  static SystemCalls calls;
  return calls;
}

bool RandomBytes(RandomSource source, void* bytes, std::size_t size) {
  const auto length = static_cast<ULONG>(size);
  if (source == RandomSource::RtlGenRandom) {
    // SystemFunction036 of advapi32: no failure code of its own.
    return Calls().genRandom(bytes, length) || FailWith(ERROR_GEN_FAILURE);
  }
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return Fail();
  }
  const bool filled = Calls().cryptGenRandom(provider, length, static_cast<BYTE*>(bytes));
  const DWORD error = GetLastError();
  CryptReleaseContext(provider, 0);
  return filled || FailWith(error);
}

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

namespace {

/// The facts of the file open as `handle`, its volume taken to be `volume`
/// rather than asked: what the system tells of a file on a disk without
/// naming its volume. A device or a pipe, or a file whose facts cannot be
/// had so, is asked in full.
bool FactsOnVolume(HANDLE handle, std::uint32_t volume, FileFacts& facts) {
  const DWORD type = GetFileType(handle);
  win32_api::FileFactsWithoutVolume known;
  if (type != FILE_TYPE_DISK || !win32_api::QueryFileFactsWithoutVolume(handle, known)) {
    return FactsOfHandle(handle, facts);
  }
  facts = FactsFromInformation(
      {known.attributes, type, known.links, volume, known.fileIndex, known.size});
  return true;
}

/// The facts of the file open as `handle`, opened through `widePath` at a
/// name in `folder` (null: in the folder that the path leads to), a regular
/// file that is not the name's own made a link. A file that is the name's
/// own, as its final path against the folder's shows, lies in that folder
/// and so on its volume, whose serial number was asked when the folder was
/// taken: it is not asked again for every name. Anything else, and every
/// file where the final paths cannot be compared (Windows XP), has its
/// volume asked.
bool FactsOfNameIn(const HeldFolder* folder, HANDLE handle, const std::wstring& widePath,
                   FileFacts& facts) {
  const bool finalPathsKnown = folder != nullptr && !folder->finalPath().empty() &&
                               win32_api::GetFinalPathNameByHandleW() != nullptr;
  if (!finalPathsKnown) {
    return FactsOfHandle(handle, facts) &&
           MarkLinkThatLeadsElsewhere(
               handle, widePath, folder == nullptr ? std::wstring() : folder->finalPath(), facts);
  }
  if (!FactsOnVolume(handle, folder->volume(), facts)) return false;
  const bool regular = facts.kind == FileKind::Regular;
  if (!MarkLinkThatLeadsElsewhere(handle, widePath, folder->finalPath(), facts)) return false;
  if (facts.kind == FileKind::Regular) return true;
  if (!FactsOfHandle(handle, facts)) return false;
  if (regular) facts.kind = FileKind::Link;  // a file elsewhere, as found above
  return true;
}

/// FactsAt, of a name in `folder` (null: in the folder `path` leads to).
bool FactsAtIn(const std::string& path, const HeldFolder* folder, FileFacts& facts) {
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
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    // A console, without one to open, is still a device.
    if (NamesADevice(widePath)) {
      facts.kind = FileKind::Device;
      return true;
    }
    return FailWith(error);
  }
  const bool known = FactsOfNameIn(folder, handle, widePath, facts);
  CloseHandle(handle);
  return known;
}

}  // namespace

bool FactsAt(const std::string& path, FileFacts& facts) {
  return FactsAtIn(path, nullptr, facts);
}

bool RunsAsRoot() {
  return false;
}

bool FactsOf(std::FILE* file, FileFacts& facts) {
  return FactsOfHandle(HandleOf(file), facts);
}

std::FILE* OpenOwnFile(const HeldFolder& folder, const std::string& name, FileFacts& facts) {
  facts = FileFacts{};
  const std::string path = folder.PathOf(name);
  std::wstring widePath;
  if (!ToWide(path, widePath)) return nullptr;
  // Created when missing, left as it is otherwise; a reparse point is opened
  // as itself, not followed. A file is made only where no name is: under
  // Wine a Unix link is followed even to make a file, so a link that leads
  // nowhere would make one where it leads.
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  for (const DWORD how : {OPEN_EXISTING, CREATE_NEW, OPEN_EXISTING}) {
    handle = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, how,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
    error = GetLastError();
    if (error != (how == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_FILE_NOT_FOUND)) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    FactsAt(path, facts);
    // A name that cannot be made and leads to no file: a link to nothing.
    if (error == ERROR_FILE_NOT_FOUND && facts.kind == FileKind::Missing) {
      facts.kind = FileKind::Link;
    }
    FailWith(error);
    return nullptr;
  }
  if (!FactsOfNameIn(&folder, handle, widePath, facts)) {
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

bool ReadFromStart(std::FILE* file, std::size_t size, std::string& bytes) {
  HANDLE handle = HandleOf(file);
  LARGE_INTEGER position{};
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, start, &position, FILE_CURRENT)) return Fail();
  bytes.resize(size);
  std::size_t filled = 0;
  bool read = SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) != 0;
  while (read && filled < size) {
    DWORD got = 0;
    read = ReadFile(handle, bytes.data() + filled, static_cast<DWORD>(size - filled), &got,
                    nullptr) != 0;
    if (!read || got == 0) break;
    filled += got;
  }
  const DWORD error = read ? 0 : GetLastError();
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  bytes.resize(filled);
  return read || FailWith(error);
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

bool Write(std::FILE* file, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() || FailErrno();
}

bool Flush(std::FILE* file) {
  return std::fflush(file) == 0 || FailErrno();
}

bool Close(std::FILE* file) {
  return std::fclose(file) == 0 || FailErrno();
}

bool IsReadOnlyFile(const HeldFolder& folder, const std::string& name) {
  const std::string path = folder.PathOf(name);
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

std::string Absolute(const std::string& path) {
  const std::optional<std::wstring> converted = wide_text::ToWide(path);
  if (!converted) return path;
  const std::wstring& widePath = *converted;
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

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.find_last_of("\\/");
  folder = FolderPrefix(path);
  name = slash == std::string::npos ? path.substr(folder.size()) : path.substr(slash + 1);
  // "C:\" keeps its separator, "C:\Tools\" does not.
  const bool root = folder.size() == 3 && folder[1] == ':';
  if (!root && folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) {
    folder.pop_back();
  }
}

namespace {

// A handle that reads nothing, changes nothing and keeps nobody from
// renaming or removing the file: enough to tell which file it is.
HANDLE OpenToIdentify(const std::string& path, DWORD flags) {
  std::wstring widePath;
  if (!ToWide(path, widePath)) return INVALID_HANDLE_VALUE;
  HANDLE handle = CreateFileW(widePath.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail();
  return handle;
}

HANDLE AsHandle(std::intptr_t handle) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): kept as a number in the header.
  return reinterpret_cast<HANDLE>(handle);
}

/// A temporary name, its number from the system's random source. False,
/// with the reason kept, when there is no random.
bool RandomName(std::string& name) {
  std::uint32_t number = 0;
  if (!RandomBytes(RandomSource::RtlGenRandom, &number, sizeof number) &&
      !RandomBytes(RandomSource::CryptGenRandom, &number, sizeof number)) {
    return false;
  }
  name = TemporaryNameFrom(number);
  return true;
}

/// A name of the program's own at which nothing is in `folder` now.
bool FreeName(const HeldFolder& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!RandomName(name)) return false;
    FileFacts facts;
    if (!folder.FactsAt(name, facts)) return false;
    if (facts.kind == FileKind::Missing) return true;
  }
  return FailWith(ERROR_FILE_EXISTS);
}

/// Removes `name` in `folder` only if it is the file `identity` under a
/// name of its own, through a handle on it, so that a file put at the name
/// meanwhile, or one that a link put there leads to, is left as it is.
/// True when it was that file and is gone.
bool RemoveIfItIs(const HeldFolder& folder, const std::string& name, const FileIdentity& identity) {
  std::wstring widePath;
  if (!ToWide(folder.PathOf(name), widePath)) return false;
  HANDLE handle = CreateFileW(widePath.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail();
  FileFacts facts;
  const bool removed = FactsOfNameIn(&folder, handle, widePath, facts) &&
                       facts.kind == FileKind::Regular && facts.identity == identity &&
                       (win32_api::DeleteOnClose(handle) || Fail());
  CloseHandle(handle);
  return removed;
}

/// Where the file open as `handle` is now, as a path to name in a message;
/// "" where the system cannot say.
std::string WhereItIsNow(HANDLE handle) {
  const auto finalPathOf = win32_api::GetFinalPathNameByHandleW();
  std::wstring path;
  if (handle == INVALID_HANDLE_VALUE || finalPathOf == nullptr ||
      !FinalPathOf(finalPathOf, handle, path)) {
    return {};
  }
  // "\\?\C:\x" is "C:\x", and "\\?\UNC\server\share" is "\\server\share".
  if (path.rfind(LR"(\\?\UNC\)", 0) == 0) {
    path.erase(0, 6);
    path[0] = L'\\';
  } else if (path.rfind(LR"(\\?\)", 0) == 0) {
    path.erase(0, 4);
  }
  return wide_text::ToUtf8(path);
}

}  // namespace

HeldFolder::HeldFolder(std::string path) : path_(std::move(path)) {
  HANDLE handle = OpenToIdentify(path_, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    // The folder is a part of the path on the way to a file.
    if (gLastError == ERROR_FILE_NOT_FOUND) FailWith(ERROR_PATH_NOT_FOUND);
    return;
  }
  FileFacts facts;
  if (!FactsOfHandle(handle, facts) || facts.kind != FileKind::Folder) {
    if (facts.kind != FileKind::Folder) FailWith(ERROR_DIRECTORY);
    CloseHandle(handle);
    return;
  }
  identity_ = facts.identity;
  const auto finalPathOf = win32_api::GetFinalPathNameByHandleW();
  if (finalPathOf != nullptr && !FinalPathOf(finalPathOf, handle, finalPath_)) {
    CloseHandle(handle);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

HeldFolder::~HeldFolder() {
  if (opened()) CloseHandle(AsHandle(handle_));
}

std::string HeldFolder::PathOf(const std::string& name) const {
  const bool separated = !path_.empty() && (path_.back() == '\\' || path_.back() == '/');
  return separated ? path_ + name : path_ + "\\" + name;
}

bool HeldFolder::StillAtItsPath() const {
  if (!opened()) return false;
  HANDLE handle = OpenToIdentify(path_, 0);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileFacts facts;
  bool same = false;
  const auto finalPathOf = win32_api::GetFinalPathNameByHandleW();
  if (finalPathOf == nullptr || finalPath_.empty()) {
    same = FactsOfHandle(handle, facts) && facts.kind == FileKind::Folder &&
           facts.identity == identity_;
  } else {
    // Its number on its volume, and its volume without asking for its
    // serial number: the system gives the folder found at the path and the
    // one held the same final path now, and one path leads to one volume
    // at a time.
    std::wstring found;
    std::wstring held;
    same = FactsOnVolume(handle, volume(), facts) && facts.kind == FileKind::Folder &&
           facts.identity == identity_ && FinalPathOf(finalPathOf, handle, found) &&
           FinalPathOf(finalPathOf, AsHandle(handle_), held) && found == held;
  }
  CloseHandle(handle);
  return same;
}

bool HeldFolder::FactsAt(const std::string& name, FileFacts& facts) const {
  return FactsAtIn(PathOf(name), this, facts);
}

bool HeldFolder::Facts(FileFacts& facts) const {
  // An open folder stays on its volume.
  return FactsOnVolume(AsHandle(handle_), volume(), facts);
}

bool HeldFolder::MayMakeFiles() const {
  // The owner of a file tells nothing here: making one is the only answer.
  std::string name;
  if (!FreeName(*this, name)) return false;
  std::wstring widePath;
  if (!ToWide(PathOf(name), widePath)) return false;
  HANDLE probe = CreateFileW(widePath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return Fail();
  CloseHandle(probe);
  return true;
}

WalkResult OpenFolderUnderLinkRule(const std::string& path,
                                   std::shared_ptr<const HeldFolder>& folder) {
  // Who made a link is not asked here: the system follows it.
  auto held = std::make_shared<const HeldFolder>(Absolute(path));
  folder = nullptr;
  if (!held->opened()) return WalkResult::NoFolder;
  folder = std::move(held);
  return WalkResult::Reached;
}

WalkResult WalkToName(const std::string& path, WalkedName& end) {
  end = WalkedName{};
  // Who made a link cannot be known here: a link at the name is never
  // followed (its facts say it is a link), and links on the way to its
  // folder are the system's to follow. So the walk ends in the folder of
  // the name itself, taken first, and the name is looked at against the
  // final path the folder was taken with rather than one asked again.
  std::string folderPath;
  SplitPath(path, folderPath, end.name);
  const WalkResult reached = OpenFolderUnderLinkRule(folderPath, end.folder);
  if (reached != WalkResult::Reached) {
    // A look at the name that fails says more than the folder's failure.
    FileFacts facts;
    return FactsAt(path, facts) ? reached : WalkResult::Failed;
  }
  if (!end.folder->FactsAt(end.name, end.facts)) {
    end.folder = nullptr;
    return WalkResult::Failed;
  }
  end.throughLink = end.facts.kind == FileKind::Link;
  return WalkResult::Reached;
}

HeldFile::HeldFile(const HeldFolder& folder, const std::string& name) {
  const std::string path = folder.PathOf(name);
  std::wstring widePath;
  if (!ToWide(path, widePath)) return;
  HANDLE handle = OpenToIdentify(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (!FactsOfNameIn(&folder, handle, widePath, facts_)) {
    CloseHandle(handle);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

HeldFile::~HeldFile() {
  if (opened()) CloseHandle(AsHandle(handle_));
}

NewFile::NewFile(const HeldFolder& folder) : folder_(folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name;
    if (!RandomName(name)) return;
    std::wstring wideCandidate;
    if (!ToWide(folder_.PathOf(name), wideCandidate)) return;
    // Shared with nobody while it is written; its access rules are those
    // the folder gives a new file.
    HANDLE handle = CreateFileW(wideCandidate.c_str(), GENERIC_WRITE | GENERIC_READ, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      FailWith(error);
      return;
    }
    tempName_ = name;
    FileFacts facts;
    if (FactsOfNameIn(&folder_, handle, wideCandidate, facts)) identity_ = facts.identity;
    ClearCrtErrors();
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
      FailCrt();
      CloseHandle(handle);
      Forget();
      return;
    }
    stream_ = _fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
      FailCrt();
      _close(descriptor);
      Forget();
    }
    return;
  }
  FailWith(ERROR_FILE_EXISTS);
}

NewFile::~NewFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  Forget();
}

void NewFile::Forget() {
  if (tempName_.empty()) return;
  std::wstring wide;
  if (IsAt(tempName_) && ToWide(folder_.PathOf(tempName_), wide)) DeleteFileW(wide.c_str());
  tempName_.clear();
}

bool NewFile::Sync() {
  ClearCrtErrors();
  if (std::fflush(stream_) != 0) return FailCrt();
  return FlushFileBuffers(HandleOf(stream_)) || Fail();
}

void NewFile::TakePermissionsOf(const HeldFile& model) {
  // The file it is to replace: the only one that Replace may take out.
  replacedIdentity_ = model.facts().identity;
  // The system's replace call keeps the replaced file's security (see
  // Replace); the attributes a user sets on a file are given here. The
  // read-only attribute cannot be there, for a read-only destination is
  // refused before.
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  win32_api::FileFactsWithoutVolume modelFacts;
  if (!win32_api::QueryFileFactsWithoutVolume(AsHandle(model.handle()), modelFacts) ||
      (modelFacts.attributes & kKept) == 0) {
    return;
  }
  const DWORD attributes = modelFacts.attributes;
  HANDLE handle = HandleOf(stream_);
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

void NewFile::TakeNewFilePermissions() {
  // A new file has the access rules the folder gives it from the start.
}

PlaceResult NewFile::PlaceNew(const std::string& name) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!ToWide(folder_.PathOf(tempName_), wideFrom) || !ToWide(folder_.PathOf(name), wideTo)) {
    return PlaceResult::Failed;
  }
  // A file is moved by name: its handle goes first, the file keeps its bytes.
  ClearCrtErrors();
  if (std::fclose(stream_) != 0) {
    stream_ = nullptr;
    FailCrt();
    return PlaceResult::Failed;
  }
  stream_ = nullptr;
  // Without MOVEFILE_REPLACE_EXISTING a move never takes a name in use.
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) {
    tempName_.clear();
    return PlaceResult::Placed;
  }
  const DWORD error = GetLastError();
  FailWith(error);
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? PlaceResult::NameTaken
                                                                     : PlaceResult::Failed;
}

ReplaceResult NewFile::Replace(const std::string& name, const FileIdentity& expected) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!ToWide(folder_.PathOf(tempName_), wideFrom) || !ToWide(folder_.PathOf(name), wideTo)) {
    return ReplaceResult::Failed;
  }
  ClearCrtErrors();
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!closed) {
    FailCrt();
    return ReplaceResult::Failed;
  }
  FileFacts facts;
  if (!folder_.FactsAt(name, facts)) return ReplaceResult::Failed;
  if (facts.kind != FileKind::Regular) {
    // A link is replaced itself, not what it leads to; nothing there is a
    // plain move.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (facts.kind == FileKind::Missing ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(), flags)) {
      Fail();
      return ReplaceResult::Failed;
    }
    tempName_.clear();
    return ReplaceResult::Replaced;
  }
  // The system's own replace keeps the old file's attributes and security
  // (its access list, owner and group), and the old file itself under a
  // name of the program's own, so that no file but the one meant loses its
  // bytes.
  std::string backup;
  std::wstring wideBackup;
  if (!FreeName(folder_, backup) || !ToWide(folder_.PathOf(backup), wideBackup)) {
    return ReplaceResult::Failed;
  }
  if (!Calls().replaceFile(wideTo.c_str(), wideFrom.c_str(), wideBackup.c_str())) {
    Fail();
    return ReplaceResult::Failed;
  }
  tempName_.clear();
  // What came out, held so that it is known wherever it is moved.
  HANDLE out = OpenToIdentify(folder_.PathOf(backup), FILE_FLAG_OPEN_REPARSE_POINT);
  FileFacts outFacts;
  const bool known =
      out != INVALID_HANDLE_VALUE && FactsOfNameIn(&folder_, out, wideBackup, outFacts);
  if (known && outFacts.kind == FileKind::Regular && outFacts.identity == expected &&
      (replacedIdentity_.file == 0 || outFacts.identity == replacedIdentity_)) {
    // The file meant: kept under its name of the program's own until this
    // file has been found at the name.
    CloseHandle(out);
    earlierName_ = backup;
    earlierIdentity_ = expected;
    earlierKeptAs_ = folder_.PathOf(backup);
    return ReplaceResult::Replaced;
  }
  // Another file came out: it goes back to its name, and the new file,
  // which the replace puts under a free name, is removed. What stands at
  // the name then must be the file that came out; where it is not, it is
  // named where it is.
  std::string aside;
  std::wstring wideAside;
  const bool putBack = FreeName(folder_, aside) && ToWide(folder_.PathOf(aside), wideAside) &&
                       Calls().replaceFile(wideTo.c_str(), wideBackup.c_str(), wideAside.c_str());
  if (putBack) {
    RemoveIfItIs(folder_, aside, identity_);
    FileFacts atName;
    if (!known || (folder_.FactsAt(name, atName) && atName.kind == FileKind::Regular &&
                   atName.identity == outFacts.identity)) {
      if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
      return ReplaceResult::NotTheFileMeant;
    }
    // Named only where the system says where it is for sure (Wine gives
    // the name the handle was opened by).
    const std::string where = WhereItIsNow(out);
    FileFacts whereFacts;
    if (!where.empty() && FactsAt(where, whereFacts) && whereFacts.identity == outFacts.identity) {
      keptAs_ = where;
    }
    CloseHandle(out);
    return ReplaceResult::EarlierNotPutBack;
  }
  keptAs_ = folder_.PathOf(backup);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return ReplaceResult::NotTheFileMeant;
}

void NewFile::RemoveEarlier() {
  if (earlierName_.empty()) return;
  RemoveIfItIs(folder_, earlierName_, earlierIdentity_);
  earlierName_.clear();
  earlierKeptAs_.clear();
}

bool NewFile::IsAt(const std::string& name) const {
  FileFacts facts;
  return folder_.FactsAt(name, facts) && facts.kind == FileKind::Regular &&
         facts.identity == identity_;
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
    const DWORD error = GetLastError();
    // A console or a busy pipe that cannot be opened is no file either.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && NamesADevice(widePath)) {
      return SmallFileResult::NotRegular;
    }
    FailWith(error);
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
    result = ReadUpToOneBytePastTheLimit(limit, bytes, [handle](char* into, std::size_t room) {
      DWORD got = 0;
      if (!ReadFile(handle, into, static_cast<DWORD>(room), &got, nullptr)) {
        Fail();
        return -1LL;
      }
      return static_cast<long long>(got);
    });
  }
  CloseHandle(handle);
  if (result != SmallFileResult::Read) bytes.clear();
  return result;
}

std::vector<std::string> ProgramArguments(int argc, char* const argv[]) {
  int count = 0;
  const auto split = win32_api::CommandLineToArgvW();
  wchar_t** wide = split == nullptr ? nullptr : split(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(wide_text::ToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool KeepToOwner(std::FILE* /*file*/) {
  return true;
}

bool MakeOwnFolder(const HeldFolder& folder, const std::string& name) {
  std::wstring widePath;
  if (!ToWide(folder.PathOf(name), widePath)) return false;
  // Its access rules are those its parent gives, as for every file of the user's there.
  return CreateDirectoryW(widePath.c_str(), nullptr) != 0 || Fail();
}

std::string UserDataFolder() {
  // Loaded by its full path only now, after the DLL search was narrowed:
  // never imported, so that no DLL beside the program is taken for it.
  using GetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  constexpr int kLocalAppData = 0x001c;  // CSIDL_LOCAL_APPDATA
  const auto getFolderPath = win32_api::FindInShell32<GetFolderPathFunction>("SHGetFolderPathW");
  if (getFolderPath == nullptr) {
    Fail();
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  const HRESULT result = getFolderPath(nullptr, kLocalAppData, nullptr, 0, path.data());
  if (result != S_OK) {
    FailWith(static_cast<DWORD>(result) & 0xFFFFu);
    return {};
  }
  path.resize(std::wcslen(path.c_str()));
  return wide_text::ToUtf8(path);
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

bool ExecutableIdentity(FileIdentity& identity) {
  FileFacts facts;
  const std::string path = ExecutablePath();
  if (path.empty() || !FactsAt(path, facts) || facts.kind != FileKind::Regular) return false;
  identity = facts.identity;
  return true;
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
