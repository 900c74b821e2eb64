// Writes the macro of random choices the window can hold into a file, for the
// end-to-end tests that start the program from it: every enabled box clear
// or checked, the disabled ones clear, every combo box at no item or one of
// its items. Usage: random_macro SEED PATH
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "settings_window/control_table.h"
#include "tests/support/macro_bytes.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: random_macro SEED PATH\n");
    return 2;
  }
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
  MacroSettings settings;
  for (const ControlSpec& row : Controls()) {
    if (row.member == nullptr) continue;
    if (row.combo != nullptr) {
      const int last = static_cast<int>(row.combo->size()) - 1;
      settings.*row.member =
          static_cast<std::int16_t>(std::uniform_int_distribution<int>(-1, last)(random));
    } else if (row.enabled) {
      settings.*row.member =
          static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 1)(random));
    }
  }
  const std::string macro = MacroBytes(settings);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 3;
  const bool written = std::fwrite(macro.data(), 1, macro.size(), out) == macro.size();
  return std::fclose(out) == 0 && written ? 0 : 3;
}
