// libFuzzer target for the macro writer: any 47 values in the settings record
// give a macro of the one known shape. The shape is spelled out here line by
// line, apart from the writer's tables, so that a wrong table shows too.
//
// Input: the members of MacroSettings as fuzz/settings_bytes.h lays them out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/settings_bytes.h"
#include "macro_writer/write_macro.h"
#include "settings_window/control_table.h"
#include "settings_window/macro_settings.h"
#include "tests/support/macro_bytes.h"

namespace {

using M = MacroSettings;
using Member = std::int16_t M::*;
using settings_bytes::FromBytes;
using settings_bytes::Members;

bool IsCombo(Member member) {
  for (const ControlSpec& row : Controls()) {
    if (row.combo != nullptr && row.member == member) return true;
  }
  return false;
}

/// The same choices as the macro sees them: a box is on only at 1, and every
/// index outside a list selects nothing, whatever its value.
MacroSettings Normalised(const MacroSettings& settings) {
  MacroSettings out = settings;
  for (Member member : Members()) {
    if (!IsCombo(member)) out.*member = out.*member == 1 ? 1 : 0;
  }
  for (const ControlSpec& row : Controls()) {
    if (row.combo == nullptr) continue;
    if (row.combo->Resolve(out.*row.member) < 0) out.*row.member = INT16_MIN;
  }
  return out;
}

[[noreturn]] void Fail(const std::string& what, std::size_t lineNumber = 0,
                       std::string_view line = {}) {
  std::fprintf(stderr, "macro invariant broken: %s", what.c_str());
  if (lineNumber != 0) {
    std::fprintf(stderr, " at line %zu [%.*s]", lineNumber, static_cast<int>(line.size()),
                 line.data());
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

// ---- The shape of the main procedure -------------------------------------

/// A place in a section: one of `lines`, at least `min` and at most `max`
/// times in a row.
struct Slot {
  std::set<std::string> lines;
  int min = 1;
  int max = 1;
};
using Section = std::vector<Slot>;

Slot One(std::string line) {
  return Slot{{std::move(line)}, 1, 1};
}
Slot OneOf(std::set<std::string> lines, int min = 1) {
  return Slot{std::move(lines), min, 1};
}

std::string Keyin(std::string_view keyin, std::string_view prefix = " MbeSendCommand ") {
  return std::string(prefix) + '"' + std::string(keyin) + '"';
}

std::string Variable(std::string_view app, std::string_view variable, std::string_view value,
                     std::string_view separator = ", ") {
  return " MbeSetAppVariable \"" + std::string(app) + '"' + std::string(separator) + '"' +
         std::string(variable) + '"' + std::string(value);
}

/// "Sub Main" to the keypoint snap divisor.
Section FirstHalf() {
  Section section = {
      One("Sub Main"),
      One("Dim startPoint As MbePoint"),
      One("Dim point As MbePoint, point2 As MbePoint"),
  };
  for (int attribute = 1; attribute <= 21; ++attribute) {
    if (attribute == 13) continue;  // level symbology has no call
    const std::string call = " ViewAttribsOnOff " + std::to_string(attribute) + ",1,";
    section.push_back(OneOf({call + "0", call + "1"}));
  }
  section.push_back(One("'-------------Views Section"));
  for (int view = 8; view >= 1; --view) {
    const std::string number = std::to_string(view) + " ";
    section.push_back(OneOf({Keyin("VIEW ON " + number), Keyin("VIEW OFF " + number)}, 0));
  }
  section.push_back(One("'-----------Locks Section--------"));
  for (const char* lock :
       {"tcb->ext_locks.axis_lock", "tcb->control.unit_lock", "tcb->fbfdcn.snaplk",
        "tcb->ext_locks.association", "tcb->fbfdcn.levellk", "tcb->fbfdcn.gglk",
        "tcb->control.grid_lock", "tcb->fbfdcn.txnodelk", "tcb->cntrl1.boresite",
        "tcb->ext_locks.depthLock"}) {
    section.push_back(
        OneOf({Variable("MGDSHOOK", lock, ", 0&"), Variable("MGDSHOOK", lock, ", 1&")}));
    section.push_back(One(Keyin("LOCK ")));
  }
  Slot divisor{{}, 0, 1};
  for (int n = 1; n <= 6; ++n) divisor.lines.insert(Keyin("KY=" + std::to_string(n)));
  section.push_back(divisor);
  return section;
}

/// Values ", <from>&" to ", <to>&" with `suffix`.
std::set<std::string> Numbered(std::string_view app, std::string_view variable, int from, int to,
                               std::string_view suffix = "") {
  std::set<std::string> lines;
  for (int n = from; n <= to; ++n) {
    lines.insert(Variable(app, variable, ", " + std::to_string(n) + "&" + std::string(suffix)));
  }
  return lines;
}

/// The highlight colour to the closing "End Sub".
Section SecondHalf() {
  std::set<std::string> fence;
  for (const char* mode : {"INSIDE", "OVERLAP", "CLIP", "VOID", "VOID CLIP", "VOID OVERLAP"}) {
    fence.insert(Keyin(std::string("LOCK FENCE ") + mode));
  }
  const std::string displayMode = "savePrefs.extFlags.twoOverallWindows";
  return {
      OneOf(Numbered("DGNSET", "dgnSet.hiliteColor", 0, 9), 0),
      One("'-----------Display Mode Section--------    "),
      OneOf({Variable("USERPREF", displayMode, ", 0&", ","),
             Variable("USERPREF", displayMode, ", 1&", ",")}),
      One("'-----------Fence Mode Section--------"),
      OneOf(fence, 0),
      One("'-----------Measure Mode Section--------"),
      OneOf(Numbered(" MEASURE", "msToolSettings.measureDistance.mode", 0, 3), 0),
      OneOf({Keyin(" MEASURE DISTANCE ICON ", "    MbeSendCommand ")}, 0),
      One("'-----------Snap Mode Section--------"),
      OneOf(Numbered("MGDSHOOK", "tcb->defaultSnapMode", 1, 7, ", 255&"), 0),
      One("'-----------Application Section--------"),
      OneOf({Keyin("Accudraw Activate "), Keyin("Accudraw Quit ")}),
      OneOf({Keyin("MDL Load Infosnap")}, 0),
      OneOf({Keyin("MDL Load Robstoys")}, 0),
      OneOf({Keyin("MDL Load changeby")}, 0),
      One("'-----------Predefined Section--------"),
      One("'-----------Set Tentative Point mode to Locate--------"),
      One(Keyin("set tpmode locate")),
      One("'-----------Set Active Scale and Angle--------"),
      One(Keyin("aa=0")),
      One(Keyin("as=1")),
      One("End Sub"),
  };
}

/// Walks `section` over `lines` from `next` on; returns how many slots of
/// each matched, and leaves `next` after the section's last line.
std::vector<int> Match(const Section& section, const std::vector<std::string>& lines,
                       std::size_t& next, const char* name) {
  std::vector<int> counts;
  for (const Slot& slot : section) {
    int count = 0;
    while (count < slot.max && next < lines.size() && slot.lines.count(lines[next]) != 0) {
      ++count;
      ++next;
    }
    if (count < slot.min) {
      Fail(std::string("unexpected line in the ") + name, next + 1,
           next < lines.size() ? std::string_view(lines[next]) : "<end of macro>");
    }
    counts.push_back(count);
  }
  return counts;
}

// ---- The fixed opening ---------------------------------------------------

constexpr std::size_t kOpeningLines = 94;
constexpr std::size_t kOpeningBytes = 4147;

/// The header block and ViewAttribsOnOff as a checked-in macro holds them.
const std::string& ExpectedOpening() {
  static const std::string opening = [] {
    std::ifstream in(TARNWICK_OPENING_SOURCE, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    if (text.size() < kOpeningBytes) Fail("cannot read " TARNWICK_OPENING_SOURCE);
    return text.substr(0, kOpeningBytes);
  }();
  return opening;
}

void CheckMacro(const MacroSettings& settings, const std::string& macro) {
  // Printable ASCII in lines that end in CR LF, nothing else.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < macro.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(macro[i]);
    if (c == '\r') {
      if (i + 1 >= macro.size() || macro[i + 1] != '\n') Fail("CR without LF", lines.size() + 1);
      lines.push_back(macro.substr(start, i - start));
      start = i + 2;
      ++i;
    } else if (c == '\n') {
      Fail("LF without CR", lines.size() + 1);
    } else if (c < 0x20 || c > 0x7e) {
      Fail("byte " + std::to_string(c) + " is no printable ASCII", lines.size() + 1);
    }
  }
  if (start != macro.size()) Fail("the last line has no line end", lines.size() + 1);

  if (macro.compare(0, kOpeningBytes, ExpectedOpening()) != 0) Fail("the opening differs");
  std::size_t openingLines = 0;
  for (std::size_t i = 0; i < kOpeningBytes; ++i) openingLines += macro[i] == '\n';
  if (openingLines != kOpeningLines) Fail("the opening is not 94 lines");

  static const Section firstHalf = FirstHalf();
  static const Section secondHalf = SecondHalf();
  std::size_t next = kOpeningLines;
  const std::vector<int> first = Match(firstHalf, lines, next, "first half");
  const std::size_t secondStart = next;
  const std::vector<int> second = Match(secondHalf, lines, next, "second half");
  if (next != lines.size()) Fail("lines after the closing End Sub", next + 1, lines[next]);

  const std::size_t firstCount = secondStart - kOpeningLines;
  const std::size_t secondCount = lines.size() - secondStart;
  if (firstCount < 45 || firstCount > 54) {
    Fail("first half has " + std::to_string(firstCount) + " lines");
  }
  if (secondCount < 14 || secondCount > 22) {
    Fail("second half has " + std::to_string(secondCount) + " lines");
  }

  // Views: all eight or none, and only when they are applied. The view slots
  // follow the three opening lines, the twenty calls and the comment.
  int views = 0;
  for (std::size_t slot = 24; slot < 32; ++slot) views += first[slot];
  if (views != (settings.chkPViews == 1 ? 8 : 0)) {
    Fail(std::to_string(views) + " view lines with chkPViews " +
         std::to_string(settings.chkPViews));
  }
  // The measure value and its tool key-in come together.
  if (second[6] != second[7]) Fail("measure value and tool key-in apart");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MacroSettings settings = FromBytes(data, size);
  const std::string macro = MacroBytes(settings);
  CheckMacro(settings, macro);
  if (MacroBytes(Normalised(settings)) != macro) {
    Fail("a box other than 1 or an index outside its list changed the macro");
  }
  return 0;
}
