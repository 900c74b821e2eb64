/*
 * Checks the macro text that WriteMacro produces for given settings, from whole files down to
 * single lines. A test fills a MacroSettings, and Write turns it into bytes, split lines and a
 * record of the lines that arrived in two pieces. The macro is treated as a fixed opening of 94
 * lines followed by two halves that vary with the settings. Golden files pin complete output, a
 * table of cases pins single lines, random settings test the limits, and the last group ties the
 * writer to the combo lists of the settings window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "macro_writer/write_macro.h"
#include "settings_window/control_table.h"
#include "tests/support/choice_sets.h"
#include "tests/support/golden.h"
#include "tests/support/macro_bytes.h"

namespace {

/// The macro's bytes, its lines and which of them came in two pieces.
struct Written {
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<std::size_t> twoPieceLines;  // 1-based line numbers
};

Written Write(const MacroSettings& settings) {
  MacroBytesSink sink;
  WriteMacro(settings, sink);
  // The split has to come before the return, which moves the bytes out of the sink.
  std::vector<std::string> lines = SplitLines(sink.bytes);
  return {std::move(sink.bytes), std::move(lines), std::move(sink.twoPieceLines)};
}

using choice_sets::EveryBox;

constexpr std::size_t kFixedLines = 94;
constexpr std::size_t kFixedBytes = 4147;
// The first line after the fixed opening, 94 + 1. It counts from 1, as twoPieceLines does, so
// indexing into the lines takes 1 off.
constexpr std::size_t kSubMainLine = 95;

class GoldenMacro : public ::testing::TestWithParam<GoldenPair> {};

TEST_P(GoldenMacro, MatchesExpectedFileByteForByte) {
  // Each pair carries its expected file and a function that builds the settings, which is called
  // here when the test runs.
  EXPECT_TRUE(SameBytes(ReadGolden(GetParam().file), Write(GetParam().choices()).bytes));
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so a new pair's name has to fit that.
INSTANTIATE_TEST_SUITE_P(Macros, GoldenMacro, ::testing::ValuesIn(GoldenPairs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MacroShape, InitialMacroHasTheFiguresOfItsParts) {
  const Written sink = Write(MacroSettings{});
  // Stops the test on failure, because the checks below index fixed positions. The 158 lines are
  // 94 fixed ones, 45 in the first half and 19 in the second.
  ASSERT_EQ(sink.lines.size(), 158u);
  EXPECT_EQ(sink.bytes.size(), 6489u);
  EXPECT_EQ(sink.lines[kSubMainLine - 1], "Sub Main");
  EXPECT_EQ(sink.lines[15 - 1], "");  // after the header
  EXPECT_EQ(sink.lines[19 - 1], "");  // inside the subroutine's opening
  EXPECT_EQ(sink.lines[26 - 1], " ");
  EXPECT_EQ(sink.lines.back(), "End Sub");

  std::size_t headerBytes = 0;
  // The split lines no longer hold their line ends, so 2 is added back for each CR and LF.
  for (std::size_t i = 0; i < 14; ++i) headerBytes += sink.lines[i].size() + 2;
  EXPECT_EQ(headerBytes, 700u);

  // Part sizes: 45 lines of the first half, 19 lines and 835 bytes of the second.
  const auto locks = std::find(sink.lines.begin(), sink.lines.end(),
                               " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&");
  ASSERT_NE(locks, sink.lines.end());
  // The highlight line opens the second half. It is at index 139 here, and 139 - 94 leaves 45.
  const std::size_t firstHalf = static_cast<std::size_t>(locks - sink.lines.begin()) - kFixedLines;
  EXPECT_EQ(firstHalf, 45u);
  std::size_t secondBytes = 0;
  for (auto it = locks; it != sink.lines.end(); ++it) secondBytes += it->size() + 2;
  EXPECT_EQ(sink.lines.end() - locks, 19);
  EXPECT_EQ(secondBytes, 835u);
}

TEST(MacroShape, OnlyTheTwentyOneSubroutineStatementsAreWrittenInTwoPieces) {
  // With the boxes at 1, the lines that need a checked box are in the macro too, so the count of
  // 21 also shows that none of those comes in two pieces.
  const Written sink = Write(EveryBox(1));
  ASSERT_EQ(sink.twoPieceLines.size(), 21u);
  for (std::size_t line : sink.twoPieceLines) {
    EXPECT_GT(line, 15u);
    EXPECT_LE(line, kFixedLines);
    EXPECT_NE(sink.lines[line - 1].find("stat = MbeCExpressionLong("), std::string::npos) << line;
  }
}

TEST(MacroShape, SubroutineQuirksAreKept) {
  const Written sink = Write(MacroSettings{});
  const auto& l = sink.lines;
  // Case 2 carries one more space in its case line and its view piece.
  EXPECT_EQ(l[31 - 1], "         Case 2");
  // The lengths differ by the one extra space in case 2's view piece, so tidying that space away
  // in the writer fails here.
  EXPECT_EQ(l[30 - 1].size(), 101u);  // case 1's statement
  EXPECT_EQ(l[33 - 1].size(), 102u);  // case 2's statement
  // Case 9 takes invertToggle, its "Fast" neighbours take toggle.
  EXPECT_NE(std::find(l.begin(), l.end(),
                      "            stat = MbeCExpressionLong(\"tcb->view[\"+ viewNum "
                      "+\"].flags.fast_font=\" + CStr(invertToggle))"),
            l.end());
}

// One member changed from the initial choices, and a line that must then be
// in the macro (or, with `present` false, must not be).
struct LineCase {
  const char* name;
  std::function<void(MacroSettings&)> change;
  // Compared with the start of a line, so it may be cut short. With `present` false, a bare KY=
  // prefix rules out every divisor at once.
  const char* line;
  bool present;
};

// For the divisor, index 2 writes KY=3, the initial -1 writes KY=1, and 6 writes no line. A box at
// 2 counts as off, which has two outcomes: some boxes then write their off form, such as VIEW OFF
// 5, while others, such as the divisor's, write nothing.
const LineCase kLineCases[] = {
    {"hilight_blue_as_at_start", [](MacroSettings& s) { s.cboHilight = 1; },
     " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&", true},
    {"hilight_minus_two_writes_nothing", [](MacroSettings& s) { s.cboHilight = -2; },
     " MbeSetAppVariable \"DGNSET\"", false},
    {"snap_nearest_is_mode_one", [](MacroSettings& s) { s.cboSnap = 0; },
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 1&, 255&", true},
    {"measure_out_of_range_drops_tool_line", [](MacroSettings& s) { s.cboMeas = 4; },
     "    MbeSendCommand \" MEASURE DISTANCE ICON \"", false},
    {"fence_void_clip", [](MacroSettings& s) { s.cboFenceMode = 4; },
     " MbeSendCommand \"LOCK FENCE VOID CLIP\"", true},
    {"divisor_with_no_item_is_one", [](MacroSettings& s) { s.chkKeyptDiv = 1; },
     " MbeSendCommand \"KY=1\"", true},
    {"divisor_index_two", [](MacroSettings& s) { s.chkKeyptDiv = 1, s.cboKeyPt = 2; },
     " MbeSendCommand \"KY=3\"", true},
    {"divisor_out_of_range", [](MacroSettings& s) { s.chkKeyptDiv = 1, s.cboKeyPt = 6; },
     " MbeSendCommand \"KY=", false},
    {"divisor_box_clear_ignores_index", [](MacroSettings& s) { s.cboKeyPt = 3; },
     " MbeSendCommand \"KY=4\"", false},
    {"divisor_greyed", [](MacroSettings& s) { s.chkKeyptDiv = 2; }, " MbeSendCommand \"KY=", false},
    {"views_greyed_apply_writes_none", [](MacroSettings& s) { s.chkPViews = 2; },
     " MbeSendCommand \"VIEW", false},
    {"view_greyed_is_off", [](MacroSettings& s) { s.chkPViews = 1, s.chkView5 = 2; },
     " MbeSendCommand \"VIEW OFF 5 \"", true},
    {"text_node_lock_checked", [](MacroSettings& s) { s.chkTxtNodelk = 1; },
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->fbfdcn.txnodelk\", 1&", true},
    {"level_symbology_never_named", [](MacroSettings& s) { s.chkLvlSymb = 1; },
     " ViewAttribsOnOff 13,", false},
    {"accudraw_greyed_quits", [](MacroSettings& s) { s.chkAccudraw = 2; },
     " MbeSendCommand \"Accudraw Quit \"", true},
    {"display_mode_greyed_is_off", [](MacroSettings& s) { s.chkAppMode = 2; },
     " MbeSetAppVariable \"USERPREF\",\"savePrefs.extFlags.twoOverallWindows\", 0&", true},
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class MacroLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MacroLine, FollowsTheChoice) {
  MacroSettings s;
  GetParam().change(s);
  const Written sink = Write(s);
  const std::string wanted = GetParam().line;
  // The search skips the fixed opening, so a line of the subroutine can never count as the wanted
  // one.
  const bool found = std::any_of(sink.lines.begin() + kFixedLines, sink.lines.end(),
                                 [&](const std::string& l) { return l.starts_with(wanted); });
  EXPECT_EQ(found, GetParam().present) << wanted;
}

INSTANTIATE_TEST_SUITE_P(Choices, MacroLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MacroLine, GridLockIsWrittenSeventhButReadSecond) {
  MacroSettings s;
  s.chkGridlock = 1;
  const Written sink = Write(s);
  const auto locks =
      std::find(sink.lines.begin(), sink.lines.end(), "'-----------Locks Section--------");
  ASSERT_NE(locks, sink.lines.end());
  // The position is checked as well as the text: reordering the locks, or adding a line between
  // the heading and this one, fails here.
  EXPECT_EQ(*(locks + 13), " MbeSetAppVariable \"MGDSHOOK\", \"tcb->control.grid_lock\", 1&");
}

// Random values of every member, from the whole int16 range and the values
// that matter most, must keep the macro within its shape.
TEST(MacroProperty, AnyValueOfEveryMemberKeepsTheMacroWithinItsShape) {
  // Comes from the initial settings and is compared in each round, which shows that the first 4147
  // bytes depend on no choice.
  const std::string fixedOpening = Write(MacroSettings{}).bytes.substr(0, kFixedBytes);
  // The fixed seed repeats the same rounds in the same build, so the round number in a failure
  // message is enough to find the settings again.
  std::mt19937 random(20261222);
  const std::int16_t special[] = {-32768, -2, -1, 0, 1, 2, 3, 5, 6, 7, 9, 10, 32767};
  std::uniform_int_distribution<int> anyValue(-32768, 32767);
  // The distribution includes both ends, so the highest index is 13 - 1 = 12.
  std::uniform_int_distribution<int> pickSpecial(0, std::size(special) - 1);
  // Drawn evenly, a given value such as 1 would come up about once in 65536 draws and the branches
  // for valid choices would hardly run. About seven draws in ten therefore come from the special
  // list.
  std::bernoulli_distribution useSpecial(0.7);

  for (int round = 0; round < 3000; ++round) {
    MacroSettings s;
    for (const ControlSpec& c : Controls()) {
      if (c.member == nullptr) continue;
      s.*c.member = static_cast<std::int16_t>(useSpecial(random) ? special[pickSpecial(random)]
                                                                 : anyValue(random));
    }
    const Written sink = Write(s);
    ASSERT_EQ(sink.bytes.compare(0, kFixedBytes, fixedOpening), 0) << "round " << round;
    for (std::size_t i = 0; i < sink.bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(sink.bytes[i]);
      // CR and LF pass only as a pair. At the last byte, i + 1 reaches the string's terminating
      // null, which may be read, so a lone CR at the end fails.
      const bool lineEnd = (c == '\r' && sink.bytes[i + 1] == '\n') ||
                           (c == '\n' && i > 0 && sink.bytes[i - 1] == '\r');
      ASSERT_TRUE(lineEnd || (c >= 32 && c <= 126)) << "byte " << i << " round " << round;
    }
    // The highlight line is left out for some values of cboHilight, such as -2, and the second
    // half is then found by its Display Mode heading. If neither is there, the second count is 0
    // and fails its lower limit of 14.
    const auto secondHalf =
        std::find_if(sink.lines.begin() + kFixedLines, sink.lines.end(), [](const std::string& l) {
          return l.starts_with(" MbeSetAppVariable \"DGNSET\"") ||
                 l.starts_with("'-----------Display Mode");
        });
    const auto first = secondHalf - (sink.lines.begin() + kFixedLines);
    const auto second = sink.lines.end() - secondHalf;
    ASSERT_GE(first, 45);
    ASSERT_LE(first, 54);
    ASSERT_GE(second, 14);
    ASSERT_LE(second, 22);
    ASSERT_EQ(sink.lines.back(), "End Sub");
  }
}

// What each combo box shows at start and the line the macro writes for it
// while no item is selected, typed out here apart from both: the window's
// start text, the writer's line for -1 and its line for the item with that
// text must all agree.
struct StartItemCase {
  const char* name;
  // Serves twice: to find the control's row in the window's table, and to set the picked item in
  // the settings.
  std::int16_t MacroSettings::*member;
  const char* shownAtStart;
  const char* line;
};

const StartItemCase kStartItemCases[] = {
    {"cboKeyPt", &MacroSettings::cboKeyPt, "1", " MbeSendCommand \"KY=1\""},
    {"cboFenceMode", &MacroSettings::cboFenceMode, "Inside",
     " MbeSendCommand \"LOCK FENCE INSIDE\""},
    {"cboSnap", &MacroSettings::cboSnap, "Keypoint",
     " MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 2&, 255&"},
    {"cboMeas", &MacroSettings::cboMeas, "Between Points",
     " MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", 0&"},
    {"cboHilight", &MacroSettings::cboHilight, "Blue",
     " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&"},
};

void PrintTo(const StartItemCase& c, std::ostream* out) {
  *out << c.name;
}

class ComboStartItem : public ::testing::TestWithParam<StartItemCase> {};

TEST_P(ComboStartItem, WindowTextAndMacroLineAgree) {
  const StartItemCase& c = GetParam();
  const ControlSpec* row = nullptr;
  for (const ControlSpec& control : Controls()) {
    if (control.member == c.member) row = &control;
  }
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->combo, nullptr);
  const ComboList& list = *row->combo;
  EXPECT_EQ(list.items[static_cast<std::size_t>(list.shownAtStart)], c.shownAtStart)
      << "the text the window shows at start";

  // The combo members keep their initial -1, which is the state without a selected item.
  MacroSettings none;
  none.chkKeyptDiv = 1;  // the divisor line is written only with its box checked
  const std::vector<std::string> noneLines = Write(none).lines;
  EXPECT_NE(std::find(noneLines.begin(), noneLines.end(), c.line), noneLines.end())
      << "no item selected writes " << c.line;

  const auto shown = std::find(list.items.begin(), list.items.end(), c.shownAtStart);
  ASSERT_NE(shown, list.items.end());
  MacroSettings picked = none;
  // An item's position in the list is the value its member holds, so the first item is 0.
  picked.*c.member = static_cast<std::int16_t>(shown - list.items.begin());
  // The whole macro is compared, so -1 and the picked item must agree in every line, not just in
  // the one from the table.
  EXPECT_EQ(Write(picked).lines, noneLines) << "picking the item shown at start changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Combos, ComboStartItem, ::testing::ValuesIn(kStartItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
