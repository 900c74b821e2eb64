// Every item of every list and every lock box, each line written out in full
// here rather than taken from the writer's own tables. A case changes one
// choice of the initial macro (tests/golden/initial.bas); the whole macro
// must then be that file with only the section's statement lines changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro_writer/write_macro.h"
#include "tests/support/golden.h"
#include "tests/support/macro_bytes.h"

namespace {

std::vector<std::string> Lines(const MacroSettings& settings) {
  return SplitLines(MacroBytes(settings));
}

/// The position of `line` in `lines`; fails the test when it is missing.
std::ptrdiff_t Find(const std::vector<std::string>& lines, std::string_view line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  EXPECT_NE(it, lines.end()) << "no line [" << line << "]";
  return it - lines.begin();
}

constexpr std::string_view kLocksComment = "'-----------Locks Section--------";
constexpr std::string_view kDisplayModeComment = "'-----------Display Mode Section--------    ";
constexpr std::string_view kFenceComment = "'-----------Fence Mode Section--------";
constexpr std::string_view kMeasureComment = "'-----------Measure Mode Section--------";
constexpr std::string_view kSnapComment = "'-----------Snap Mode Section--------";
constexpr std::string_view kApplicationComment = "'-----------Application Section--------";
constexpr std::string_view kLockKeyin = " MbeSendCommand \"LOCK \"";

/// Where a list's statement lines stand: `offset` lines after `anchor`, and
/// how many lines stand there in the initial macro.
struct Section {
  std::int16_t MacroSettings::*member;
  std::string_view anchor;
  int offset;
  std::size_t linesAtStart;
  bool needsDivisorBox;
};

// The highlight line has no comment of its own: it follows the twenty lines
// of the Locks section, as does the divisor line, which is written only while
// chkKeyptDiv is checked (the initial macro has none).
const Section kHilight{&MacroSettings::cboHilight, kLocksComment, 21, 1, false};
const Section kFence{&MacroSettings::cboFenceMode, kFenceComment, 1, 1, false};
const Section kMeasure{&MacroSettings::cboMeas, kMeasureComment, 1, 2, false};
const Section kSnap{&MacroSettings::cboSnap, kSnapComment, 1, 1, false};
const Section kDivisor{&MacroSettings::cboKeyPt, kLocksComment, 21, 0, true};

struct ItemCase {
  const char* name;
  const Section* section;
  std::int16_t index;
  std::vector<std::string_view> lines;  // the section's statement lines; none past the list
  std::string_view lineAfter;           // what follows them
};

void PrintTo(const ItemCase& c, std::ostream* out) {
  *out << c.name;
}

const char* const kMeasureTool = "    MbeSendCommand \" MEASURE DISTANCE ICON \"";
const char* const kFirstLockLine =
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->ext_locks.axis_lock\", 0&";
const char* const kHilightBlue = " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&";

const ItemCase kItemCases[] = {
    // cboHilight: the box shows "Blue" at start.
    {"hilight_none_selected", &kHilight, -1, {kHilightBlue}, kDisplayModeComment},
    {"hilight_black",
     &kHilight,
     0,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 0&"},
     kDisplayModeComment},
    {"hilight_blue", &kHilight, 1, {kHilightBlue}, kDisplayModeComment},
    {"hilight_green",
     &kHilight,
     2,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 2&"},
     kDisplayModeComment},
    {"hilight_teal",
     &kHilight,
     3,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 3&"},
     kDisplayModeComment},
    {"hilight_red",
     &kHilight,
     4,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 4&"},
     kDisplayModeComment},
    {"hilight_magenta",
     &kHilight,
     5,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 5&"},
     kDisplayModeComment},
    {"hilight_yellow",
     &kHilight,
     6,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 6&"},
     kDisplayModeComment},
    {"hilight_white",
     &kHilight,
     7,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 7&"},
     kDisplayModeComment},
    {"hilight_grey",
     &kHilight,
     8,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 8&"},
     kDisplayModeComment},
    {"hilight_dk_grey",
     &kHilight,
     9,
     {" MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 9&"},
     kDisplayModeComment},
    // Nothing between the last "LOCK " line and the Display Mode comment.
    {"hilight_past_the_list", &kHilight, 10, {}, kDisplayModeComment},
    {"hilight_before_the_list", &kHilight, -2, {}, kDisplayModeComment},

    // cboFenceMode: the box shows "Inside" at start.
    {"fence_none_selected",
     &kFence,
     -1,
     {" MbeSendCommand \"LOCK FENCE INSIDE\""},
     kMeasureComment},
    {"fence_inside", &kFence, 0, {" MbeSendCommand \"LOCK FENCE INSIDE\""}, kMeasureComment},
    {"fence_overlap", &kFence, 1, {" MbeSendCommand \"LOCK FENCE OVERLAP\""}, kMeasureComment},
    {"fence_clip", &kFence, 2, {" MbeSendCommand \"LOCK FENCE CLIP\""}, kMeasureComment},
    {"fence_void", &kFence, 3, {" MbeSendCommand \"LOCK FENCE VOID\""}, kMeasureComment},
    {"fence_void_clip", &kFence, 4, {" MbeSendCommand \"LOCK FENCE VOID CLIP\""}, kMeasureComment},
    {"fence_void_overlap",
     &kFence,
     5,
     {" MbeSendCommand \"LOCK FENCE VOID OVERLAP\""},
     kMeasureComment},
    {"fence_past_the_list", &kFence, 6, {}, kMeasureComment},
    {"fence_before_the_list", &kFence, -2, {}, kMeasureComment},

    // cboMeas: the box shows "Between Points" at start; the tool line follows.
    {"measure_none_selected",
     &kMeasure,
     -1,
     {" MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", 0&", kMeasureTool},
     kSnapComment},
    {"measure_between_points",
     &kMeasure,
     0,
     {" MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", 0&", kMeasureTool},
     kSnapComment},
    {"measure_along_element",
     &kMeasure,
     1,
     {" MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", 1&", kMeasureTool},
     kSnapComment},
    {"measure_perpendicular",
     &kMeasure,
     2,
     {" MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", 2&", kMeasureTool},
     kSnapComment},
    {"measure_minimum_between",
     &kMeasure,
     3,
     {" MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", 3&", kMeasureTool},
     kSnapComment},
    // Neither the variable line nor the tool line.
    {"measure_past_the_list", &kMeasure, 4, {}, kSnapComment},
    {"measure_before_the_list", &kMeasure, -2, {}, kSnapComment},

    // cboSnap: the box shows "Keypoint" at start; the mode is the index plus 1.
    {"snap_none_selected",
     &kSnap,
     -1,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 2&, 255&"},
     kApplicationComment},
    {"snap_nearest",
     &kSnap,
     0,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 1&, 255&"},
     kApplicationComment},
    {"snap_keypoint",
     &kSnap,
     1,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 2&, 255&"},
     kApplicationComment},
    {"snap_midpoint",
     &kSnap,
     2,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 3&, 255&"},
     kApplicationComment},
    {"snap_center",
     &kSnap,
     3,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 4&, 255&"},
     kApplicationComment},
    {"snap_origin",
     &kSnap,
     4,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 5&, 255&"},
     kApplicationComment},
    {"snap_bisector",
     &kSnap,
     5,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 6&, 255&"},
     kApplicationComment},
    {"snap_intersection",
     &kSnap,
     6,
     {" MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 7&, 255&"},
     kApplicationComment},
    {"snap_past_the_list", &kSnap, 7, {}, kApplicationComment},
    {"snap_before_the_list", &kSnap, -2, {}, kApplicationComment},

    // cboKeyPt with chkKeyptDiv checked: the box shows "1" at start.
    {"divisor_none_selected", &kDivisor, -1, {" MbeSendCommand \"KY=1\""}, kHilightBlue},
    {"divisor_1", &kDivisor, 0, {" MbeSendCommand \"KY=1\""}, kHilightBlue},
    {"divisor_2", &kDivisor, 1, {" MbeSendCommand \"KY=2\""}, kHilightBlue},
    {"divisor_3", &kDivisor, 2, {" MbeSendCommand \"KY=3\""}, kHilightBlue},
    {"divisor_4", &kDivisor, 3, {" MbeSendCommand \"KY=4\""}, kHilightBlue},
    {"divisor_5", &kDivisor, 4, {" MbeSendCommand \"KY=5\""}, kHilightBlue},
    {"divisor_6", &kDivisor, 5, {" MbeSendCommand \"KY=6\""}, kHilightBlue},
    // The last "LOCK " line is followed by the highlight line at once.
    {"divisor_past_the_list", &kDivisor, 6, {}, kHilightBlue},
    {"divisor_before_the_list", &kDivisor, -2, {}, kHilightBlue},
};

class ListItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ListItem, WritesItsWholeLineAtItsPlaceAndNothingElseChanges) {
  const ItemCase& c = GetParam();
  const Section& section = *c.section;
  MacroSettings settings;
  settings.*section.member = c.index;
  if (section.needsDivisorBox) settings.chkKeyptDiv = 1;
  const std::vector<std::string> written = Lines(settings);

  // The lines at the section's place, compared whole.
  const std::ptrdiff_t at = Find(written, section.anchor) + section.offset;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    ASSERT_LT(static_cast<std::size_t>(at) + i, written.size());
    EXPECT_EQ(written[static_cast<std::size_t>(at) + i], c.lines[i]) << "statement line " << i + 1;
  }
  const std::size_t after = static_cast<std::size_t>(at) + c.lines.size();
  ASSERT_LT(after, written.size());
  EXPECT_EQ(written[after], c.lineAfter) << "the line after the section's statement lines";

  // The whole macro: the initial one with just these lines in place of the
  // section's lines at start.
  std::vector<std::string> expected = SplitLines(ReadGolden("initial.bas"));
  const std::ptrdiff_t place = Find(expected, section.anchor) + section.offset;
  const auto first = expected.begin() + place;
  expected.erase(first, first + static_cast<std::ptrdiff_t>(section.linesAtStart));
  expected.insert(expected.begin() + place, c.lines.begin(), c.lines.end());
  EXPECT_TRUE(SameBytes(JoinLines(expected), JoinLines(written)));
}

INSTANTIATE_TEST_SUITE_P(EveryItem, ListItem, ::testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The Locks section with every lock box clear, in the order written: ten lock
// lines, each followed by the "LOCK " line.
const char* const kLocksAllClear[] = {
    kFirstLockLine,
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->control.unit_lock\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.snaplk\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->ext_locks.association\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.levellk\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.gglk\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->control.grid_lock\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.txnodelk\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->cntrl1.boresite\", 0&",
    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->ext_locks.depthLock\", 0&",
};

struct LockCase {
  const char* name;
  std::int16_t MacroSettings::*box;
  std::size_t written;  // place among the ten lock lines, from 1
  const char* onLine;
};

void PrintTo(const LockCase& c, std::ostream* out) {
  *out << c.name;
}

const LockCase kLockCases[] = {
    {"chkAxis", &MacroSettings::chkAxis, 1,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->ext_locks.axis_lock\", 1&"},
    {"chkGridlock", &MacroSettings::chkGridlock, 7,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->control.grid_lock\", 1&"},
    {"chkUnit", &MacroSettings::chkUnit, 2,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->control.unit_lock\", 1&"},
    {"chkSnap", &MacroSettings::chkSnap, 3,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.snaplk\", 1&"},
    {"chkAssn", &MacroSettings::chkAssn, 4,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->ext_locks.association\", 1&"},
    {"chkLevel", &MacroSettings::chkLevel, 5,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.levellk\", 1&"},
    {"chkGrGroup", &MacroSettings::chkGrGroup, 6,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.gglk\", 1&"},
    {"chkTxtNodelk", &MacroSettings::chkTxtNodelk, 8,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.txnodelk\", 1&"},
    {"chkBoresite", &MacroSettings::chkBoresite, 9,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->cntrl1.boresite\", 1&"},
    {"chkDepth", &MacroSettings::chkDepth, 10,
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->ext_locks.depthLock\", 1&"},
};

MacroSettings EveryLockClear() {
  MacroSettings s;
  s.chkAxis = s.chkGridlock = s.chkUnit = s.chkSnap = s.chkAssn = 0;
  s.chkLevel = s.chkGrGroup = s.chkTxtNodelk = s.chkBoresite = s.chkDepth = 0;
  return s;
}

std::vector<std::string> LocksSection(const std::vector<std::string>& lines) {
  const std::ptrdiff_t comment = Find(lines, kLocksComment);
  EXPECT_LE(static_cast<std::size_t>(comment) + 21, lines.size());
  const auto first = lines.begin() + comment + 1;
  return {first, first + std::min<std::ptrdiff_t>(20, lines.end() - first)};
}

std::vector<std::string> ExpectedLocks(const LockCase* checked) {
  std::vector<std::string> section;
  for (std::size_t i = 0; i < std::size(kLocksAllClear); ++i) {
    const bool on = checked != nullptr && checked->written == i + 1;
    section.emplace_back(on ? checked->onLine : kLocksAllClear[i]);
    section.emplace_back(kLockKeyin);
  }
  return section;
}

class LockBox : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockBox, CheckedAloneTurnsOnExactlyItsOwnLine) {
  MacroSettings settings = EveryLockClear();
  settings.*GetParam().box = 1;
  EXPECT_EQ(LocksSection(Lines(settings)), ExpectedLocks(&GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryLock, LockBox, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LockBox, AllClearTurnsEveryLineOff) {
  EXPECT_EQ(LocksSection(Lines(EveryLockClear())), ExpectedLocks(nullptr));
}

}  // namespace
