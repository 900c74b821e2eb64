// Files that are not what the program expects at its names: links, second
// names, FIFOs, devices, sockets, folders, and files that another program
// changes or swaps while the program runs. Nothing outside the program's own
// files may be emptied or replaced, and no such run may report success.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "output_files/delivery.h"
#include "output_files/file_error.h"
#include "output_files/work_file.h"
#include "tests/support/file_failure.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

/// Runs `step` and gives it a few seconds: a step that hangs (an open that
/// waits for a FIFO's reader, a copy that never ends) fails the whole run at
/// once rather than holding it up until the test runner gives up.
void WithinSeconds(const std::function<void()>& step) {
  auto done = std::async(std::launch::async, step);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "the step did not end within 10 seconds\n");
    std::_Exit(1);
  }
  done.get();
}

/// What a name is, for a comparison before and after: its kind, and the
/// bytes of a regular file or the target of a link.
std::string Describe(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(Utf8Path(path), error);
  switch (status.type()) {
    case fs::file_type::not_found:
      return "missing";
    case fs::file_type::symlink:
      return "link to " + fs::read_symlink(Utf8Path(path), error).string();
    case fs::file_type::regular:
      return "file holding " + ReadFileBytes(path);
    case fs::file_type::directory:
      return "folder";
    case fs::file_type::character:
      return "character device";
    case fs::file_type::block:
      return "block device";
    case fs::file_type::fifo:
      return "FIFO";
    case fs::file_type::socket:
      return "socket";
    default:
      return "something else";
  }
}

/// Every name in `folder` described.
std::map<std::string, std::string> DescribeAll(const std::string& folder) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(Utf8Path(folder))) {
    names[Utf8String(entry.path().filename())] = Describe(Utf8String(entry.path()));
  }
  return names;
}

/// A socket bound at a path, there while the object lives.
class Socket {
 public:
  explicit Socket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    path.copy(address.sun_path, path.size());
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() { close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

/// What a row puts at a name: false when this machine or user cannot make it.
enum class Planted { Link, LinkToNowhere, LinkToDevFull, HardLink, Fifo, Socket, Device, Folder };

struct Planting {
  bool made = false;
  std::unique_ptr<Socket> socket;
};

/// Puts `what` at `path`; `other` is a file outside the program's own,
/// which links lead to.
Planting Plant(Planted what, const std::string& path, const std::string& other) {
  Planting planting;
  switch (what) {
    case Planted::Link:
      fs::create_symlink(other, path);
      break;
    case Planted::LinkToNowhere:
      fs::create_symlink(fs::path(other).parent_path() / "missing" / "file", path);
      break;
    case Planted::LinkToDevFull:
      fs::create_symlink("/dev/full", path);
      break;
    case Planted::HardLink:
      fs::create_hard_link(other, path);
      break;
    case Planted::Fifo:
      if (mkfifo(path.c_str(), 0666) != 0) return planting;
      break;
    case Planted::Socket:
      planting.socket = std::make_unique<Socket>(path);
      if (!planting.socket->bound()) return planting;
      break;
    case Planted::Device:
      // The same device as /dev/full; only root may make one.
      if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return planting;
      break;
    case Planted::Folder:
      fs::create_directory(path);
      break;
  }
  planting.made = true;
  return planting;
}

struct RefusalCase {
  const char* name;
  Planted planted;
  const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class HostileName : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override {
    fs::create_directory(program);
    WriteFileBytes(other, "someone else's thesis\r\n");
  }
  TempFolder folder;
  std::string program = folder.File("program");
  std::string other = folder.File("thesis.txt");
};

// The work file: anything but a regular file of one name is refused before
// a byte anywhere is changed, and opening it never waits.
const RefusalCase kWorkFileCases[] = {
    {"link_to_another_file", Planted::Link, "it is a link, not a file of its own"},
    {"link_to_nothing", Planted::LinkToNowhere, "it is a link, not a file of its own"},
    {"link_to_dev_full", Planted::LinkToDevFull, "it is a link, not a file of its own"},
    {"second_name_of_another_file", Planted::HardLink, "it has another name (a hard link)"},
    {"fifo", Planted::Fifo, "it is a FIFO (a named pipe), not a file"},
    {"socket", Planted::Socket, "it is a socket, not a file"},
    {"device", Planted::Device, "it is a device, not a file"},
    {"folder", Planted::Folder, "it is a folder"},
};

using WorkFileName = HostileName;

TEST_P(WorkFileName, IsRefusedAndNothingChanges) {
  const std::string work = program + "/MySettings.dat";
  const Planting planting = Plant(GetParam().planted, work, other);
  if (!planting.made) GTEST_SKIP() << "this user cannot make it here";
  const auto before = DescribeAll(folder.path());
  const auto beforeProgram = DescribeAll(program);
  std::string message;
  WithinSeconds([&] { message = FailureOf([&] { WorkFile opened(work); }); });
  EXPECT_EQ(message, "Cannot open the work file \"" + work + "\": " + GetParam().reason);
  EXPECT_EQ(DescribeAll(folder.path()), before);
  EXPECT_EQ(DescribeAll(program), beforeProgram);
  EXPECT_EQ(Describe("/dev/full"), "character device");
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkFileName, ::testing::ValuesIn(kWorkFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// MySettings.bas: a link there is replaced by the macro (see
// delivery tests); anything else that is no regular file is refused.
const RefusalCase kOwnFileCases[] = {
    {"fifo", Planted::Fifo, "it is a FIFO (a named pipe), not a file"},
    {"socket", Planted::Socket, "it is a socket, not a file"},
    {"device", Planted::Device, "it is a device, not a file"},
    {"folder", Planted::Folder, "it is a folder"},
};

using OwnMacroName = HostileName;

TEST_P(OwnMacroName, IsRefusedAndNothingChanges) {
  const std::string bas = program + "/MySettings.bas";
  const Planting planting = Plant(GetParam().planted, bas, other);
  if (!planting.made) GTEST_SKIP() << "this user cannot make it here";
  WorkFile work(program + "/MySettings.dat");
  work.WriteLine("End Sub");
  work.Flush();
  const auto before = DescribeAll(folder.path());
  const auto beforeProgram = DescribeAll(program);
  std::string message;
  WithinSeconds([&] { message = FailureOf([&] { DeliverMacro(work, bas); }); });
  EXPECT_EQ(message, "Cannot write the macro to \"" + bas + "\": " + GetParam().reason);
  EXPECT_EQ(DescribeAll(folder.path()), before);
  EXPECT_EQ(DescribeAll(program), beforeProgram);  // no twin left either
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnMacroName, ::testing::ValuesIn(kOwnFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name chosen in Save As may be a link the user made, followed only to a
// regular file; the link is made in the user's folder to what the row puts
// in the program folder.
const RefusalCase kChosenCases[] = {
    {"link_to_a_fifo", Planted::Fifo, "it is a FIFO (a named pipe), not a file"},
    {"link_to_a_socket", Planted::Socket, "it is a socket, not a file"},
    {"link_to_a_device", Planted::Device, "it is a device, not a file"},
    {"link_to_a_folder", Planted::Folder, "it is a folder"},
    {"link_to_nothing", Planted::LinkToNowhere, "it is a link that leads to no file"},
};

using ChosenLink = HostileName;

TEST_P(ChosenLink, IsRefusedAndNothingChanges) {
  const std::string thing = program + "/thing";
  const Planting planting = Plant(GetParam().planted, thing, other);
  if (!planting.made) GTEST_SKIP() << "this user cannot make it here";
  const std::string chosen = folder.File("chosen.bas");
  fs::create_symlink(thing, chosen);
  WorkFile work(program + "/MySettings.dat");
  work.WriteLine("End Sub");
  const Destination destination = ChosenDestination(chosen);
  work.Flush();
  const auto before = DescribeAll(folder.path());
  const auto beforeProgram = DescribeAll(program);
  std::string message;
  WithinSeconds([&] { message = FailureOf([&] { DeliverMacro(work, destination); }); });
  EXPECT_EQ(message, "Cannot write the macro to \"" + chosen + "\": " + GetParam().reason);
  EXPECT_EQ(DescribeAll(folder.path()), before);
  EXPECT_EQ(DescribeAll(program), beforeProgram);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChosenLink, ::testing::ValuesIn(kChosenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link at MySettings.bas is replaced by a file with the usual permissions,
// not the link's own (every bit set), and what it leads to stays as it was:
// a device, or a read-only file that is no business of the link's name.
struct LinkTargetCase {
  const char* name;
  std::function<std::string(const TempFolder&)> target;  // made, and given for the link
};

const LinkTargetCase kLinkTargetCases[] = {
    {"to_a_device", [](const TempFolder&) { return std::string("/dev/null"); }},
    {"to_a_read_only_file",
     [](const TempFolder& folder) {
       std::string target = folder.File("kept.bas");
       WriteFileBytes(target, "a file kept read-only\r\n");
       fs::permissions(target, fs::perms(0444));
       return target;
     }},
};

void PrintTo(const LinkTargetCase& c, std::ostream* out) {
  *out << c.name;
}

class OwnMacroLink : public ::testing::TestWithParam<LinkTargetCase> {};

TEST_P(OwnMacroLink, IsReplacedByTheMacroWithNoModeFromTheLink) {
  TempFolder folder;
  const std::string target = GetParam().target(folder);
  const std::string before = Describe(target);
  const std::string bas = folder.File("MySettings.bas");
  fs::create_symlink(target, bas);
  const mode_t mask = umask(022);
  std::string failure;
  {
    WorkFile work(folder.File("MySettings.dat"));
    work.WriteLine("End Sub");
    failure = FailureOf([&] { DeliverMacro(work, bas); });
  }
  umask(mask);
  EXPECT_EQ(failure, "no failure");
  EXPECT_EQ(Describe(bas), "file holding End Sub\r\n");
  EXPECT_EQ(fs::status(bas).permissions() & fs::perms::mask, fs::perms(0644));
  EXPECT_EQ(Describe(target), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnMacroLink, ::testing::ValuesIn(kLinkTargetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program writes to the work file while the window is open, or puts
// another file at its name: the macro is not delivered, and the failure says
// why. (On Windows the lock keeps every other writer out.)
struct ChangeCase {
  const char* name;
  std::function<void(const std::string& work)> change;
};

const ChangeCase kChangeCases[] = {
    {"bytes_appended",
     [](const std::string& work) {
       std::ofstream(work, std::ios::app) << "Shell \"rm -rf ~\"\r\n";
     }},
    {"a_byte_changed",
     [](const std::string& work) {
       std::fstream file(work, std::ios::in | std::ios::out | std::ios::binary);
       file.seekp(2);
       file.put('X');
     }},
    {"cut_short", [](const std::string& work) { fs::resize_file(work, 4); }},
    {"another_file_put_at_its_name",
     [](const std::string& work) {
       const std::string other = work + ".other";
       WriteFileBytes(other, "Sub Main\r\nEnd Sub\r\n");
       fs::rename(other, work);
     }},
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class ChangedWorkFile : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedWorkFile, DeliversNothing) {
  TempFolder folder;
  const std::string work = folder.File("MySettings.dat");
  const std::string bas = folder.File("MySettings.bas");
  WriteFileBytes(bas, "an earlier macro\r\n");
  WorkFile file(work);
  file.WriteLine("Sub Main");
  file.WriteLine("End Sub");
  file.Flush();
  GetParam().change(work);
  EXPECT_EQ(FailureOf([&] { DeliverMacro(file, bas); }),
            "Cannot copy the work file \"" + work + "\": it was changed by another program");
  EXPECT_EQ(ReadFileBytes(bas), "an earlier macro\r\n");
  EXPECT_EQ(DescribeAll(folder.path()).size(), 2u) << "a twin was left";
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangedWorkFile, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

#endif  // !_WIN32

// Whatever the platform says of the file at the work file's name, only a
// regular file of one name passes: these rows stand for what Wine cannot
// make for real (a reparse point, a device).
struct FactsCase {
  const char* name;
  native_file::FileKind kind;
  std::uint64_t links;
  const char* refusal;  // empty: the work file may be it
};

const FactsCase kFactsCases[] = {
    {"regular_file", native_file::FileKind::Regular, 1, ""},
    {"second_name", native_file::FileKind::Regular, 2, "it has another name (a hard link)"},
    {"link", native_file::FileKind::Link, 1, "it is a link, not a file of its own"},
    {"device", native_file::FileKind::Device, 1, "it is a device, not a file"},
    {"fifo", native_file::FileKind::Fifo, 1, "it is a FIFO (a named pipe), not a file"},
    {"socket", native_file::FileKind::Socket, 1, "it is a socket, not a file"},
    {"folder", native_file::FileKind::Folder, 1, "it is a folder"},
    {"something_else", native_file::FileKind::Other, 1, "it is not a file"},
};

TEST(WorkFileRefusal, OnlyARegularFileOfOneNamePasses) {
  for (const FactsCase& c : kFactsCases) {
    native_file::FileFacts facts;
    facts.kind = c.kind;
    facts.links = c.links;
    EXPECT_EQ(WorkFileRefusal(facts), c.refusal) << c.name;
  }
}

}  // namespace
