// libFuzzer target for the reader of earlier macros: any bytes go into
// ReadMacro without a crash; a refusal names a line of the input; whatever it
// accepts, WriteMacro writes back byte for byte, and that reads again as the
// same choices. The check of what the window can hold runs on every reading.
//
// Random bytes seldom come near a macro, so each input is read twice: as it
// is, and as a small damage to a macro the writer wrote. For the second, the
// input's first 94 bytes are a record (as settings_bytes.h reads it, the
// writer fuzzer's seeds among them), and every 4 bytes after them
// one edit of that record's macro (the first few of them): what (delete, insert, replace a byte, or
// double a line), where (16 bits, modulo the macro's length) and which byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/settings_bytes.h"
#include "macro_writer/read_macro.h"
#include "macro_writer/write_macro.h"
#include "settings_window/window_can_hold.h"
#include "tests/support/macro_bytes.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "reader invariant broken: %s\n", what);
  std::abort();
}

void Check(std::string_view bytes) {
  const MacroReading reading = ReadMacro(bytes);
  if (!reading.ok()) {
    std::size_t lines = 1;
    for (char c : bytes) lines += c == '\n';
    if (reading.failure->reason.empty()) Fail("a refusal without a reason");
    if (reading.failure->line > lines + 1) Fail("a refusal beyond the last line");
    if (reading.failure->line == 0 && !bytes.empty())
      Fail("a refusal of a file with bytes at no line");
    return;
  }
  const std::string written = MacroBytes(reading.settings);
  if (written != bytes) Fail("an accepted macro writes back to other bytes");
  const MacroReading again = ReadMacro(written);
  if (!again.ok() || !(again.settings == reading.settings)) Fail("a written macro reads otherwise");
  if (const auto refusal = CheckWindowCanHold(reading); refusal && refusal->reason.empty()) {
    Fail("a refusal of the window without a reason");
  }
}

/// A few edits make every damage; more would only slow the search.
constexpr std::size_t kMostEdits = 8;

/// The macro of the record in `data`, damaged by its first edits after it.
std::string DamagedMacro(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 2 * settings_bytes::kMemberCount;
  std::string macro = MacroBytes(settings_bytes::FromBytes(data, size));
  const std::size_t lastEdit = at + 4 * kMostEdits;
  for (; at + 4 <= size && at < lastEdit && !macro.empty(); at += 4) {
    const std::size_t where = (data[at + 1] | data[at + 2] << 8) % macro.size();
    const char byte = static_cast<char>(data[at + 3]);
    switch (data[at] % 4) {
      case 0:
        macro.erase(where, 1);
        break;
      case 1:
        macro.insert(where, 1, byte);
        break;
      case 2:
        macro[where] = byte;
        break;
      default: {
        const std::size_t start =
            macro.rfind('\n', where) == std::string::npos ? 0 : macro.rfind('\n', where) + 1;
        const std::size_t end = macro.find('\n', where);
        if (end != std::string::npos) macro.insert(start, macro.substr(start, end + 1 - start));
        break;
      }
    }
  }
  return macro;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  Check(DamagedMacro(data, size));
  return 0;
}
