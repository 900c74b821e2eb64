#include "tests/support/golden.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> SplitKeepingEnds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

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
  std::ifstream in(Utf8Path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ReadGolden(std::string_view name) {
  const std::string path = std::string(TARNWICK_GOLDEN_DIR) + "/" + std::string(name);
  std::string bytes = ReadFileBytes(path);
  if (bytes.empty()) ADD_FAILURE() << "missing expected file " << path;
  return bytes;
}

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const std::vector<std::string> want = SplitKeepingEnds(expected);
  const std::vector<std::string> got = SplitKeepingEnds(actual);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  auto result = ::testing::AssertionFailure();
  result << "first difference at line " << line + 1 << " (expected " << want.size() << " lines, "
         << expected.size() << " bytes; got " << got.size() << " lines, " << actual.size()
         << " bytes)\n  expected: " << (line < want.size() ? Visible(want[line]) : "<end>")
         << "\n  actual:   " << (line < got.size() ? Visible(got[line]) : "<end>");
  return result;
}
