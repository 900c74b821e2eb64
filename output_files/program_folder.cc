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

std::shared_ptr<const native_file::HeldFolder> HoldDataFolder(const std::string& path,
                                                              std::string& why) {
  // Nothing is looked at, made or held at the far end of another user's link.
  if (native_file::LinkMadeByAnother(path)) {
    why = texts::kLinkByAnother;
    return nullptr;
  }
  // The folders missing at the end of the way, the innermost first.
  std::vector<std::string> missing;
  std::string existing = path;
  for (;;) {
    native_file::FileFacts facts;
    if (!native_file::FactsAt(existing, facts)) {
      why = native_file::LastErrorText();
      return nullptr;
    }
    if (facts.kind != native_file::FileKind::Missing) break;
    std::string parent;
    std::string name;
    native_file::SplitPath(existing, parent, name);
    if (name.empty() || parent.size() >= existing.size()) break;
    missing.push_back(existing);
    existing = std::move(parent);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    native_file::FileFacts facts;
    // A second copy of hers may have made it meanwhile.
    if (!native_file::MakeOwnFolder(*folder) &&
        !(native_file::FactsAt(*folder, facts) && facts.kind == native_file::FileKind::Folder)) {
      why = native_file::LastErrorText();
      return nullptr;
    }
  }
  // Looked at again once it is held: a link put on the way meanwhile.
  auto held = std::make_shared<const native_file::HeldFolder>(path);
  native_file::FileFacts facts;
  if (!held->opened() || !held->Facts(facts)) {
    why = native_file::LastErrorText();
    return nullptr;
  }
  if (native_file::LinkMadeByAnother(path)) {
    why = texts::kLinkByAnother;
    return nullptr;
  }
  if (facts.owner != native_file::Owner::ThisUser && facts.owner != native_file::Owner::Untold) {
    why = texts::kAnotherUsersFolder;
    return nullptr;
  }
  return held;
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
