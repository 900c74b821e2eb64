// Finds its own folder as the program does and writes that folder's path
// into "folder.txt" in it: the test copies this program into folders of its
// choosing, runs it and reads what it found. Its arguments, as the program
// takes them, go one a line into "arguments.txt" beside it.
#include <cstdio>
#include <exception>
#include <string>

#include "output_files/native_file.h"
#include "output_files/program_folder.h"

namespace {

bool WriteBeside(const std::string& folder, const char* name, const std::string& text) {
  native_file::FileFacts facts;
  const native_file::HeldFolder held(folder);
  std::FILE* out = native_file::OpenOwnFile(held, name, facts);
  if (out == nullptr) return false;
  if (!native_file::Truncate(out)) {
    std::fclose(out);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    const std::string folder = ExecutableFolderPath();
    if (!WriteBeside(folder, "folder.txt", folder)) return 2;
    std::string arguments;
    for (const std::string& argument : native_file::ProgramArguments(argc, argv)) {
      arguments += argument + "\n";
    }
    return WriteBeside(folder, "arguments.txt", arguments) ? 0 : 3;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}
