// The native file layer's read of a small regular file, on every platform:
// whole and as it is, up to its limit, and refusing what is no regular file
// without waiting for it.
#include "output_files/native_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/golden.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using native_file::SmallFileResult;
using namespace std::string_literals;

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

// The walk to a folder: it holds the very folder a path leads to, through
// this user's own links too, and says why when there is none.
struct WalkCase {
  const char* name;
  /// Makes what the row walks in `top`; gives the path walked and the folder
  /// it must hold ("" when none).
  std::function<std::pair<std::string, std::string>(const TempFolder& top)> prepare;
  native_file::WalkResult result;
};

const WalkCase kWalkCases[] = {
    {"a_folder",
     [](const TempFolder& f) {
       fs::create_directories(Utf8Path(f.File("a/b")));
       return std::pair{f.File("a/b"), f.File("a/b")};
     },
     native_file::WalkResult::Reached},
    {"a_missing_folder",
     [](const TempFolder& f) {
       return std::pair{f.File("missing/b"), ""s};
     },
     native_file::WalkResult::NoFolder},
    {"a_file_on_the_way",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("file"), "x");
       return std::pair{f.File("file/b"), ""s};
     },
     native_file::WalkResult::NoFolder},
#ifndef _WIN32
    {"her_own_link_to_a_folder",
     [](const TempFolder& f) {
       fs::create_directories(f.File("a/b"));
       fs::create_symlink(f.File("a/b"), f.File("link"));
       return std::pair{f.File("link"), f.File("a/b")};
     },
     native_file::WalkResult::Reached},
    // ".." in a link's text goes up from where the link leads, as the system goes.
    {"a_link_whose_text_goes_up",
     [](const TempFolder& f) {
       fs::create_directories(f.File("a/b/c"));
       fs::create_symlink(f.File("a/b/c"), f.File("a/deep"));
       fs::create_symlink("deep/..", f.File("a/up"));
       return std::pair{f.File("a/up"), f.File("a/b")};
     },
     native_file::WalkResult::Reached},
    {"a_relative_chain_of_links",
     [](const TempFolder& f) {
       fs::create_directories(f.File("a/b"));
       fs::create_symlink("a", f.File("first"));
       fs::create_symlink("first/b", f.File("second"));
       return std::pair{f.File("second"), f.File("a/b")};
     },
     native_file::WalkResult::Reached},
    {"a_loop_of_links",
     [](const TempFolder& f) {
       fs::create_symlink("two", f.File("one"));
       fs::create_symlink("one", f.File("two"));
       return std::pair{f.File("one"), ""s};
     },
     native_file::WalkResult::Failed},
#endif
};

void PrintTo(const WalkCase& c, std::ostream* out) {
  *out << c.name;
}

class FolderWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FolderWalk, HoldsTheFolderThePathLeadsTo) {
  TempFolder top;
  const auto [path, expected] = GetParam().prepare(top);
  std::shared_ptr<const native_file::HeldFolder> held;
  EXPECT_EQ(native_file::OpenFolderUnderLinkRule(path, held), GetParam().result);
  if (expected.empty()) {
    EXPECT_EQ(held, nullptr);
    return;
  }
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->path(), path);
  EXPECT_TRUE(held->StillAtItsPath());
  // A file put into the folder meant is found in the folder held.
  WriteFileBytes(expected + "/inside.txt", "inside");
  native_file::FileFacts facts;
  ASSERT_TRUE(held->FactsAt("inside.txt", facts));
  EXPECT_EQ(facts.kind, native_file::FileKind::Regular);
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
/// The signals this thread holds back now.
sigset_t HeldBack() {
  sigset_t held;
  sigemptyset(&held);
  pthread_sigmask(SIG_BLOCK, nullptr, &held);
  return held;
}

// While a temporary name exists the signals that can be sent wait; once
// making it failed, nothing may keep them waiting, or the program could no
// longer be ended by them.
TEST(NewFileSignals, AreLetComeAgainWhenTheTemporaryNameCannotBeMade) {
  TempFolder top;
  const std::string path = top.File("gone");
  fs::create_directory(path);
  const sigset_t before = HeldBack();
  native_file::HeldFolder held(path);
  ASSERT_TRUE(held.opened());
  native_file::NewFile file(held);
  ASSERT_TRUE(file.created());
  // No name can be made in a folder that is no longer there.
  fs::remove(path);
  EXPECT_EQ(file.Replace("MySettings.bas", native_file::FileIdentity{}),
            native_file::ReplaceResult::Failed);
  const sigset_t after = HeldBack();
  std::string changed;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&after, signal) != sigismember(&before, signal)) {
      changed += " " + std::to_string(signal);
    }
  }
  EXPECT_EQ(changed, "") << "signals held back or let come by the failed name";
}
#endif

}  // namespace
