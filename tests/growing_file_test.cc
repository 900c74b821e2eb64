// An earlier macro that grows while it is read, by a file written at the
// moment the program reads it: this test program puts its own read() in
// front of the system's (the seam), and the first read of the watched file
// appends to it before it reads.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "app/start_arguments.h"
#include "output_files/native_file.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

/// The file that grows, by device and inode, and what is added to it.
struct Growth {
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
  std::string tail;  // appended at the first read
  bool armed = false;
  int grew = 0;  // how often it grew
};
Growth gGrowth;

/// Makes the file at `path` grow by `tail` when it is first read.
void GrowWhenRead(const std::string& path, const std::string& tail) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  gGrowth = Growth{st.st_dev, st.st_ino, path, tail, true, 0};
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  using Read = ssize_t(int, void*, std::size_t);
  static auto* next = reinterpret_cast<Read*>(dlsym(RTLD_NEXT, "read"));
  if (gGrowth.armed) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_dev == gGrowth.device && st.st_ino == gGrowth.inode) {
      gGrowth.armed = false;
      const int writer = open(gGrowth.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (writer >= 0) {
        if (write(writer, gGrowth.tail.data(), gGrowth.tail.size()) ==
            static_cast<ssize_t>(gGrowth.tail.size())) {
          ++gGrowth.grew;
        }
        close(writer);
      }
    }
  }
  return next(fd, buffer, count);
}

namespace {

TEST(GrowingFile, PastTheLimitWhileReadIsTooLargeAndNothingIsKept) {
  TempFolder folder;
  const std::string path = folder.File("m.bas");
  WriteFileBytes(path, std::string(kLargestEarlierMacro, 'x'));
  GrowWhenRead(path, "y");
  std::string bytes = "left over";
  EXPECT_EQ(native_file::ReadSmallRegularFile(path, kLargestEarlierMacro, bytes),
            native_file::SmallFileResult::TooLarge);
  EXPECT_EQ(gGrowth.grew, 1) << "the file did not grow while it was read";
  EXPECT_EQ(bytes, "");
}

// The macro of 64 KiB is one that the reader takes as far as its size goes;
// grown while read, it is refused as too large.
TEST(GrowingFile, AnEarlierMacroGrownPastTheLimitWhileReadIsRefused) {
  TempFolder folder;
  const std::string path = folder.File("grows.bas");
  const std::string macro = ReadGolden("initial.bas");
  WriteFileBytes(path, macro + std::string(kLargestEarlierMacro - macro.size(), ' '));
  GrowWhenRead(path, " ");
  const EarlierMacro earlier = ReadEarlierMacro(path);
  EXPECT_EQ(gGrowth.grew, 1) << "the file did not grow while it was read";
  EXPECT_FALSE(earlier.choices);
  EXPECT_EQ(earlier.failure, "Cannot read the macro \"" + path +
                                 "\": it is larger than 64 KiB, which no macro of Tarnwick is");
}

// Grown within the limit, it is read with what was added: here a line after
// its end.
TEST(GrowingFile, AnEarlierMacroGrownWithinTheLimitIsReadWhole) {
  TempFolder folder;
  const std::string path = folder.File("grows.bas");
  WriteFileBytes(path, ReadGolden("initial.bas"));
  GrowWhenRead(path, "End Sub\r\n");
  const EarlierMacro earlier = ReadEarlierMacro(path);
  EXPECT_EQ(gGrowth.grew, 1) << "the file did not grow while it was read";
  EXPECT_FALSE(earlier.choices);
  EXPECT_EQ(earlier.failure, "Cannot start from \"" + path +
                                 "\", which is not a macro that Tarnwick writes: line 159: found "
                                 "'End Sub', expected the end of the file");
}

}  // namespace
