#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

/// The path of `name` in `folder`, joined by exactly one `separator`: a folder
/// that already ends in it (a root such as "C:\" or "/") gets none added.
/// Neither part is otherwise changed.
std::string JoinFolderPath(std::string_view folder, std::string_view name, char separator);
