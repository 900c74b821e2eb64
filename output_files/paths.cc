#include "output_files/paths.h"

std::string JoinFolderPath(std::string_view folder, std::string_view name, char separator) {
  std::string path(folder);
  if (path.empty() || path.back() != separator) path.push_back(separator);
  path.append(name);
  return path;
}
