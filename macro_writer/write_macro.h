// The macro writer: turns the user's choices into MicroStation BASIC source,
// one line at a time, in one fixed order.
#pragma once

#include <string_view>

#include "settings_window/macro_settings.h"

/// Where the macro's lines go. A line is one or two pieces joined with nothing
/// between them; the sink adds the line end (CR LF). A sink reports a failed
/// write by throwing, which stops the macro at that line.
class MacroLineSink {
 public:
  virtual ~MacroLineSink() = default;
  virtual void WriteLine(std::string_view first, std::string_view second = {}) = 0;
};

/// Writes the whole macro for `settings` into `out`: the header block and the
/// subroutine ViewAttribsOnOff (the same in every macro), then "Sub Main" in
/// two halves up to its closing "End Sub". Every line is built just before it
/// is written, from `settings`, the copy of the choices taken when the command
/// was given (so the lock boxes read first or read at their lines give the
/// same lock lines), and nothing of the macro is kept once its line is
/// written. The order of the lines is macro_lines::WalkMacro's.
void WriteMacro(const MacroSettings& settings, MacroLineSink& out);
