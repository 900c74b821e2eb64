// The native file layer's read of a small regular file, on every platform:
// whole and as it is, up to its limit, and refusing what is no regular file
// without waiting for it.
#include "output_files/native_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using native_file::SmallFileResult;

// GoogleTest builds a new fixture for each test, so no test sees the folder or the buffer of
// another.
class SmallFile : public ::testing::Test {
 protected:
  SmallFileResult Read(const std::string& path) {
    return native_file::ReadSmallRegularFile(path, kLargestEarlierMacro, bytes);
  }
  TempFolder folder;
  // Starts with content, so that a read which appends to the buffer or leaves it untouched shows
  // up in the comparisons.
  std::string bytes = "left over";
};

TEST_F(SmallFile, ReadsARegularFileWholeAndAsItIs) {
  using namespace std::string_literals;
  // The s suffix keeps what follows the embedded null, where a plain literal would end the string.
  // The bare LF and the \xFF byte would reveal a conversion of line ends or characters.
  const std::string content = "line\r\nbare\n\0 \xFF end"s;
  WriteFileBytes(folder.File("m.bas"), content);
  ASSERT_EQ(Read(folder.File("m.bas")), SmallFileResult::Read);
  EXPECT_EQ(bytes, content);
}

TEST_F(SmallFile, TakesExactlyTheLimitAndRefusesOneByteMore) {
  WriteFileBytes(folder.File("limit"), std::string(kLargestEarlierMacro, 'x'));
  ASSERT_EQ(Read(folder.File("limit")), SmallFileResult::Read);
  EXPECT_EQ(bytes.size(), kLargestEarlierMacro);

  WriteFileBytes(folder.File("over"), std::string(kLargestEarlierMacro + 1, 'x'));
  EXPECT_EQ(Read(folder.File("over")), SmallFileResult::TooLarge);
  // The buffer held the whole file of the read before, so a refusal has to empty it and may not
  // leave old or partial bytes.
  EXPECT_EQ(bytes, "");
}

TEST_F(SmallFile, AFolderIsNoRegularFile) {
  fs::create_directory(Utf8Path(folder.File("folder.bas")));
  EXPECT_EQ(Read(folder.File("folder.bas")), SmallFileResult::NotRegular);
}

TEST_F(SmallFile, AMissingFileFailsWithTheSystemsReason) {
  EXPECT_EQ(Read(folder.File("missing.bas")), SmallFileResult::Failed);
  EXPECT_EQ(native_file::LastErrorText(), system_reasons::MissingFile());
}

TEST_F(SmallFile, ANameInAnyScriptIsRead) {
  // The escapes are the UTF-8 bytes of é, ß and a Chinese character, which take two, two and three
  // bytes.
  const std::string name = "Macro \xC3\xA9 \xC3\x9F \xE6\xBC\xA2.bas";
  WriteFileBytes(folder.File(name), "bytes");
  ASSERT_EQ(Read(folder.File(name)), SmallFileResult::Read);
  EXPECT_EQ(bytes, "bytes");
}

TEST_F(SmallFile, ReadingChangesNothingOfTheFile) {
  const std::string path = folder.File("m.bas");
  WriteFileBytes(path, "an earlier macro\r\n");
  // Set back an hour, so that a write during the read would stamp a clearly different time even
  // where file times are coarse.
  const auto written = fs::last_write_time(Utf8Path(path)) - std::chrono::hours(1);
  fs::last_write_time(Utf8Path(path), written);
  ASSERT_EQ(Read(path), SmallFileResult::Read);
  EXPECT_EQ(ReadFileBytes(path), "an earlier macro\r\n");
  EXPECT_EQ(fs::last_write_time(Utf8Path(path)), written);
}

#ifdef _WIN32
TEST_F(SmallFile, ADeviceIsNoRegularFile) {
  EXPECT_EQ(Read("NUL"), SmallFileResult::NotRegular);
}
#else
TEST_F(SmallFile, ADeviceIsNoRegularFile) {
  // This device opens without trouble and reads as empty, so without a check of its kind it would
  // pass for an empty regular file.
  EXPECT_EQ(Read("/dev/null"), SmallFileResult::NotRegular);
}

TEST_F(SmallFile, ATerminalThatCannotBeOpenedIsNoRegularFile) {
  // A new terminal stays locked to everyone until its owner unlocks it:
  // opening it fails with "Input/output error".
  const int owner = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(owner, 0);
  ASSERT_EQ(grantpt(owner), 0);
  char terminal[64];
  ASSERT_EQ(ptsname_r(owner, terminal, sizeof terminal), 0);
  // The answer is NotRegular and not Failed, so the kind has to be reported even though the
  // terminal cannot be opened.
  EXPECT_EQ(Read(terminal), SmallFileResult::NotRegular);
  close(owner);
}

TEST_F(SmallFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = folder.File("fifo.bas");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, so the read gets its own
  // thread and the wait for it is limited to 10 seconds.
  auto reading = std::async(std::launch::async, [&] { return Read(fifo); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the waiting open go, so that the test can end, and fail.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // The open gives -1 if no reader is waiting any more. Closing gives a released read its end of
    // file, which matters because the future's destructor waits for that read before the test can
    // return.
    if (writer >= 0) close(writer);
    FAIL() << "the read waited for a writer of the FIFO";
  }
  EXPECT_EQ(reading.get(), SmallFileResult::NotRegular);
}
#endif

}  // namespace
