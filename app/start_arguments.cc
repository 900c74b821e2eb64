/*
 * Turns the command line into a StartRequest that tells the caller to open the window, with or
 * without earlier choices, or to end with a status. InformationAsked is tried first, so a plain
 * request for help or version touches no file. Otherwise the arguments are sorted into options and
 * paths, and a single path goes through ReadEarlierMacro. Each refusal is shown to the user before
 * its StartRequest is returned, so the caller has only to pass the status on.
 */
#include "app/start_arguments.h"

#include <cstdio>

#include "app/start_texts.h"
#include "macro_writer/read_macro.h"
#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "settings_window/window_can_hold.h"

namespace {

/// Says an answer to --help or --version where the platform's programs do.
void Say(const std::string& text, const StartServices& services) {
#ifdef _WIN32
  services.messages.Show(text, MessageIcon::Information, MessageButtons::Ok);
#else
  services.standardOutput.Write(text);
#endif
}

StartRequest Refuse(const std::string& text, int status, const StartServices& services) {
  services.messages.Show(text, MessageIcon::Critical, MessageButtons::Ok);
  return StartRequest{false, status, std::nullopt, {}};
}

}  // namespace

// Adds no newline: the text must bring its own. The flush hands it over at once instead of leaving
// it buffered until exit.
void StandardOutput::Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Fills either `choices` or `failure`, so callers need only test `choices`.
EarlierMacro ReadEarlierMacro(const std::string& path) {
  const auto cannotRead = [&path](std::string_view reason) {
    return EarlierMacro{std::nullopt, FailureText(texts::kCannotReadMacro, path, reason)};
  };
  std::string bytes;
  switch (native_file::ReadSmallRegularFile(path, texts::kLargestMacroBytes, bytes)) {
    case native_file::SmallFileResult::Read:
      break;
    case native_file::SmallFileResult::NotRegular:
      return cannotRead(texts::kNotRegularFile);
    case native_file::SmallFileResult::TooLarge:
      return cannotRead(texts::kTooLarge);
    case native_file::SmallFileResult::Failed:
      return cannotRead(native_file::LastErrorText());
  }
  const MacroReading reading = ReadMacro(bytes);
  const auto cannotStart = [&path](std::string_view why, const MacroReadFailure& failure) {
    return EarlierMacro{std::nullopt, std::string(texts::kCannotStartFrom) + " " + Quoted(path) +
                                          ", " + std::string(why) + ": " + failure.Text()};
  };
  if (reading.failure) return cannotStart(texts::kNotAMacro, *reading.failure);
  // Comes after the failure test because the settings count only once the whole text was read as a
  // macro.
  if (std::optional<MacroReadFailure> refusal = CheckWindowCanHold(reading)) {
    return cannotStart(texts::kWindowCannotHold, *refusal);
  }
  return EarlierMacro{reading.settings, {}};
}

std::optional<std::string> InformationAsked(const std::vector<std::string>& arguments) {
  // "--" only ends the options: "--help --" asks for the help as "--help" does.
  const bool alone = arguments.size() == 1 || (arguments.size() == 2 && arguments[1] == "--");
  // The order matters: "-- --help" is not answered here, and HandleStartArguments then takes
  // "--help" as a macro's path.
  if (!alone) return std::nullopt;
  if (arguments[0] == "--help")
    return std::string(texts::kUsage) + "\n" + std::string(texts::kHelp);
  if (arguments[0] == "--version")
    return std::string(texts::kVersionName) + TARNWICK_VERSION + "\n";
  return std::nullopt;
}

StartRequest HandleStartArguments(const std::vector<std::string>& arguments,
                                  const StartServices& services) {
  if (const std::optional<std::string> answer = InformationAsked(arguments)) {
    Say(*answer, services);
    return StartRequest{false, 0, std::nullopt, {}};
  }
  const std::string usage = "\n\n" + std::string(texts::kUsage);
  std::vector<std::string> paths;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "--version")) {
      continue;  // with more arguments: refused below as one too many
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      return Refuse(std::string(texts::kUnknownOption) + " " + Quoted(argument) + "." + usage, 2,
                    services);
    } else {
      paths.push_back(argument);
    }
  }
  // Counts arguments, not paths, leaving out only the "--" that ended the options. "-- -a.bas"
  // gives 2 - 1 = 1 and goes on; "--help x.bas" gives 2 and is refused, though `paths` holds one
  // entry.
  const std::size_t given = arguments.size() - (options ? 0 : 1);
  if (given > 1) {
    return Refuse(
        std::string(texts::kOneMacroOnly) + " " + std::to_string(given) + " arguments." + usage, 2,
        services);
  }
  // Reached with no arguments or "--" alone; the defaults open the window without choices.
  if (paths.empty()) return StartRequest{};

  EarlierMacro earlier = ReadEarlierMacro(paths.front());
  if (!earlier.choices) return Refuse(earlier.failure, 1, services);
  return StartRequest{true, 0, earlier.choices, paths.front()};
}
