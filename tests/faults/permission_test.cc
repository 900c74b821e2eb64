// Folders and files the user may not write. Root ignores permissions, so the
// runs go to a scripted copy in a process of a user they apply to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierMacro = "an earlier macro\r\n";

/// The files of one row, all owned by the user that runs the copy.
class Place {
 public:
  Place(const std::string& root, Account account) : root_(root), account_(account) {}

  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  void Folder(const std::string& name, mode_t mode) {
    fs::create_directory(Path(name));
    Own(name, mode);
  }
  void File(const std::string& name, mode_t mode) {
    WriteFileBytes(Path(name), kEarlierMacro);
    Own(name, mode);
  }
  /// A file of the test's own user (root), not the copy's.
  void ForeignFile(const std::string& name, mode_t mode) {
    WriteFileBytes(Path(name), kEarlierMacro);
    ASSERT_EQ(chmod(Path(name).c_str(), mode), 0) << name;
  }

 private:
  void Own(const std::string& name, mode_t mode) {
    ASSERT_EQ(chown(Path(name).c_str(), account_.uid, account_.gid), 0) << name;
    ASSERT_EQ(chmod(Path(name).c_str(), mode), 0) << name;
  }

  std::string root_;
  Account account_;
};

// Where the run fails: opening the work file (so no window and no command),
// or delivering the macro.
enum class FailsAt { Start, Delivery };

struct PermissionCase {
  const char* name;
  std::function<void(Place&)> prepare;  // the program folder is "program"
  const char* destination;              // Save As onto it; null: Write Macro
  FailsAt failsAt;
  const char* failedPath;  // in the description
  const char* reason;
};

const PermissionCase kPermissionCases[] = {
    {"program_folder_not_writable", [](Place& p) { p.Folder("program", 0555); }, nullptr,
     FailsAt::Start, "program/MySettings.dat", "Permission denied"},
    {"work_file_read_only",
     [](Place& p) {
       p.Folder("program", 0755);
       p.File("program/MySettings.dat", 0444);
     },
     nullptr, FailsAt::Start, "program/MySettings.dat", "Permission denied"},
    {"mysettings_bas_read_only",
     [](Place& p) {
       p.Folder("program", 0755);
       p.File("program/MySettings.bas", 0444);
     },
     nullptr, FailsAt::Delivery, "program/MySettings.bas", "the file is read-only"},
    {"save_as_onto_a_read_only_file",
     [](Place& p) {
       p.Folder("program", 0755);
       p.Folder("chosen", 0755);
       p.File("chosen/read only.bas", 0444);
     },
     "chosen/read only.bas", FailsAt::Delivery, "chosen/read only.bas", "the file is read-only"},
    {"save_as_new_file_in_a_folder_not_writable",
     [](Place& p) {
       p.Folder("program", 0755);
       p.Folder("chosen", 0555);
     },
     "chosen/new.bas", FailsAt::Delivery, "chosen/new.bas", "Permission denied"},
    // Another user's file that its owner may write, in a folder the copy's
    // user may write: read-only for the user who runs the copy.
    {"save_as_onto_a_file_of_another_user",
     [](Place& p) {
       p.Folder("program", 0755);
       p.Folder("chosen", 0755);
       p.ForeignFile("chosen/theirs.bas", 0644);
     },
     "chosen/theirs.bas", FailsAt::Delivery, "chosen/theirs.bas", "the file is read-only"},
    // The file may be written, but its folder not: the macro cannot be put in
    // its place in one step, so nothing is written into it either.
    {"save_as_onto_a_writable_file_in_a_folder_not_writable",
     [](Place& p) {
       p.Folder("program", 0755);
       p.Folder("chosen", 0555);
       p.File("chosen/writable.bas", 0644);
     },
     "chosen/writable.bas", FailsAt::Delivery, "chosen/writable.bas", "Permission denied"},
};

void PrintTo(const PermissionCase& c, std::ostream* out) {
  *out << c.name;
}

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permissions, TheRunFailsNamingThePathAndChangesNothing) {
  const PermissionCase& c = GetParam();
  const std::optional<Account> account = UnprivilegedAccount();
  if (!account) GTEST_SKIP() << "no user that permissions apply to";
  if (account->uid == geteuid() && std::string(c.name) == "save_as_onto_a_file_of_another_user") {
    GTEST_SKIP() << "only root makes a file of one user and runs as another";
  }

  TempFolder folder;
  const std::string root = folder.File("row");
  fs::create_directory(root);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  // The copy runs from a folder its user may enter.
  const std::string program = folder.File("scripted_copy");
  fs::copy_file(ScriptedCopy::Program(), program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);

  Place place(root, *account);
  c.prepare(place);
  const std::string work = place.Path("program/MySettings.dat");
  const auto before = FilesUnder(root, {"program/MySettings.dat"});
  const bool workExisted = Exists(work);
  const std::string workBefore = workExisted ? ReadFileBytes(work) : "";

  ScriptedCopy run(place.Path("program"), "waiting",
                   c.destination != nullptr ? place.Path(c.destination) : "", account, program);
  const bool opened = run.StopsAt("waiting");
  if (opened) run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();

  EXPECT_EQ(outcome.status, 1);
  ASSERT_FALSE(outcome.messages.empty());
  const std::string what =
      c.failsAt == FailsAt::Start ? "Cannot open the work file" : "Cannot write the macro to";
  EXPECT_EQ(outcome.messages.back(),
            "Critical " + what + " \"" + place.Path(c.failedPath) + "\": " + c.reason);
  for (const std::string& message : outcome.messages) {
    EXPECT_NE(message.rfind("Information", 0), 0u) << message;
  }
  // A work file that cannot be opened means no window: no command is given.
  EXPECT_EQ(opened, c.failsAt != FailsAt::Start);

  EXPECT_EQ(FilesUnder(root, {"program/MySettings.dat"}), before);
  if (c.failsAt == FailsAt::Delivery) {
    EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(work)));
  } else {
    EXPECT_EQ(Exists(work), workExisted);
    EXPECT_EQ(ReadFileBytes(work), workBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Permissions, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
