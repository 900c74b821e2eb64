// The named sets of choices that the writer's tests, the benchmarks and the
// fuzzer's seeds start from; each golden file in tests/golden names its set.
#pragma once

#include <cstdint>

#include "settings_window/macro_settings.h"

namespace choice_sets {

/// The choices as the window opens.
MacroSettings Initial();

/// The initial choices with "Apply changes to views" checked.
MacroSettings InitialApplyViews();

/// The clicks and picks of the end-to-end tests: "Fill" and "Accudraw"
/// cleared, the views applied with view 3 pressed, "Red" and "Clip".
MacroSettings ClickedAndPicked();

/// Every check box and view button at `value`; the combo boxes as at start.
MacroSettings EveryBox(std::int16_t value);

/// Every box checked and the last item of each list: the largest macro.
MacroSettings EveryBoxCheckedLastItems();

/// Every box clear and the first item of each list.
MacroSettings EveryBoxClearFirstItems();

/// Every box greyed and each list one past its end.
MacroSettings EveryBoxGreyedPastTheLists();

/// Each mode one past its list, no view lines, no divisor, no add-in: the
/// smallest macro.
MacroSettings ModesOutOfRange();

/// "Red", "Void Overlap", "Minimum Between", "Intersection", two windows,
/// every add-in loaded and Accudraw quit.
MacroSettings RedVoidOverlapAllAddIns();

}  // namespace choice_sets
