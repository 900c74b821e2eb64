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

/// Whether `name` can be shown as it is: valid UTF-8 holding no U+FFFD, the
/// character that stands where a name could not be decoded. A name that
/// cannot may be another file's than the one the user saw.
bool IsShowableName(std::string_view name);

/// What the Save dialog first opens on for a macro started from: its path,
/// or, when its name cannot be shown as it is, its folder alone with the
/// separator after it (no name filled in); "" when the folder cannot be
/// shown either.
std::string SaveDialogStart(std::string_view macroPath, char separator);
