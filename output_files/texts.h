// The texts of the work file, the delivery and the commands: the messages,
// the file names, the Save dialog's types and the descriptions of failures.
// The window's own texts are in settings_window/window_texts.h, those of the
// program's start in app/start_texts.h.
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
inline constexpr std::string_view kCannotCopyWorkFile = "Cannot copy the work file";
// A lock says only that some program holds the file, not which.
inline constexpr std::string_view kLockedByAnother = "another program is using it";
inline constexpr std::string_view kReadOnly = "the file is read-only";
inline constexpr std::string_view kChangedByAnother = "it was changed by another program";
inline constexpr std::string_view kFolderMoved = "its folder was moved or removed";
// Why the program's folder cannot hold this user's files, so that they go
// to her own data folder; said only when that cannot hold them either.
inline constexpr std::string_view kAnotherUsersFile = "it is another user's file";
inline constexpr std::string_view kAnotherUsersMacro = "the MySettings.bas there is another user's";
inline constexpr std::string_view kOpenToOthers =
    "others could open it, and one of them is using it";
// Joins the second folder's failure to the first's.
inline constexpr std::string_view kNorIn = "; nor";
inline constexpr std::string_view kAnotherUsersFolder = "it is another user's folder";

// Why a name is not a file the program may use: what is there instead.
inline constexpr std::string_view kIsALink = "it is a link, not a file of its own";
inline constexpr std::string_view kHasOtherNames = "it has another name (a hard link)";
inline constexpr std::string_view kIsAFolder = "it is a folder";
inline constexpr std::string_view kIsADevice = "it is a device, not a file";
inline constexpr std::string_view kIsAFifo = "it is a FIFO (a named pipe), not a file";
inline constexpr std::string_view kIsASocket = "it is a socket, not a file";
inline constexpr std::string_view kIsNoFile = "it is not a file";
inline constexpr std::string_view kLeadsNowhere = "it is a link that leads to no file";
// A link made by neither this user nor root, to what its maker does not own.
inline constexpr std::string_view kLinkByAnother = "it is a link made by another user";
inline constexpr std::string_view kIsTheProgram = "it is the program itself";
inline constexpr std::string_view kIsTheWorkFile = "it is the program's work file";
// The chosen name no longer is what the user was asked about.
inline constexpr std::string_view kNotTheChosenFile = "it was replaced after it was chosen";
// Another's file that the replace took out and could not put back.
inline constexpr std::string_view kKeptAs = "the file found there is kept as";
// The earlier file at the name, taken out by the replace and not put back.
inline constexpr std::string_view kEarlierKeptAs = "the earlier file is kept as";
// After the replace was undone, another file stands at the name.
inline constexpr std::string_view kEarlierNotPutBack =
    "the file at its name now is not the earlier one";
inline constexpr std::string_view kTakenSinceChosen = "a file was put there after it was chosen";
// The name no longer leads to the file just put there.
inline constexpr std::string_view kReplacedAfterWritten = "it was replaced after it was written";

}  // namespace texts
