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
  /// WorkFileRefusal), takes the lock, makes a file of this user's hers
  /// alone (mode 0600) and only then empties it. Anything else at the name,
  /// or a lock held by another program (a second running copy), fails here
  /// before a byte anywhere is changed.
  /// A folder already held is given as `folder`, which must be the folder of
  /// `path`; it fails with "its folder was moved or removed" when its path
  /// no longer leads to it.
  explicit WorkFile(std::string path,
                    std::shared_ptr<const native_file::HeldFolder> folder = nullptr);

  /// The work file at `path` in the program's folder, opened as above when
  /// this user's files may stay there: she may make files in the folder,
  /// the file is her own plain one (for root: any plain one), nobody else
  /// may be holding it, and MySettings.bas there is missing, hers, or in a
  /// folder that only she and root may write. Otherwise null, with the
  /// reason in `why`, and nothing there is emptied or changed: her files go
  /// to her own data folder. What only a hostile file makes (a link, a
  /// FIFO, a device or a second name at the work file's name) is refused
  /// as above where only she and root may write the folder; where others
  /// may, it sends her files elsewhere, so that nobody can stop her start.
  static std::unique_ptr<WorkFile> InProgramFolder(
      std::string path, std::shared_ptr<const native_file::HeldFolder> folder, std::string& why);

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
  /// Opens as the constructor above; with `why`, as InProgramFolder, and a
  /// file left closed when it is not to be used.
  WorkFile(std::string path, std::shared_ptr<const native_file::HeldFolder> folder,
           std::string* why);
  void Open(std::shared_ptr<const native_file::HeldFolder> folder, std::string* why);
  /// Refuses with `reason`, or with `why` set leaves the work file closed
  /// and untouched.
  void Refuse(std::string_view reason, std::string* why);

  [[noreturn]] void FailWrite();
  [[noreturn]] void FailChanged();
  /// The name still leads to the open file, in the folder at its path.
  void CheckUnchanged();

  std::string path_;
  std::shared_ptr<const native_file::HeldFolder> folder_;
  std::string name_;  // in the folder
  std::FILE* file_ = nullptr;
  native_file::FileIdentity identity_;
  std::string written_;
};
