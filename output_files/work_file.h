#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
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
/// delivery is done. The lines are also kept in memory (a few kilobytes):
/// those are what the delivery writes, and the file must hold exactly them.
/// Its folder is held from the start. Every failure throws FileError.
class WorkFile : public MacroLineSink {
 public:
  /// Opens `path` without following a link and without waiting, creating it
  /// when it is missing, checks that it is the program's own file (see
  /// WorkFileRefusal), takes the lock and only then empties it. Anything
  /// else at the name, or a lock held by another program (a second running
  /// copy), fails here before a byte anywhere is changed.
  /// A program folder already held is given as `folder`, which must be the
  /// folder of `path`; it fails with "its folder was moved or removed" when
  /// its path no longer leads to it.
  explicit WorkFile(std::string path,
                    std::shared_ptr<const native_file::HeldFolder> folder = nullptr);
  ~WorkFile() override;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  /// Appends the two pieces and CR LF in one write.
  void WriteLine(std::string_view first, std::string_view second = {}) override;

  /// Pushes everything written to the file; a full disk shows here at the latest.
  void Flush();

  /// The bytes written, once the file has been read back through its own
  /// handle and compared with them byte for byte, and its name found still
  /// to lead to it: any difference fails with "it was changed by another
  /// program", a folder that is no longer at its path with "its folder was
  /// moved or removed".
  const std::string& CheckedBytes();

  /// Closes the file and releases the lock; a failed close throws.
  void Close();

  const std::string& path() const { return path_; }
  /// The program folder, held since the file was opened.
  const std::shared_ptr<const native_file::HeldFolder>& folder() const { return folder_; }
  /// Which file it is, as found when it was opened.
  const native_file::FileIdentity& identity() const { return identity_; }

 private:
  [[noreturn]] void FailWrite();
  [[noreturn]] void FailChanged();
  /// The name leads to the open file, which holds as many bytes as were written.
  void CheckUnchanged();

  std::string path_;
  std::shared_ptr<const native_file::HeldFolder> folder_;
  std::string name_;  // in the folder
  std::FILE* file_ = nullptr;
  native_file::FileIdentity identity_;
  std::string written_;
};
