#pragma once

#include <filesystem>
#include <set>
#include <string>

/// A fresh folder under the system's temporary folder, removed with all it
/// holds when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// In the platform's own notation and UTF-8, as the program's paths are.
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const;

 private:
  std::string path_;
  std::filesystem::path native_;
};

/// A UTF-8 path as the file system library takes it; on Windows its wide
/// characters reach the system as they are, whatever the ANSI code page.
std::filesystem::path Utf8Path(const std::string& utf8);

/// The UTF-8 spelling of a path of the file system library.
std::string Utf8String(const std::filesystem::path& path);

void WriteFileBytes(const std::string& path, const std::string& bytes);

/// The names in `folder`, spelled in UTF-8.
std::set<std::string> NamesIn(const std::string& folder);
