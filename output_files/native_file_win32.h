// What the Windows file layer makes of the system's answers about an open
// handle; apart so that its tests can give it answers that Wine cannot make
// real (a reparse point, a device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output_files/native_file.h"

namespace native_file {

/// The parts of BY_HANDLE_FILE_INFORMATION and GetFileType() that count.
struct HandleInformation {
  std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_...
  std::uint32_t fileType = 0;    // FILE_TYPE_DISK, FILE_TYPE_CHAR, FILE_TYPE_PIPE, ...
  std::uint32_t links = 0;       // nNumberOfLinks
  std::uint32_t volume = 0;      // dwVolumeSerialNumber
  std::uint64_t fileIndex = 0;   // nFileIndexHigh and nFileIndexLow
  std::uint64_t size = 0;
};

FileFacts FactsFromInformation(const HandleInformation& information);

/// Whether `fileFinalPath`, the final path of a file opened as `name` in a
/// folder whose final path is `folderFinalPath` (both as
/// GetFinalPathNameByHandleW gives them: "\\?\C:\Tools\x.bas", links on
/// the way resolved), is that folder followed by that name, names compared
/// as the file system compares them. False when a link at the name led
/// elsewhere, also one the system does not report as a reparse point (a
/// Unix link under Wine).
bool IsTheNameItself(std::wstring_view fileFinalPath, std::wstring_view folderFinalPath,
                     std::wstring_view name);

/// The system's random sources, in the order that the names of the
/// program's own files are drawn from them: RtlGenRandom (SystemFunction036
/// of advapi32), else the default cryptographic provider's CryptGenRandom.
enum class RandomSource { RtlGenRandom, CryptGenRandom };

/// Fills `bytes` from `source`; false, with the reason for LastErrorText(),
/// when it gives none.
bool RandomBytes(RandomSource source, void* bytes, std::size_t size);

/// Test seam: the system calls of the layer that Wine cannot be made to
/// fail, reached through these; a test puts a stand-in in place for a
/// while, and SystemCalls{} back. Each answers as the call it stands for
/// (true for TRUE), with the reason left for GetLastError().
struct SystemCalls {
  /// ReplaceFileW(replaced, replacement, backup, REPLACEFILE_WRITE_THROUGH).
  bool (*replaceFile)(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup);
  /// RtlGenRandom (SystemFunction036 of advapi32).
  bool (*genRandom)(void* bytes, unsigned long size);
  /// CryptGenRandom with a provider of the default kind.
  bool (*cryptGenRandom)(std::uintptr_t provider, unsigned long size, unsigned char* bytes);
  SystemCalls();
};
SystemCalls& Calls();

}  // namespace native_file
