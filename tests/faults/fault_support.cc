/*
 * Drives the scripted copy through its output lines and lists folders so that they can be
 * compared. StopsAt and Finish both pass what they read to Take, which adds to the one outcome_,
 * so Finish also reports lines read before a stop. Finish waits only after reading the output to
 * its end, because a child blocked on a full pipe would not exit.
 */
#include "tests/faults/fault_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/golden.h"

namespace fs = std::filesystem;

ScriptedCopy::ScriptedCopy(const std::string& folder, const std::string& stop,
                           const std::string& destination, std::optional<Account> account,
                           const std::string& program, std::optional<rlim_t> fileSizeLimit)
    : process_(program,
               destination.empty() ? std::vector<std::string>{folder, stop}
                                   : std::vector<std::string>{folder, stop, destination},
               account, fileSizeLimit) {}

std::string ScriptedCopy::Program() {
  return TARNWICK_SCRIPTED_COPY;
}

void ScriptedCopy::Take(const std::string& line) {
  // Searching back from position 0 matches a prefix only. "at writing" is kept as the stop
  // "writing"; a line with neither prefix is dropped.
  if (line.rfind("message ", 0) == 0) {
    outcome_.messages.push_back(line.substr(8));
  } else if (line.rfind("at ", 0) == 0) {
    outcome_.stops.push_back(line.substr(3));
  }
}

bool ScriptedCopy::StopsAt(const std::string& point) {
  while (std::optional<std::string> line = process_.ReadLine()) {
    Take(*line);
    if (*line == "at " + point) return true;
  }
  return false;
}

ScriptedCopy::Outcome ScriptedCopy::Finish() {
  process_.CloseInput();  // a stop it was not expected to make goes by
  for (const std::string& line : process_.ReadRest()) Take(line);
  outcome_.status = process_.Wait();
  return outcome_;
}

std::map<std::string, std::string> FilesUnder(const std::string& folder,
                                              const std::set<std::string>& skip) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).string();
    // Skips this one entry only: the contents of a skipped folder are still listed.
    if (skip.count(relative) != 0) continue;
    // Asked before is_directory, which follows links and would list a link to a folder as a
    // folder.
    if (it->is_symlink(error)) {
      files[relative] = "<link to " + fs::read_symlink(it->path(), error).string() + ">";
    } else if (it->is_directory(error)) {
      files[relative] = "<folder>";
    } else {
      files[relative] = ReadFileBytes(it->path().string());
    }
  }
  return files;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool NamelessFilesIn(const std::string& folder) {
  // The unnamed file vanishes on close, so the probe leaves nothing in the folder.
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}
