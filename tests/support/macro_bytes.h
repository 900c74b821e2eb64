// A whole macro as one string, for the tests and fuzzers that compare or read
// back its bytes rather than a file, and the macro's lines taken apart and
// put together again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "macro_writer/write_macro.h"

/// Keeps every line it is given, each ended by CR LF as in the file, and
/// remembers which lines were written in two pieces.
class MacroBytesSink : public MacroLineSink {
 public:
  void WriteLine(std::string_view first, std::string_view second) override {
    ++lines;
    if (!second.empty()) twoPieceLines.push_back(lines);
    bytes.append(first).append(second).append("\r\n");
  }
  std::string bytes;
  std::size_t lines = 0;
  std::vector<std::size_t> twoPieceLines;  // 1-based line numbers
};

/// The bytes of the macro that `settings` write.
inline std::string MacroBytes(const MacroSettings& settings) {
  MacroBytesSink sink;
  WriteMacro(settings, sink);
  return std::move(sink.bytes);
}

/// The lines of `bytes`, each ending after its LF. With `keepEnds` a line
/// keeps its end as it is (CR LF, a lone LF, or none for a last line cut
/// short); without, a CR LF or lone LF that ends it is dropped.
inline std::vector<std::string> SplitLines(std::string_view bytes, bool keepEnds = false) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t feed = bytes.find('\n', start);
    const std::size_t next = feed == std::string_view::npos ? bytes.size() : feed + 1;
    std::size_t end = next;
    if (!keepEnds && feed != std::string_view::npos) {
      end = feed > start && bytes[feed - 1] == '\r' ? feed - 1 : feed;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = next;
  }
  return lines;
}

/// `lines` with `end` after each.
inline std::string JoinLines(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes.append(line).append(end);
  return bytes;
}
