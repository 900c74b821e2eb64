// What the window can hold of a macro that was read: every record whose
// macro the window would write again, and the refusal at the first line it
// cannot show.
#include "settings_window/window_can_hold.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "macro_writer/read_macro.h"
#include "tests/support/golden.h"
#include "tests/support/macro_bytes.h"

namespace {

// Applies a change to the initial choices, turns them into macro bytes, reads these back with
// ReadMacro and asks CheckWindowCanHold whether the window could show the result. A table row
// expects either no refusal or an exact line and reason. A separate test alters the settings after
// the reading, to reach a state that belongs to no line of the macro.
struct HoldCase {
  const char* name;
  std::function<void(MacroSettings&)> change;  // from the initial choices
  // Compared only when a reason is given; the 0 of the held rows is not looked at.
  std::size_t line;
  const char* reason;  // empty: the window holds it
};

const HoldCase kHoldCases[] = {
    {"initial", [](MacroSettings&) {}, 0, ""},
    {"every_item_and_box_it_can_show",
     [](MacroSettings& s) {
       s.chkKeyptDiv = 1, s.cboKeyPt = 5, s.cboFenceMode = 5, s.cboSnap = 6, s.cboMeas = 3;
       s.cboHilight = 9, s.chkPViews = 1, s.chkAccudraw = 0;
     },
     0, ""},
    {"no_fence_mode_line", [](MacroSettings& s) { s.cboFenceMode = 6; }, 144,
     "no line for \"Fence Mode\" (cboFenceMode), which the window cannot show: it always holds "
     "one of its items"},
    {"no_measure_lines", [](MacroSettings& s) { s.cboMeas = 4; }, 146,
     "no line for \"Measure\" (cboMeas), which the window cannot show: it always holds one of its "
     "items"},
    {"no_snap_mode_line", [](MacroSettings& s) { s.cboSnap = -2; }, 149,
     "no line for \"Snap Mode\" (cboSnap), which the window cannot show: it always holds one of "
     "its items"},
    {"no_hilight_line", [](MacroSettings& s) { s.cboHilight = 10; }, 140,
     "no line for \"Hilight Color\" (cboHilight), which the window cannot show: it always holds "
     "one of its items"},
    {"text_node_lock_checked", [](MacroSettings& s) { s.chkTxtNodelk = 1; }, 134,
     "the box \"Text Node\" (chkTxtNodelk) is checked, but the window keeps it disabled and "
     "clear"},
    {"the_earliest_line_first",
     [](MacroSettings& s) { s.cboSnap = 7, s.chkTxtNodelk = 1, s.cboHilight = 10; }, 134,
     "the box \"Text Node\" (chkTxtNodelk) is checked, but the window keeps it disabled and "
     "clear"},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the row.
void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowCanHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(WindowCanHold, RefusesWhatTheWindowCannotShowAtItsLine) {
  MacroSettings s;
  GetParam().change(s);
  const MacroReading reading = ReadMacro(MacroBytes(s));
  // The reader must accept the macro first, so that a refusal can only come from the window check.
  ASSERT_TRUE(reading.ok()) << reading.failure->Text();
  const std::optional<MacroReadFailure> refusal = CheckWindowCanHold(reading);
  if (std::string(GetParam().reason).empty()) {
    EXPECT_FALSE(refusal) << refusal->Text();
  } else {
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->line, GetParam().line);
    EXPECT_EQ(refusal->reason, GetParam().reason);
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Choices, WindowCanHold, ::testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowCanHoldBox, ALevelSymbologyNoLineDecidesIsNamedWithoutALineAndAfterTheOthers) {
  MacroReading reading = ReadMacro(ReadGolden("initial.bas"));
  ASSERT_TRUE(reading.ok());
  // Set after the reading, so the lines read from the golden file know nothing of it.
  reading.settings.chkLvlSymb = 2;
  std::optional<MacroReadFailure> refusal = CheckWindowCanHold(reading);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->Text(),
            "the box \"Level Symbology\" (chkLvlSymb) is greyed, but the window keeps it disabled "
            "and clear");

  // chkLvlSymb is still 2, so two refusals apply, and the one that has a line wins.
  reading.settings.cboFenceMode = 6;
  refusal = CheckWindowCanHold(reading);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->line, 144u);
}

}  // namespace
