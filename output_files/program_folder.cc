#include "output_files/program_folder.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <filesystem>
#include <system_error>
#endif

#include "output_files/file_error.h"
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

#ifdef _WIN32

std::string ExecutableFolderPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      throw FileError(texts::kCannotFindProgramFolder, "GetModuleFileNameW",
                      "Windows error " + std::to_string(GetLastError()));
    }
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
  const int size = static_cast<int>(path.size());
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, path.data(), size,
                                                                nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                      nullptr, nullptr);
  return FolderOfExecutable(utf8, kPathSeparator);
}

#else

std::string ExecutableFolderPath() {
  constexpr const char* kSelf = "/proc/self/exe";
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink(kSelf, error);
  if (error) throw FileError(texts::kCannotFindProgramFolder, kSelf, error.message());
  return FolderOfExecutable(executable.string(), kPathSeparator);
}

#endif
