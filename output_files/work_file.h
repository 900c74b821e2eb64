#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "macro_writer/write_macro.h"
#include "output_files/native_file.h"

/// Why the file found at the work file's name may not be the work file, or
/// empty when it may: only a regular file with no other name is the
/// program's own. A link, a second name of another file, a FIFO, a device,
/// a socket or a folder would make the program empty or fill something else.
std::string_view WorkFileRefusal(const native_file::FileFacts& facts);

/// The work file MySettings.dat: emptied and opened at start, it receives the
/// macro line by line and stays open, under an exclusive lock, until the
/// delivery has copied it. It keeps the count and a checksum of the bytes it
/// wrote, so that only exactly those are ever copied. Every failure throws
/// FileError.
class WorkFile : public MacroLineSink {
 public:
  /// Opens `path` without following a link and without waiting, creating it
  /// when it is missing, checks that it is the program's own file (see
  /// WorkFileRefusal), takes the lock and only then empties it. Anything
  /// else at the name, or a lock held by another program (a second running
  /// copy), fails here before a byte anywhere is changed.
  explicit WorkFile(std::string path);
  ~WorkFile() override;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  /// Appends the two pieces and CR LF in one write.
  void WriteLine(std::string_view first, std::string_view second = {}) override;

  /// Pushes everything written to the file; a full disk shows here at the latest.
  void Flush();

  /// Copies exactly the bytes written to `out`, written as `outPath` in
  /// failures. Before and after, the name must still lead to this very
  /// file, holding exactly those bytes; otherwise it fails with "it was
  /// changed by another program". With `out` null it only checks.
  void CopyTo(std::FILE* out, const std::string& outPath);

  /// Closes the file and releases the lock; a failed close throws.
  void Close();

  const std::string& path() const { return path_; }
  /// Which file it is, as found when it was opened.
  const native_file::FileIdentity& identity() const { return identity_; }

 private:
  [[noreturn]] void FailWrite();
  [[noreturn]] void FailChanged();
  /// The name leads to the open file, which holds as many bytes as were written.
  void CheckUnchanged();

  std::string path_;
  std::FILE* file_ = nullptr;
  native_file::FileIdentity identity_;
  std::uint64_t written_ = 0;
  std::uint64_t checksum_;
};
