// The program's arguments, handled before any window is shown and before the
// work file is touched: none (the window as always), --help, --version, or
// the path of an earlier macro to start from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output_files/services.h"
#include "settings_window/macro_settings.h"

/// The program's standard output.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual void Write(const std::string& text) = 0;
};

/// The real one: the process's stdout.
class StandardOutput : public TextOutput {
 public:
  void Write(const std::string& text) override;
};

struct StartServices {
  MessageBoxes& messages;
  TextOutput& standardOutput;  // --help and --version, except on Windows
};

/// How the run goes on.
struct StartRequest {
  bool openWindow = true;  // false: end at once with `status`
  int status = 0;
  /// The choices read from `macroPath`; none without an argument.
  std::optional<MacroSettings> choices;
  std::string macroPath;
};

/// The choices of the earlier macro at `path`, or why it cannot be started
/// from: the file is no regular file, cannot be read, holds more than 64 KiB,
/// is not a macro the writer writes, or holds choices the window cannot show.
/// The file is only read.
struct EarlierMacro {
  std::optional<MacroSettings> choices;
  std::string failure;  // e.g. Cannot read the macro "/x.bas": No such file or directory
};
EarlierMacro ReadEarlierMacro(const std::string& path);

/// The answer to `--help` or `--version` given alone (or followed by `--`),
/// which needs no window: on POSIX it is printed before the toolkit starts,
/// so that it works without a display. Nothing for any other arguments.
std::optional<std::string> InformationAsked(const std::vector<std::string>& arguments);

/// Decides the run from `arguments` (UTF-8, without the program's name).
/// --help and --version say what they say (in a message box on Windows,
/// where a program of the desktop has no standard output) and end with 0;
/// a second argument, an unknown option or a macro that cannot be started
/// from is shown in a message box and ends the run with 2 (the arguments) or
/// 1 (the macro). "--" ends the options, for a macro whose name starts with '-'.
StartRequest HandleStartArguments(const std::vector<std::string>& arguments,
                                  const StartServices& services);
