// Finds its own folder as the program does and writes that folder's path
// into "folder.txt" in it: the test copies this program into folders of its
// choosing, runs it and reads what it found.
#include <cstdio>
#include <exception>
#include <string>

#include "output_files/native_file.h"
#include "output_files/paths.h"
#include "output_files/program_folder.h"

int main() {
  try {
    const std::string folder = ExecutableFolderPath();
    native_file::FileFacts facts;
    std::FILE* out =
        native_file::OpenOwnFile(JoinFolderPath(folder, "folder.txt", kPathSeparator), facts);
    if (out == nullptr) return 2;
    const bool written = std::fwrite(folder.data(), 1, folder.size(), out) == folder.size();
    return std::fclose(out) == 0 && written ? 0 : 3;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}
