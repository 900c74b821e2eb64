// The texts of the program's start: the help, the version and the messages
// that refuse the arguments or the earlier macro. The delivery's messages
// and the message boxes' caption are in output_files/texts.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace texts {

// The program's arguments: `tarnwick [MACRO]`, --help and --version.
/// The first line of --help, and the last of every refusal of the arguments.
inline constexpr std::string_view kUsage = "Usage: tarnwick [--help | --version | MACRO]";
/// What --help says after kUsage.
#ifdef _WIN32
// In a message box, whose font is proportional: no columns of spaces, and
// the box wraps the lines itself.
inline constexpr std::string_view kHelp =
    "Sets the start-up choices of MicroStation J 7.01 on one window and writes the macro "
    "that applies them (File, Write Macro: MySettings.bas beside the program, or in your own "
    "data folder where the program's folder cannot hold your files).\n"
    "\n"
    "MACRO: a macro Tarnwick wrote earlier. The window opens with its choices, and Save As "
    "opens on that file, to write the edited macro back.\n"
    "--help: show this text and end.\n"
    "--version: show the version and end.\n";
#else
inline constexpr std::string_view kHelp =
    "Sets the start-up choices of MicroStation J 7.01 on one window and writes the\n"
    "macro that applies them (File, Write Macro: MySettings.bas beside the program,\n"
    "or in your own data folder where the program's folder cannot hold your files).\n"
    "\n"
    "  MACRO      a macro Tarnwick wrote earlier: the window opens with its choices,\n"
    "             and Save As opens on that file, to write the edited macro back\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";
#endif
inline constexpr std::string_view kVersionName = "Tarnwick ";
inline constexpr std::string_view kUnknownOption = "Unknown option";
inline constexpr std::string_view kOneMacroOnly =
    "Tarnwick starts from one macro at most, but was given";

/// The largest file taken as an earlier macro: many times any macro written.
inline constexpr std::size_t kLargestMacroBytes = std::size_t{64} * 1024;
inline constexpr std::string_view kCannotReadMacro = "Cannot read the macro";
inline constexpr std::string_view kNotRegularFile = "it is not a regular file";
inline constexpr std::string_view kTooLarge =
    "it is larger than 64 KiB, which no macro of Tarnwick is";
inline constexpr std::string_view kCannotStartFrom = "Cannot start from";
inline constexpr std::string_view kNotAMacro = "which is not a macro that Tarnwick writes";
inline constexpr std::string_view kWindowCannotHold = "whose choices the window cannot show";

// Why the window cannot open on Linux, said on standard error before the
// program ends with status 1, each followed by kGiveADisplay.
inline constexpr std::string_view kNoDisplay =
    "Tarnwick cannot open its window: no display is given (DISPLAY, WAYLAND_DISPLAY and "
    "QT_QPA_PLATFORM are all unset or empty).";
inline constexpr std::string_view kDisplayNotReached =
    "Tarnwick cannot open its window on the display given (see the lines above).";
inline constexpr std::string_view kGiveADisplay =
    "Start it on a desktop, or give it a display: DISPLAY=:0 for the screen of this machine, "
    "or ssh -X to show it on the screen you work at.";

}  // namespace texts
