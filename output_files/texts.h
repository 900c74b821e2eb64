// The texts of the work file, the delivery and the commands: the messages,
// the file names, the Save dialog's types and the descriptions of failures.
// The window's own texts are in settings_window/window_texts.h.
#pragma once

#include <string_view>

namespace texts {

/// Caption of every message box: the application title.
inline constexpr std::string_view kAppTitle = "Tarnwick";

inline constexpr std::string_view kWrittenTo = "Macro has been written to ";
inline constexpr std::string_view kNotWritten = "Macro has not been written!";
inline constexpr std::string_view kReplaceExisting = "Replace existing file?";

inline constexpr std::string_view kWorkFileName = "MySettings.dat";
inline constexpr std::string_view kDefaultMacroName = "MySettings.bas";

/// The Save dialog's file types, description and pattern separated by '|';
/// the second type, "Macro Files (*.bas)", is preselected.
inline constexpr std::string_view kSaveFilter =
    "All Files (*.*)|*.*|Macro Files (*.bas)|*.bas|Text Files (*.txt)|*.txt";
inline constexpr int kSaveFilterIndex = 2;

// Descriptions of failures: what failed, on which path, and why.
inline constexpr std::string_view kCannotOpenWorkFile = "Cannot open the work file";
inline constexpr std::string_view kCannotWriteWorkFile = "Cannot write the work file";
inline constexpr std::string_view kCannotReadWorkFile = "Cannot read the work file";
inline constexpr std::string_view kCannotWriteMacro = "Cannot write the macro to";
inline constexpr std::string_view kCannotFindProgramFolder =
    "Cannot find the program's folder through";
inline constexpr std::string_view kHeldByOtherCopy = "another running copy of Tarnwick is using it";
inline constexpr std::string_view kReadOnly = "the file is read-only";

}  // namespace texts
