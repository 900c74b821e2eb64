// Writes the macro of random choices the window can hold into a file, for the
// end-to-end tests that start the program from it: every enabled box clear
// or checked, the disabled ones clear, every combo box at no item or one of
// its items. Usage: random_macro SEED PATH
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "macro_writer/write_macro.h"
#include "settings_window/control_table.h"

namespace {

class FileSink : public MacroLineSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void WriteLine(std::string_view first, std::string_view second) override {
    std::string line(first);
    line.append(second).append("\r\n");
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) std::exit(3);
  }

 private:
  std::FILE* file_;
};

}  // namespace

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
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 3;
  FileSink sink(out);
  WriteMacro(settings, sink);
  return std::fclose(out) == 0 ? 0 : 3;
}
