// Where the program lives: its work file and default macro are kept there.
#pragma once

#include <string>
#include <string_view>

#include "output_files/services.h"

/// The folder that holds the running executable, in the platform's own
/// notation and UTF-8: "C:\Tools" on Windows, the folder of the file
/// /proc/self/exe leads to on Linux. It does not depend on the current
/// folder or on how the program was started. Throws FileError when the
/// system does not say.
std::string ExecutableFolderPath();

/// The program folder of a real run: the executable's own.
class ExecutableFolder : public ProgramFolder {
 public:
  std::string Path() const override;
};

/// The folder part of an executable's full path: everything before the last
/// `separator`, except that a root keeps it, so that the folder of
/// "C:\tarnwick.exe" is "C:\" and of "/tarnwick" is "/".
std::string FolderOfExecutable(std::string_view executablePath, char separator);
