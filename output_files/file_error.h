#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "output_files/native_file.h"
#include "output_files/texts.h"

/// `text` between double quotes, as every message shows a path.
inline std::string Quoted(std::string_view text) {
  // Made in one buffer of its final size: the same text put together by
  // operator+ makes g++ 12 warn of an overlap that cannot happen (-Wrestrict).
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

/// What failed, on which path and why, as every failure of a file says it, e.g.
/// Cannot write the work file "/opt/tarnwick/MySettings.dat": No space left on device
inline std::string FailureText(std::string_view what, std::string_view path,
                               std::string_view reason) {
  return std::string(what) + " " + Quoted(path) + ": " + std::string(reason);
}

/// A failure of a file step that nobody handles: the run reports it and ends.
/// Its description is the FailureText of what failed, on which path and why.
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view what, std::string_view path, std::string_view reason)
      : std::runtime_error(FailureText(what, path, reason)), reason_(reason) {}
  /// Why it failed, the last part of the description.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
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
