// A full disk under the work file or under the destination, made for real:
// a small file system mounted for the test and filled. (A link to /dev/full
// no longer serves: the work file is never a link.) And a file system that
// reports its write errors only when the file is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output_files/commands.h"
#include "tests/faults/fault_support.h"
#include "tests/support/fake_services.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierMacro = "an earlier macro\r\n";
constexpr const char* kNoSpace = "No space left on device";

/// A 64 KiB file system mounted on `path` in a mount namespace of this
/// process's own, so that nothing of it outlives the test.
class SmallDisk {
 public:
  explicit SmallDisk(std::string path) : path_(std::move(path)) {
    fs::create_directory(path_);
    if (geteuid() != 0) {
      failure_ = "only root may mount a file system";
      return;
    }
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
      failure_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
      return;
    }
    if (mount("tarnwick-test", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      failure_ = std::string("cannot mount a small disk: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }

  const std::string& failure() const { return failure_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  /// Fills the disk, then frees `room` bytes of it again.
  void Fill(off_t room) {
    const int fd = open(File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (ssize_t written; (written = write(fd, block.data(), block.size())) > 0;) size += written;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(ftruncate(fd, size > room ? size - room : 0), 0);
    close(fd);
  }

 private:
  std::string path_;
  std::string failure_;
  bool mounted_ = false;
};

// Which file the full disk stops: the work file as the macro is written, or
// the macro's twin beside the destination.
enum class Stopped { WorkFile, Macro };

struct FullDiskCase {
  const char* name;
  bool workFileOnDisk;     // else the program folder is an ordinary one
  bool saveAs;             // else Write Macro onto MySettings.bas
  bool destinationExists;  // with earlier bytes, made before the disk fills
  off_t room;              // what is left free on the small disk
  Stopped stopped;
};

const FullDiskCase kFullDiskCases[] = {
    {"save_as_over_an_earlier_file", false, true, true, 0, Stopped::Macro},
    {"save_as_new_file", false, true, false, 0, Stopped::Macro},
    {"save_as_with_room_for_part_of_the_macro", false, true, true, 4096, Stopped::Macro},
    {"program_folder_on_the_full_disk", true, false, true, 0, Stopped::WorkFile},
    {"program_folder_with_room_for_part_of_the_macro", true, false, true, 4096, Stopped::WorkFile},
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
  *out << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
 protected:
  TempFolder folder;
};

TEST_P(FullDisk, FailsNamingThePathAndLeavesTheDestinationAsItWas) {
  const FullDiskCase& c = GetParam();
  SmallDisk disk(folder.File("disk"));
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const std::string programFolder = c.workFileOnDisk ? folder.File("disk") : folder.File("program");
  fs::create_directories(programFolder);
  const std::string work = programFolder + "/MySettings.dat";
  const std::string destination =
      c.saveAs ? folder.File("disk/chosen macro.bas") : programFolder + "/MySettings.bas";
  if (c.destinationExists) WriteFileBytes(destination, kEarlierMacro);
  disk.Fill(c.room);
  const auto before = FilesUnder(folder.path(), {"program/MySettings.dat", "disk/MySettings.dat"});

  FakeMessages messages;
  FakeSaveDialog dialog;
  dialog.nextFileName = destination;
  if (c.destinationExists) messages.answers.push_back(MessageAnswer::Yes);
  FakeProgramFolder program(programFolder);
  FakeProgramEnd end;
  MacroCommands commands(Services{messages, dialog, program, end});
  ASSERT_TRUE(commands.OpenWorkFile());
  if (c.saveAs) {
    commands.mnuSaveasClick(MacroSettings{});
  } else {
    commands.mnuWriteClick(MacroSettings{});
  }

  ASSERT_FALSE(messages.shown.empty());
  for (const ShownMessage& shown : messages.shown) {
    EXPECT_NE(shown.icon, MessageIcon::Information) << shown.text;
  }
  const std::string expected =
      c.stopped == Stopped::WorkFile
          ? "Cannot write the work file \"" + work + "\": " + kNoSpace
          : "Cannot write the macro to \"" + destination + "\": " + kNoSpace;
  EXPECT_EQ(messages.shown.back().text, expected);
  EXPECT_EQ(messages.shown.back().icon, MessageIcon::Critical);
  EXPECT_EQ(end.statuses, std::vector<int>{1});

  // Every file is as it was, no twin is left, and the work file holds the
  // complete macro or, when it was the one that could not be written, a
  // beginning of it.
  EXPECT_EQ(FilesUnder(folder.path(), {"program/MySettings.dat", "disk/MySettings.dat"}), before);
  const std::string macro = ReadGolden("initial.bas");
  const std::string written = ReadFileBytes(work);
  if (c.stopped == Stopped::WorkFile) {
    EXPECT_LT(written.size(), macro.size());
    EXPECT_EQ(written, macro.substr(0, written.size()));
  } else {
    EXPECT_TRUE(SameBytes(macro, written));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file system that takes the bytes and says only at the close that it could
// not keep them (a network file system, a quota met on its server): a run
// whose work file reports so at its close fails naming it, never with the
// success message, and the destination holds its earlier bytes or the whole
// macro, never a part of it.
struct CloseCase {
  const char* name;
  const char* destination;  // chosen through Save As, or "" for Write Macro
};

const CloseCase kCloseCases[] = {
    {"write_macro", ""},
    {"save_as", "chosen.bas"},
};

void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class WriteErrorAtClose : public ::testing::TestWithParam<CloseCase> {
 protected:
  void TearDown() override { unsetenv("TARNWICK_CLOSE_FAILS"); }
  TempFolder folder;
};

TEST_P(WriteErrorAtClose, OfTheWorkFileFailsTheRun) {
  const CloseCase& c = GetParam();
  const std::string destination =
      folder.File(*c.destination == '\0' ? "MySettings.bas" : c.destination);
  WriteFileBytes(destination, kEarlierMacro);
  setenv("TARNWICK_CLOSE_FAILS", "1", 1);
  ScriptedCopy run(folder.path(), "-", *c.destination == '\0' ? "" : destination);
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 1);
  ASSERT_FALSE(outcome.messages.empty());
  EXPECT_EQ(outcome.messages.back(), "Critical Cannot write the work file \"" +
                                         folder.File("MySettings.dat") + "\": Input/output error");
  for (const std::string& message : outcome.messages) {
    EXPECT_EQ(message.rfind("Information", 0), std::string::npos) << message;
  }
  const std::string left = ReadFileBytes(destination);
  EXPECT_TRUE(left == kEarlierMacro || SameBytes(ReadGolden("initial.bas"), left));
}

INSTANTIATE_TEST_SUITE_P(Rows, WriteErrorAtClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
