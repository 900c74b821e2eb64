// Where the program lives: its work file and default macro are kept there.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "output_files/native_file.h"
#include "output_files/services.h"

/// The folder that holds the running executable, in the platform's own
/// notation and UTF-8: "C:\Tools" on Windows, the folder of the file
/// /proc/self/exe leads to on Linux. It does not depend on the current
/// folder or on how the program was started. Throws FileError when the
/// system does not say.
std::string ExecutableFolderPath();

/// The folder of this user's own for the program's files, one for every
/// install she runs: "tarnwick" in her data folder on Linux, "Tarnwick" in
/// her local application data on Windows (see native_file::UserDataFolder);
/// empty when the system names no such folder.
std::string UserDataFolderPath();

/// Holds the data folder at `path`, making each missing folder on the way
/// hers alone. A way that follows a link another user made, or a folder
/// that is not hers, is refused: null, with the reason in `why`.
std::shared_ptr<const native_file::HeldFolder> HoldDataFolder(const std::string& path,
                                                              std::string& why);

/// The program folder of a real run: the executable's own, found once when
/// this is made (at start) and held from then on, so that moving the
/// program file later changes nothing about where its files go.
class ExecutableFolder : public ProgramFolder {
 public:
  ExecutableFolder();
  /// The path found at start; throws FileError when none was found.
  std::string Path() const override;
  std::shared_ptr<const native_file::HeldFolder> Held() const override { return held_; }
  /// UserDataFolderPath(), asked when first needed.
  std::string DataFolderPath() const override { return UserDataFolderPath(); }

 private:
  std::string path_;
  std::exception_ptr failure_;  // why no path was found
  std::shared_ptr<const native_file::HeldFolder> held_;
};

/// The folder part of an executable's full path: everything before the last
/// `separator`, except that a root keeps it, so that the folder of
/// "C:\tarnwick.exe" is "C:\" and of "/tarnwick" is "/".
std::string FolderOfExecutable(std::string_view executablePath, char separator);
