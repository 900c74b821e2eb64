// A whole macro as one string, for the tests and fuzzers that compare or read
// back its bytes rather than a file.
#pragma once

#include <string>
#include <string_view>

#include "macro_writer/write_macro.h"

/// Keeps every line it is given, each ended by CR LF as in the file.
class MacroBytesSink : public MacroLineSink {
 public:
  void WriteLine(std::string_view first, std::string_view second) override {
    bytes.append(first).append(second).append("\r\n");
  }
  std::string bytes;
};

/// The bytes of the macro that `settings` write.
inline std::string MacroBytes(const MacroSettings& settings) {
  MacroBytesSink sink;
  WriteMacro(settings, sink);
  return std::move(sink.bytes);
}
