/*
 * Reads the expected macros kept on disk and compares them byte for byte with what a test
 * produced. A mismatch is reported as the first differing line with its control characters spelled
 * out, since a lost CR would not show in plain output. The table at the end ties each expected
 * file to the function that builds its choices, so tests can run over all the pairs.
 */
#include "tests/support/golden.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/choice_sets.h"
#include "tests/support/macro_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Visible(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return "[" + out + "]";
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps CR LF as it is on Windows. A file that cannot be opened yields an empty
  // string, not an error.
  std::ifstream in(Utf8Path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string GoldenFolder() {
  return TARNWICK_GOLDEN_DIR;
}

std::string ReadGolden(std::string_view name) {
  const std::string path = GoldenFolder() + "/" + std::string(name);
  std::string bytes = ReadFileBytes(path);
  // An empty file counts as missing too. The failure is non-fatal, so the caller goes on with an
  // empty string.
  if (bytes.empty()) ADD_FAILURE() << "missing expected file " << path;
  return bytes;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  const std::vector<std::string> want = SplitLines(expected, true);
  const std::vector<std::string> got = SplitLines(actual, true);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  std::ostringstream out;
  out << "first difference at line " << line + 1 << " (expected " << want.size() << " lines, "
      << expected.size() << " bytes; got " << got.size() << " lines, " << actual.size()
      << " bytes)\n  expected: " << (line < want.size() ? Visible(want[line]) : "<end>")
      << "\n  actual:   " << (line < got.size() ? Visible(got[line]) : "<end>");
  return out.str();
}

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  const std::string difference = FirstDifference(expected, actual);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference;
}

void PrintTo(const GoldenPair& pair, std::ostream* out) {
  *out << pair.name;
}

std::span<const GoldenPair> GoldenPairs() {
  // Static, because the returned span only points at the array. Boxes at 0 and at 2 share
  // all_clear.bas: both must give the same macro. The lambdas supply the argument that EveryBox
  // needs.
  static const GoldenPair pairs[] = {
      {"initial", "initial.bas", choice_sets::Initial},
      {"initial_apply_views", "initial_apply_views.bas", choice_sets::InitialApplyViews},
      {"all_checked_last_items", "all_checked.bas", choice_sets::EveryBoxCheckedLastItems},
      {"all_clear", "all_clear.bas", [] { return choice_sets::EveryBox(0); }},
      {"all_greyed", "all_clear.bas", [] { return choice_sets::EveryBox(2); }},
      {"modes_out_of_range_no_add_in", "modes_out_of_range.bas", choice_sets::ModesOutOfRange},
      {"red_void_overlap_all_add_ins", "second_example.bas", choice_sets::RedVoidOverlapAllAddIns},
      {"clicked_and_picked", "clicked_and_picked.bas", choice_sets::ClickedAndPicked},
  };
  return pairs;
}
