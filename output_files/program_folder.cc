#include "output_files/program_folder.h"

#include <vector>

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

namespace {

#ifdef _WIN32
constexpr std::string_view kDataFolderName = "Tarnwick";
#else
constexpr std::string_view kDataFolderName = "tarnwick";
#endif

}  // namespace

std::string UserDataFolderPath() {
  const std::string data = native_file::UserDataFolder();
  return data.empty() ? data : JoinFolderPath(data, kDataFolderName, kPathSeparator);
}

namespace {

/// The folder at `path` reached under the link rule, or null with `why`;
/// `missing` tells a folder that is not there (or a part on the way).
std::shared_ptr<const native_file::HeldFolder> Walk(const std::string& path, std::string& why,
                                                    bool& missing) {
  std::shared_ptr<const native_file::HeldFolder> folder;
  const native_file::WalkResult result = native_file::OpenFolderUnderLinkRule(path, folder);
  missing = result == native_file::WalkResult::NoFolder;
  if (result == native_file::WalkResult::Reached) return folder;
  why = result == native_file::WalkResult::LinkByAnother ? std::string(texts::kLinkByAnother)
                                                         : native_file::LastErrorText();
  return nullptr;
}

}  // namespace

std::shared_ptr<const native_file::HeldFolder> HoldDataFolder(const std::string& path,
                                                              std::string& why) {
  bool missing = false;
  std::shared_ptr<const native_file::HeldFolder> folder = Walk(path, why, missing);
  if (folder == nullptr && missing) {
    // The nearest folder on the way that is there, then each one after it
    // made in the one before, every step under the link rule.
    std::vector<std::string> names;  // of the missing ones, the innermost first
    std::string existing = path;
    std::shared_ptr<const native_file::HeldFolder> parent;
    while (parent == nullptr && missing) {
      std::string up;
      std::string name;
      native_file::SplitPath(existing, up, name);
      if (name.empty() || up.size() >= existing.size()) return nullptr;
      names.push_back(name);
      existing = std::move(up);
      parent = Walk(existing, why, missing);
    }
    if (parent == nullptr) return nullptr;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
      native_file::FileFacts facts;
      // A second copy of hers may have made it meanwhile.
      if (!native_file::MakeOwnFolder(*parent, *name) &&
          !(parent->FactsAt(*name, facts) && facts.kind == native_file::FileKind::Folder)) {
        why = native_file::LastErrorText();
        return nullptr;
      }
      parent = Walk(parent->PathOf(*name), why, missing);
      if (parent == nullptr) return nullptr;
    }
    folder = Walk(path, why, missing);
  }
  if (folder == nullptr) return nullptr;
  native_file::FileFacts facts;
  if (!folder->Facts(facts)) {
    why = native_file::LastErrorText();
    return nullptr;
  }
  if (facts.owner != native_file::Owner::ThisUser && facts.owner != native_file::Owner::Untold) {
    why = texts::kAnotherUsersFolder;
    return nullptr;
  }
  return folder;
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
