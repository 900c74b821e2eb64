/*
 * Gives each test a private folder and converts between UTF-8 strings and file system paths. The
 * constructor claims a new randomly named folder and stores it both as a native path, used for
 * cleanup, and as UTF-8, used to build file names. The destructor restores permissions before it
 * removes the tree.
 */
#include "tests/support/temp_folder.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "output_files/paths.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // Static, so folders made one after another in a process draw successive numbers from one seed.
  static std::mt19937 random{std::random_device{}()};
  const fs::path parent = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = parent / ("tarnwick-test-" + std::to_string(random()));
    // False means the name already exists, so another is tried; an existing folder is never
    // adopted.
    if (fs::create_directory(candidate)) {
      native_ = candidate;
      path_ = Utf8String(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + Utf8String(parent));
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Give back write permission to anything a test made read-only.
  for (const auto& entry : fs::recursive_directory_iterator(native_, ignored)) {
    // Windows refuses to delete read-only files, and POSIX needs write permission on a folder to
    // empty it.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(native_, ignored);
}

std::string TempFolder::File(const std::string& name) const {
  return JoinFolderPath(path_, name, kPathSeparator);
}

fs::path Utf8Path(const std::string& utf8) {
  // The char8_t string tells the path constructor that the bytes are UTF-8; a plain char string
  // would be read in the ANSI code page on Windows.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8String(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  // Lists direct entries only, subfolders included by name; the set sorts them, so the directory's
  // own order does not matter.
  for (const auto& entry : fs::directory_iterator(Utf8Path(folder))) {
    names.insert(Utf8String(entry.path().filename()));
  }
  return names;
}
