// What the Windows file layer makes of the system's answers about an open
// handle; apart so that its tests can give it answers that Wine cannot make
// real (a reparse point, a device).
#pragma once

#include <cstdint>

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

}  // namespace native_file
