#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "macro_writer/write_macro.h"

/// The work file MySettings.dat: emptied and opened at start, it receives the
/// macro line by line and stays open, under an exclusive lock, until the
/// delivery has copied it. Every failure throws FileError.
class WorkFile : public MacroLineSink {
 public:
  /// Opens `path` for appending (which creates it and keeps what it holds),
  /// closes it, then opens it again for output, which empties it. A second
  /// running copy finds the file locked and fails here, before it empties
  /// the first copy's macro.
  explicit WorkFile(std::string path);
  ~WorkFile() override;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  /// Appends the two pieces and CR LF in one write.
  void WriteLine(std::string_view first, std::string_view second = {}) override;

  /// Pushes everything written to the file; a full disk shows here at the latest.
  void Flush();

  /// Copies the whole content to `out`, written as `outPath` in failures.
  void CopyTo(std::FILE* out, const std::string& outPath);

  /// Closes the file and releases the lock; a failed close throws.
  void Close();

  const std::string& path() const { return path_; }
  std::FILE* handle() const { return file_; }

 private:
  [[noreturn]] void FailWrite();

  std::string path_;
  std::FILE* file_ = nullptr;
};
