// Whether the window can show the choices read from an earlier macro, so
// that it writes that macro again.
#pragma once

#include <optional>

#include "macro_writer/read_macro.h"

/// The window shows every combo box at an item of its list (or the start
/// text, -1) and keeps its disabled boxes at their initial values. A reading
/// with a missing mode line (an index past its list) or a disabled box away
/// from its initial value is refused, naming the line that decided it, e.g.
/// line 134: the box "Text Node" (chkTxtNodelk) is checked, but the window
/// keeps it disabled and clear. Nothing when the window can hold it all.
std::optional<MacroReadFailure> CheckWindowCanHold(const MacroReading& reading);
