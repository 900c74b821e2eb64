// Writes the fuzzer's seeds, one file per named set of choices, into the
// folder given as its argument.
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/settings_bytes.h"
#include "tests/support/choice_sets.h"

// Takes one argument, the folder, which must exist already because an ofstream creates files but
// no directories. Exit status 2 means wrong usage, 1 a file that could not be written.
int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds FOLDER\n");
    return 2;
  }
  // The names become file names as they stand, so they must differ: a repeated one would truncate
  // the earlier seed.
  const struct {
    const char* name;
    MacroSettings settings;
  } seeds[] = {
      {"initial", choice_sets::Initial()},
      {"all_checked_last_items", choice_sets::EveryBoxCheckedLastItems()},
      {"all_clear_first_items", choice_sets::EveryBoxClearFirstItems()},
      {"all_greyed_past_the_lists", choice_sets::EveryBoxGreyedPastTheLists()},
      {"modes_out_of_range", choice_sets::ModesOutOfRange()},
      {"red_void_overlap_all_add_ins", choice_sets::RedVoidOverlapAllAddIns()},
  };
  for (const auto& seed : seeds) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    // Binary mode matters because a value byte of 10 would otherwise grow to two bytes on Windows
    // and shift the members after it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << settings_bytes::ToBytes(seed.settings);
    if (!out.flush()) {
      std::fprintf(stderr, "write_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
