#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "output_files/native_file.h"
#include "output_files/texts.h"

/// A failure of a file step that nobody handles: the run reports it and ends.
/// Its description says what failed, on which path and why, e.g.
/// Cannot write the work file "/opt/tarnwick/MySettings.dat": No space left on device
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view what, std::string_view path, std::string_view reason)
      : std::runtime_error(std::string(what) + " \"" + std::string(path) +
                           "\": " + std::string(reason)) {}
};

/// Why something of `kind` is not a file to write: the words for a failure.
inline std::string_view NotAFileReason(native_file::FileKind kind) {
  switch (kind) {
    case native_file::FileKind::Link:
      return texts::kIsALink;
    case native_file::FileKind::Folder:
      return texts::kIsAFolder;
    case native_file::FileKind::Device:
      return texts::kIsADevice;
    case native_file::FileKind::Fifo:
      return texts::kIsAFifo;
    case native_file::FileKind::Socket:
      return texts::kIsASocket;
    case native_file::FileKind::Missing:
    case native_file::FileKind::Regular:
    case native_file::FileKind::Other:
      break;
  }
  return texts::kIsNoFile;
}
