// The reader of earlier macros: the choices that write a given macro, found
// by walking the writer's own lines (macro_lines.h) over the macro's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings_window/macro_settings.h"

/// Why a macro was not read: the first line that is not one the writer
/// writes there, and what is wrong with it.
struct MacroReadFailure {
  std::size_t line = 0;  // counted from 1; 0 when the reason is the file as a whole
  std::string reason;    // e.g. found ' MbeSendCommand "LOKC "', expected ' MbeSendCommand "LOCK "'

  /// "line 121: <reason>", or the reason alone for the file as a whole.
  std::string Text() const;
};

/// The line of the macro that decided a member, or, for a line that is not
/// there (a mode line, the views, an add-in), the line at which it would stand.
struct MemberLine {
  std::int16_t MacroSettings::*member;
  std::size_t line;
};

struct MacroReading {
  /// The choices that write the macro, in their canonical form (ReadMacro).
  MacroSettings settings;
  /// Every member that a line decides, in the order of the lines.
  std::vector<MemberLine> lines;
  /// Set when the bytes are not a macro the writer writes; `settings` and
  /// `lines` then mean nothing.
  std::optional<MacroReadFailure> failure;

  bool ok() const { return !failure; }
  /// The line that decided `member`; 0 when no line decides it.
  std::size_t LineOf(std::int16_t MacroSettings::*member) const;
};

/// Reads `bytes` as a macro: it accepts exactly what WriteMacro writes (its
/// header and subroutine as written, the main procedure's lines in their
/// order, each optional line present or absent as the writer has it, every
/// line printable ASCII ended by CR LF) and gives the choices that write it,
/// so that WriteMacro(ReadMacro(m).settings) is m byte for byte. What the
/// macro does not say reads as the canonical form has it:
///   - a check box reads 1 or 0, never 2 (greyed writes as clear);
///   - no view lines: chkPViews 0 and the view buttons at their initial values;
///   - no divisor line: chkKeyptDiv 0 and cboKeyPt -1;
///   - a combo line reads as its item's index, also for the item the box
///     shows at start (never -1);
///   - a missing mode line reads as an index just past the list (its length);
///   - chkLvlSymb, which no line names, keeps its initial value.
/// Nothing of `bytes` is kept after it returns.
MacroReading ReadMacro(std::string_view bytes);
