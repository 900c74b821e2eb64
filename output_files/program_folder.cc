#include "output_files/program_folder.h"

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/paths.h"
#include "output_files/texts.h"

std::string FolderOfExecutable(std::string_view executablePath, char separator) {
  const std::size_t last = executablePath.rfind(separator);
  if (last == std::string_view::npos) return {};
  const std::size_t first = executablePath.find(separator);
  // "/x" and "C:\x" name a file in a root; "\\server\share\x" does not.
  const bool inRoot = last == first && (last == 0 || (last == 2 && executablePath[1] == ':'));
  return std::string(executablePath.substr(0, inRoot ? last + 1 : last));
}

std::string ExecutableFolderPath() {
  const std::string executable = native_file::ExecutablePath();
  if (executable.empty()) {
    throw FileError(texts::kCannotFindProgramFolder, native_file::kExecutablePathSource,
                    native_file::LastErrorText());
  }
  return FolderOfExecutable(executable, kPathSeparator);
}

ExecutableFolder::ExecutableFolder() {
  try {
    path_ = ExecutableFolderPath();
  } catch (const FileError&) {
    failure_ = std::current_exception();
    return;
  }
  // A folder that cannot be held fails where the work file is opened in it.
  held_ = std::make_shared<const native_file::HeldFolder>(path_);
  if (!held_->opened()) held_ = nullptr;
}

std::string ExecutableFolder::Path() const {
  if (failure_) std::rethrow_exception(failure_);
  return path_;
}
