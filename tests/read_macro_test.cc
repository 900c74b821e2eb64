// Reading earlier macros back: the checked-in macros, random records both
// ways round, and a table of damaged macros with the line and reason each
// is refused with.
#include "macro_writer/read_macro.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "macro_writer/write_macro.h"
#include "settings_window/control_table.h"
#include "tests/support/golden.h"
#include "tests/support/macro_bytes.h"

namespace {

// Callers rely on a box row having a member: Canonical and the all-checked test write through
// row.member after this test alone, with no null check of their own.
bool IsBox(const ControlSpec& c) {
  return c.kind == ControlKind::CheckBox || c.kind == ControlKind::PushButton;
}

/// The canonical form of a record, as the reader's contract describes it:
/// a box on only at 1, Level Symbology clear, the views at start without
/// "Apply changes to views", a combo box at no item read as the item shown
/// at start and one past its list at an index outside it, and no divisor
/// without its box.
MacroSettings Canonical(const MacroSettings& s) {
  // The combo loop below goes on reading s, so what has already been changed in the copy cannot
  // alter how an index is judged.
  MacroSettings c = s;
  for (const ControlSpec& row : Controls()) {
    // Only exactly 1 counts as on: 2, -1 and 32767 all become 0. RandomRecord draws such values on
    // purpose.
    if (IsBox(row)) c.*row.member = s.*row.member == 1 ? 1 : 0;
  }
  // Has to come after the loop above, which would otherwise copy a 1 back into it.
  c.chkLvlSymb = 0;
  // Tests the copy, where the box is already 0 or 1. A record with chkPViews at 2 has 0 here, so
  // its views fall back to the start values too; testing s would leave them as they were.
  if (c.chkPViews == 0) {
    c.chkView1 = 1, c.chkView2 = 0, c.chkView3 = 0, c.chkView4 = 0;
    c.chkView5 = 1, c.chkView6 = 0, c.chkView7 = 0, c.chkView8 = 0;
  }
  for (const ControlSpec& row : Controls()) {
    if (row.combo == nullptr) continue;
    // For a list of ten items, 0 to 9 stay as they are, -1 becomes the item shown at start, and
    // -2, 10 and 32767 all become 10.
    const std::int16_t index = s.*row.member;
    // Cast to the member's own type, since the length is also stored as the index one past the
    // list.
    const auto length = static_cast<std::int16_t>(row.combo->size());
    // This has to be asked before the range test, which would take -1 for an index outside the
    // list and give the length instead.
    if (index == -1) {
      c.*row.member = static_cast<std::int16_t>(row.combo->shownAtStart);
    } else if (index < 0 || index >= length) {
      c.*row.member = length;
    }
  }
  // Works on the copy after both loops. An index outside its list, such as -2, has become the
  // list's length by now and is caught by >=, while -1 has become the item shown at start and
  // keeps the divisor if the box is on.
  if (c.chkKeyptDiv != 1 || c.cboKeyPt >= static_cast<int>(combo_lists::kKeyPt.size())) {
    c.chkKeyptDiv = 0;
    // Box and item are cleared together: with the box off, a chosen item leaves no trace in the
    // macro, so the reader cannot give it back.
    c.cboKeyPt = -1;
  }
  return c;
}

// Gives "name=value " for each row with a member, so that a failing random record can be read from
// the test's output and typed in again.
std::string Describe(const MacroSettings& s) {
  std::string out;
  for (const ControlSpec& row : Controls()) {
    // Some rows of the table have no member, and reading through a null member pointer is
    // undefined.
    if (row.member == nullptr) continue;
    out += std::string(row.name) + "=" + std::to_string(s.*row.member) + " ";
  }
  return out;
}

// Returns a value, so it cannot use ASSERT_TRUE, which leaves a function with a plain return.
// After a refusal the test is marked as failed, but the caller still gets reading.settings and
// goes on to compare it.
MacroSettings Read(const std::string& bytes) {
  const MacroReading reading = ReadMacro(bytes);
  // The text after << is evaluated only when the expectation fails, so failure is not dereferenced
  // for a macro that was read.
  EXPECT_TRUE(reading.ok()) << reading.failure->Text();
  return reading.settings;
}

// Takes whatever is in the folder, so a macro added there is covered without a change here, and
// anything there that is not a readable macro fails the test.
TEST(ReadMacro, EveryCheckedInMacroReadsBackAndWritesTheSameBytes) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GoldenFolder())) {
    const std::string name = entry.path().filename().string();
    // The order of a directory_iterator is unspecified, so the trace is what tells which file a
    // failure belongs to.
    SCOPED_TRACE(name);
    const std::string macro = ReadGolden(name);
    const MacroReading reading = ReadMacro(macro);
    ASSERT_TRUE(reading.ok()) << reading.failure->Text();
    EXPECT_TRUE(SameBytes(macro, MacroBytes(reading.settings)));
    ++files;
  }
  // Without a lower bound the test would pass on an empty folder, having checked nothing. More
  // files than this are welcome.
  EXPECT_GE(files, 7);
}

TEST(ReadMacro, InitialMacroGivesTheInitialChoicesWithTheItemsShownAtStart) {
  // Members not assigned below keep the defaults of MacroSettings, so changing a default changes
  // what this test expects.
  MacroSettings expected;     // every box as the window opens
  expected.cboFenceMode = 0;  // "Inside"
  expected.cboSnap = 1;       // "Keypoint"
  expected.cboMeas = 0;       // "Between Points"
  expected.cboHilight = 1;    // "Blue"
  // No divisor line: chkKeyptDiv 0 and cboKeyPt -1, as at start.
  EXPECT_EQ(Read(ReadGolden("initial.bas")), expected);
}

class GoldenReading : public ::testing::TestWithParam<GoldenPair> {};

TEST_P(GoldenReading, GivesTheCanonicalFormOfTheChoicesItWasWrittenFrom) {
  // The choices need not be canonical themselves, for example -1 in a combo box, so they go
  // through Canonical before the comparison.
  EXPECT_EQ(Read(ReadGolden(GetParam().file)), Canonical(GetParam().choices()));
}

INSTANTIATE_TEST_SUITE_P(Macros, GoldenReading, ::testing::ValuesIn(GoldenPairs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMacro, MissingModeLinesReadAsTheLengthOfTheirLists) {
  // An index outside its list leaves no mode line in the macro. The reader can't tell which index
  // it was and gives the list's length, which writes no line again.
  const MacroSettings read = Read(ReadGolden("modes_out_of_range.bas"));
  EXPECT_EQ(read.cboHilight, static_cast<int>(combo_lists::kHilight.size()));
  EXPECT_EQ(read.cboFenceMode, static_cast<int>(combo_lists::kFenceMode.size()));
  EXPECT_EQ(read.cboMeas, static_cast<int>(combo_lists::kMeas.size()));
  EXPECT_EQ(read.cboSnap, static_cast<int>(combo_lists::kSnap.size()));
}

TEST(ReadMacro, AllCheckedGivesEveryBoxButTheUnreadOneWithTheLastItems) {
  MacroSettings expected;
  for (const ControlSpec& row : Controls()) {
    if (IsBox(row)) expected.*row.member = 1;
  }
  // Must follow the loop, which sets every box to 1.
  expected.chkLvlSymb = 0;  // no line names it
  expected.cboKeyPt = 5, expected.cboFenceMode = 5, expected.cboSnap = 6;
  expected.cboMeas = 3, expected.cboHilight = 9;
  EXPECT_EQ(Read(ReadGolden("all_checked.bas")), expected);
}

TEST(ReadMacro, NamesTheLineThatDecidedEachMember) {
  const MacroReading initial = ReadMacro(ReadGolden("initial.bas"));
  ASSERT_TRUE(initial.ok());
  EXPECT_EQ(initial.LineOf(&MacroSettings::chkACS), 98u);
  EXPECT_EQ(initial.LineOf(&MacroSettings::chkPViews), 119u);  // where the views would stand
  EXPECT_EQ(initial.LineOf(&MacroSettings::chkTxtNodelk), 134u);
  EXPECT_EQ(initial.LineOf(&MacroSettings::chkKeyptDiv), 140u);
  EXPECT_EQ(initial.LineOf(&MacroSettings::cboFenceMode), 144u);
  EXPECT_EQ(initial.LineOf(&MacroSettings::chkChangeby), 152u);
  // 0 stands for "no line decided this member", which is free because real lines start at 1.
  EXPECT_EQ(initial.LineOf(&MacroSettings::chkLvlSymb), 0u);
  EXPECT_EQ(initial.LineOf(&MacroSettings::cboKeyPt), 0u);  // no divisor line

  const MacroReading missing = ReadMacro(ReadGolden("modes_out_of_range.bas"));
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing.LineOf(&MacroSettings::cboFenceMode), 143u);  // the Measure comment's line
}

/// Random values for every member: mostly those that matter, sometimes any.
MacroSettings RandomRecord(std::mt19937& random) {
  // Holds both ends of the 16-bit range, the -1 of "no item", and small indices that fall inside
  // some lists and at or past the end of others.
  const std::int16_t special[] = {-32768, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 32767};
  std::uniform_int_distribution<int> anyValue(-32768, 32767);
  // Both bounds of the distribution are inclusive, so the last index is the size less one; the
  // size itself would read past the array.
  std::uniform_int_distribution<int> pickSpecial(0, std::size(special) - 1);
  std::uniform_int_distribution<int> boxValue(0, 2);
  std::uniform_int_distribution<int> kind(0, 9);
  MacroSettings s;
  // Values are drawn in table order from one generator, so adding or moving a row changes every
  // record a given seed leads to.
  for (const ControlSpec& row : Controls()) {
    if (row.member == nullptr) continue;
    // Of ten equal chances, 0 gives any 16-bit value. For a box, 1 to 7 give 0, 1 or 2, and 8 and
    // 9 a special value; a combo box takes a special value for all of 1 to 9.
    const int k = kind(random);
    if (k == 0) {
      s.*row.member = static_cast<std::int16_t>(anyValue(random));
    } else if (IsBox(row) && k < 8) {
      s.*row.member = static_cast<std::int16_t>(boxValue(random));
    } else {
      s.*row.member = special[pickSpecial(random)];
    }
  }
  return s;
}

TEST(ReadMacroProperty, ReadingWhatWasWrittenGivesTheCanonicalFormAndWritesTheSameBytes) {
  // A fixed seed makes a failing round come up again on the next run. The generator's numbers are
  // set by the standard, but the distributions' are not, so another standard library may draw
  // other records.
  std::mt19937 random(20261222);
  for (int round = 0; round < 5000; ++round) {
    const MacroSettings s = RandomRecord(random);
    const std::string macro = MacroBytes(s);
    const MacroReading reading = ReadMacro(macro);
    ASSERT_TRUE(reading.ok()) << "round " << round << ": " << reading.failure->Text();
    ASSERT_EQ(reading.settings, Canonical(s)) << "round " << round << "\n wrote " << Describe(s)
                                              << "\n read  " << Describe(reading.settings);
    // Shows that the canonical form loses nothing the writer would have written differently: s and
    // its reading may differ as records, yet give the same macro.
    ASSERT_EQ(MacroBytes(reading.settings), macro) << "round " << round;
  }
}

// A checked-in macro, damaged, and the failure it must give, typed out.
struct DamageCase {
  const char* name;
  const char* file;
  // Changes the lines in place. They are put together again with CR LF after each, so a stray CR
  // or LF added to a line lands just before a proper line end.
  std::function<void(std::vector<std::string>& lines)> damage;  // lines without CR LF
  // Counted from 1 in the damaged macro, not in the file it was made from.
  std::size_t line;
  std::string reason;
};

/// The first line of every macro: an apostrophe and 78 equals signs.
const std::string kHeaderRule = "'" + std::string(78, '=');

/// Line 63 of the subroutine, 92 bytes, as its two pieces.
const std::string kGridFirstPiece =
    "            stat = MbeCExpressionLong(\"tcb->view[\"+ viewNum +\"]";
const std::string kGridSecondPiece = ".flags.grid=\" + CStr(toggle))";
// 63 bytes and 29 make 92, under the 100 a refusal shows, so the cases for this line see it whole,
// even with one byte more.
const std::string kGridLine = kGridFirstPiece + kGridSecondPiece;

/// Line 30, 101 bytes: one more than a refusal shows.
const std::string kAuxDisplayLine =
    "            stat = MbeCExpressionLong(\"tcb->ext_viewflags[\"+ viewNum "
    "+\"].auxDisplay=\" + CStr(toggle))";

void Erase(std::vector<std::string>& lines, std::size_t number) {
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(number - 1));
}

const DamageCase kDamageCases[] = {
    {"lock_keyin_misspelt", "initial.bas",
     [](auto& l) { l[121 - 1] = " MbeSendCommand \"LOKC \""; }, 121,
     "found ' MbeSendCommand \"LOKC \"', expected ' MbeSendCommand \"LOCK \"'"},
    {"lock_line_dropped", "initial.bas", [](auto& l) { Erase(l, 120); }, 120,
     "found ' MbeSendCommand \"LOCK \"', expected ' MbeSetAppVariable \"MGDSHOOK\", "
     "\"tcb->ext_locks.axis_lock\", 0&' or ' MbeSetAppVariable \"MGDSHOOK\", "
     "\"tcb->ext_locks.axis_lock\", 1&'"},
    {"call_doubled", "initial.bas", [](auto& l) { l.insert(l.begin() + 98, l[98 - 1]); }, 99,
     "found ' ViewAttribsOnOff 1,1,0', expected ' ViewAttribsOnOff 2,1,0' or ' ViewAttribsOnOff "
     "2,1,1'"},
    {"fence_line_moved_below_measure_comment", "initial.bas",
     [](auto& l) { std::swap(l[144 - 1], l[145 - 1]); }, 145,
     "found ' MbeSendCommand \"LOCK FENCE INSIDE\"', expected ''-----------Snap Mode "
     "Section--------', ' MbeSetAppVariable \" MEASURE\", \"msToolSettings.measureDistance.mode\", "
     "0&' or one of 3 other lines"},
    {"measure_tool_line_dropped", "initial.bas", [](auto& l) { Erase(l, 147); }, 147,
     "found ''-----------Snap Mode Section--------', expected '    MbeSendCommand \" MEASURE "
     "DISTANCE ICON \"'"},
    {"trailing_spaces_of_display_comment_trimmed", "initial.bas",
     [](auto& l) { l[141 - 1] = "'-----------Display Mode Section--------"; }, 141,
     "found ''-----------Display Mode Section--------', expected ''-----------Display Mode "
     "Section--------    '"},
    {"locks_comment_short_of_a_hyphen", "initial.bas",
     [](auto& l) { l[119 - 1] = "'-----------Locks Section-------"; }, 119,
     "found ''-----------Locks Section-------', expected ''-----------Locks Section--------', ' "
     "MbeSendCommand \"VIEW OFF 8 \"' or ' MbeSendCommand \"VIEW ON 8 \"'"},
    {"one_view_line_dropped", "initial_apply_views.bas", [](auto& l) { Erase(l, 122); }, 122,
     "found ' MbeSendCommand \"VIEW OFF 4 \"', expected ' MbeSendCommand \"VIEW OFF 5 \"' or ' "
     "MbeSendCommand \"VIEW ON 5 \"'"},
    {"empty_line_of_the_subroutine_dropped", "initial.bas", [](auto& l) { Erase(l, 19); }, 19,
     "found '    viewNum = CStr(viewNumber - 1)', expected ''"},
    {"space_line_of_the_subroutine_emptied", "initial.bas", [](auto& l) { l[26 - 1] = ""; }, 26,
     "found '', expected ' '"},
    {"header_line_moved", "initial.bas", [](auto& l) { std::swap(l[1 - 1], l[2 - 1]); }, 1,
     "found ' ', expected '" + kHeaderRule + "'"},
    {"case_two_without_its_extra_space", "initial.bas",
     [](auto& l) { l[31 - 1] = "        Case 2"; }, 31,
     "found '        Case 2', expected '         Case 2'"},
    {"a_line_after_end_sub", "initial.bas", [](auto& l) { l.push_back("End Sub"); }, 159,
     "found 'End Sub', expected the end of the file"},
    {"an_empty_line_after_end_sub", "initial.bas", [](auto& l) { l.push_back(""); }, 159,
     "found '', expected the end of the file"},
    {"cut_after_a_whole_line", "initial.bas", [](auto& l) { l.resize(150); }, 151,
     "found the end of the file, expected ' MbeSendCommand \"Accudraw Quit \"' or ' "
     "MbeSendCommand \"Accudraw Activate \"'"},
    {"tab_for_the_space_line", "initial.bas", [](auto& l) { l[26 - 1] = "\t"; }, 26,
     "byte 0x09 at column 1 is not printable ASCII"},
    {"accented_letter_in_the_header", "initial.bas", [](auto& l) { l[3 - 1] += "\xC3\xA9"; }, 3,
     "byte 0xC3 at column 69 is not printable ASCII"},
    {"byte_order_mark", "initial.bas", [](auto& l) { l[0] = "\xEF\xBB\xBF" + l[0]; }, 1,
     "byte 0xEF at column 1 is not printable ASCII"},
    {"carriage_return_inside_a_line", "initial.bas",
     [](auto& l) { l[96 - 1] = "Dim startPoint\rAs MbePoint"; }, 96,
     "CR without LF at column 15; every line of a macro ends in CR LF"},
    // Line 63 is written in two pieces, parted after its '"]'.
    {"two_piece_line_with_a_byte_where_its_pieces_meet", "initial.bas",
     [](auto& l) { l[63 - 1] = kGridFirstPiece + "X" + kGridSecondPiece; }, 63,
     "found '" + kGridFirstPiece + "X" + kGridSecondPiece + "', expected '" + kGridLine + "'"},
    {"two_piece_line_with_its_last_byte_changed", "initial.bas",
     [](auto& l) { l[63 - 1].back() = ';'; }, 63,
     "found '" + kGridFirstPiece + ".flags.grid=\" + CStr(toggle);', expected '" + kGridLine + "'"},
    {"two_piece_line_with_its_first_byte_changed", "initial.bas",
     [](auto& l) { l[63 - 1].front() = 'x'; }, 63,
     "found 'x" + kGridLine.substr(1) + "', expected '" + kGridLine + "'"},
    {"two_piece_line_cut_where_its_pieces_meet", "initial.bas",
     [](auto& l) { l[63 - 1] = kGridFirstPiece; }, 63,
     "found '" + kGridFirstPiece + "', expected '" + kGridLine + "'"},
    {"two_piece_line_with_its_pieces_swapped", "initial.bas",
     [](auto& l) { l[63 - 1] = kGridSecondPiece + kGridFirstPiece; }, 63,
     "found '" + kGridSecondPiece + kGridFirstPiece + "', expected '" + kGridLine + "'"},
    // Where a refusal points: the line, the column counted from 1, the byte.
    {"delete_byte_for_the_space_line", "initial.bas", [](auto& l) { l[2 - 1] = "\x7F"; }, 2,
     "byte 0x7F at column 1 is not printable ASCII"},
    {"byte_after_the_last_column_of_a_line", "initial.bas", [](auto& l) { l[63 - 1] += "\x80"; },
     63, "byte 0x80 at column 93 is not printable ASCII"},
    {"carriage_return_before_the_line_end", "initial.bas", [](auto& l) { l[63 - 1] += "\r"; }, 63,
     "CR without LF at column 93; every line of a macro ends in CR LF"},
    {"line_feed_alone_inside_the_file", "initial.bas", [](auto& l) { l[50 - 1] += "\n"; }, 50,
     "the line ends in LF without CR; every line of a macro ends in CR LF"},
    // A found line is shown whole up to 100 bytes, and cut after them.
    {"line_of_a_hundred_bytes_shown_whole", "initial.bas",
     [](auto& l) { l[1 - 1] = std::string(100, 'x'); }, 1,
     "found '" + std::string(100, 'x') + "', expected '" + kHeaderRule + "'"},
    {"line_of_a_hundred_and_one_bytes_cut", "initial.bas",
     [](auto& l) { l[1 - 1] = std::string(101, 'x'); }, 1,
     "found '" + std::string(100, 'x') + "...', expected '" + kHeaderRule + "'"},
    {"long_expected_line_cut_too", "initial.bas", [](auto& l) { l[30 - 1].back() = ';'; }, 30,
     "found '" + kAuxDisplayLine.substr(0, 100) + "...', expected '" +
         kAuxDisplayLine.substr(0, 100) + "...'"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamageCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedMacro : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedMacro, IsRefusedAtItsFirstWrongLine) {
  // SplitLines takes the CR LF off and JoinLines puts it back, so undamaged lines reach the reader
  // byte for byte.
  std::vector<std::string> lines = SplitLines(ReadGolden(GetParam().file));
  GetParam().damage(lines);
  const MacroReading reading = ReadMacro(JoinLines(lines));
  // Has to stop the test here, as the next lines look into failure, which is there only for a
  // refused macro.
  ASSERT_FALSE(reading.ok());
  EXPECT_EQ(reading.failure->line, GetParam().line);
  EXPECT_EQ(reading.failure->reason, GetParam().reason);
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedMacro, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage to the bytes rather than to one line.
struct BytesCase {
  const char* name;
  // Gets the whole macro and returns a damaged copy, for faults at the line ends or the end of the
  // file that a list of lines joined with CR LF cannot express.
  std::function<std::string(const std::string& macro)> damage;
  std::size_t line;
  std::string reason;
};

// The last line is "End Sub" and CR LF. Three bytes less leave "End Su", two less "End Sub", and
// one less a CR alone at column 8, after the seven letters and space. The NUL is made with a
// count, because "\0" as a C string would be empty.
const BytesCase kBytesCases[] = {
    {"empty_file", [](const std::string&) { return std::string(); }, 0, "the file is empty"},
    {"line_feeds_alone", [](const std::string& m) { return JoinLines(SplitLines(m), "\n"); }, 1,
     "the line ends in LF without CR; every line of a macro ends in CR LF"},
    {"last_line_cut_short", [](const std::string& m) { return m.substr(0, m.size() - 3); }, 158,
     "the file ends inside the line 'End Su', before its CR LF"},
    {"last_line_without_its_line_end",
     [](const std::string& m) { return m.substr(0, m.size() - 2); }, 158,
     "the file ends inside the line 'End Sub', before its CR LF"},
    {"last_line_ends_in_cr_alone", [](const std::string& m) { return m.substr(0, m.size() - 1); },
     158, "CR without LF at column 8; every line of a macro ends in CR LF"},
    {"nul_byte", [](const std::string& m) { return std::string(1, '\0') + m; }, 1,
     "byte 0x00 at column 1 is not printable ASCII"},
    {"the_macro_twice", [](const std::string& m) { return m + m; }, 159,
     "found '" + kHeaderRule + "', expected the end of the file"},
};

void PrintTo(const BytesCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(DamagedBytes, AreRefusedWithTheirLineAndReason) {
  const MacroReading reading = ReadMacro(GetParam().damage(ReadGolden("initial.bas")));
  ASSERT_FALSE(reading.ok());
  EXPECT_EQ(reading.failure->line, GetParam().line);
  EXPECT_EQ(reading.failure->reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedBytes, ::testing::ValuesIn(kBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMacroFailure, TextNamesTheLineFirst) {
  // The extra parentheses are needed: the preprocessor doesn't see braces as grouping and would
  // split the macro's arguments at the comma inside them.
  EXPECT_EQ((MacroReadFailure{121, "found 'x', expected 'y'"}.Text()),
            "line 121: found 'x', expected 'y'");
  EXPECT_EQ((MacroReadFailure{0, "the file is empty"}.Text()), "the file is empty");
}

TEST(ReadMacroFailure, ShowsALongLineCutAndBytesOutsideAsciiAsEscapes) {
  std::vector<std::string> lines = SplitLines(ReadGolden("initial.bas"));
  lines[1 - 1] = std::string(150, 'x');
  MacroReading reading = ReadMacro(JoinLines(lines));
  ASSERT_FALSE(reading.ok());
  // 6 for "found ", 1 for the quote, 100 for the x's and 4 for the dots and closing quote: 111
  // characters. What was expected follows them and is not compared here.
  EXPECT_EQ(reading.failure->reason.substr(0, 6 + 1 + 100 + 4),
            "found '" + std::string(100, 'x') + "...'");

  // The added bytes come after a complete macro, and there the refusal is that the file should
  // have ended. Bytes outside printable ASCII are then shown as escapes, not reported by column as
  // they are inside the macro.
  reading = ReadMacro(JoinLines(SplitLines(ReadGolden("initial.bas"))) + "\xFF\x01 tail");
  ASSERT_FALSE(reading.ok());
  EXPECT_EQ(reading.failure->reason, "found '\\xFF\\x01 tail', expected the end of the file");

  // The cut counts the bytes of the file, not the characters shown for them.
  reading = ReadMacro(ReadGolden("initial.bas") + std::string(101, '\xFF'));
  ASSERT_FALSE(reading.ok());
  std::string escapes;
  // Each byte takes four characters on the screen, so the 100 bytes shown make 400 characters
  // before the dots; the 101st is cut.
  for (int i = 0; i < 100; ++i) escapes += "\\xFF";
  EXPECT_EQ(reading.failure->line, 159u);
  EXPECT_EQ(reading.failure->reason, "found '" + escapes + "...', expected the end of the file");
}

TEST(ReadMacroFailure, ShowsADamagedLineAfterTheLastEndSubWithoutItsLineEnd) {
  struct Tail {
    const char* bytes;
    const char* shown;
  };
  // A CR or LF that ends the tail is left out of what is shown, even when it is only half a line
  // end, while a CR with more text after it is shown as an escape.
  const Tail tails[] = {
      {"junk\r", "'junk'"},             // CR at the end of the file
      {"junk\n", "'junk'"},             // LF without CR
      {"ju\x7Fnk\r\n", "'ju\\x7Fnk'"},  // DEL inside a whole line
      {"junk\x7F\r", "'junk\\x7F'"},    // DEL, then CR at the end of the file
      {"ju\rnk\r\n", "'ju\\x0Dnk'"},    // a lone CR inside stays in sight
  };
  for (const Tail& tail : tails) {
    const MacroReading reading = ReadMacro(ReadGolden("initial.bas") + tail.bytes);
    // Names the tail, as the loop runs several in one test; a tail that is not refused also ends
    // the loop, and those after it are not tried.
    ASSERT_FALSE(reading.ok()) << tail.shown;
    EXPECT_EQ(reading.failure->line, 159u) << tail.shown;
    EXPECT_EQ(reading.failure->reason,
              std::string("found ") + tail.shown + ", expected the end of the file");
  }
}

}  // namespace
