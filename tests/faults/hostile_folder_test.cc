// A program folder shared by a group (mode 2775): another member of the group
// plants links and second names there, or swaps the chosen file while the
// victim is asked about it. The victim, here "nobody", runs the program; the
// other member is the test itself. None of the victim's own files may change,
// and what he planted at the program's names sends her files to her own data
// folder, where her macro is written; what he planted is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/faults/fault_support.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The folders of one row: "home", the victim's own, "shared", the program
// folder of the group, and "data", the victim's data folder (XDG_DATA_HOME).
struct Folders {
  std::string home;
  std::string shared;
  std::string data;
};

struct HostileCase {
  const char* name;
  std::function<void(const Folders&)> plant;  // before the run
  const char* destination;                    // in "shared", for Save As; null: Write Macro
  const char* stop;                           // where the run waits for `meanwhile`
  std::function<void(const Folders&)> meanwhile;
  const char* message;  // the last one shown, after "<icon> "; "%s" stands for "shared"
  int status;
  bool toDataFolder = false;  // "%s" stands for her folder in "data", where her files went
};

const HostileCase kHostileCases[] = {
    {"work_file_and_macro_linked_to_the_victims_files",
     [](const Folders& f) {
       fs::create_symlink(f.home + "/thesis.txt", f.shared + "/MySettings.dat");
       fs::create_symlink(f.home + "/notes.txt", f.shared + "/MySettings.bas");
     },
     nullptr, "-", nullptr, "Information Macro has been written to %s/MySettings.bas", 0, true},
    {"work_file_a_second_name_of_the_victims_file",
     [](const Folders& f) {
       fs::create_hard_link(f.home + "/thesis.txt", f.shared + "/MySettings.dat");
     },
     nullptr, "-", nullptr, "Information Macro has been written to %s/MySettings.bas", 0, true},
    {"macro_linked_to_the_victims_file",
     [](const Folders& f) {
       fs::create_symlink(f.home + "/notes.txt", f.shared + "/MySettings.bas");
     },
     nullptr, "-", nullptr, "Information Macro has been written to %s/MySettings.bas", 0, true},
    {"chosen_file_swapped_for_a_link_while_asked",
     [](const Folders& f) { WriteFileBytes(f.shared + "/chosen.bas", "asked about\r\n"); },
     "chosen.bas", "question",
     [](const Folders& f) {
       fs::rename(f.shared + "/chosen.bas", f.shared + "/chosen.old");
       fs::create_symlink(f.home + "/notes.txt", f.shared + "/chosen.bas");
     },
     "Critical Cannot write the macro to \"%s/chosen.bas\": it was replaced after it was chosen",
     1},
    {"free_name_taken_by_a_link_after_the_choice", [](const Folders&) {}, "new.bas", "writing",
     [](const Folders& f) { fs::create_symlink(f.home + "/notes.txt", f.shared + "/new.bas"); },
     "Critical Cannot write the macro to \"%s/new.bas\": a file was put there after it was chosen",
     1},
    // At the last moment, as the macro is about to be put in place.
    {"free_name_taken_by_a_link_as_the_macro_is_put_in_place", [](const Folders&) {}, "new.bas",
     "before-rename",
     [](const Folders& f) { fs::create_symlink(f.home + "/notes.txt", f.shared + "/new.bas"); },
     "Critical Cannot write the macro to \"%s/new.bas\": a file was put there after it was chosen",
     1},
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Filled(const char* pattern, const std::string& shared) {
  std::string text = pattern;
  const std::size_t at = text.find("%s");
  return text.replace(at, 2, shared);
}

class HostileGroupFolder : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileGroupFolder, LeavesTheVictimsFilesAsTheyWere) {
  const HostileCase& c = GetParam();
  const std::optional<Account> victim = UnprivilegedAccount();
  if (!victim || geteuid() != 0) GTEST_SKIP() << "needs root and a second user";

  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const Folders f{folder.File("home"), folder.File("shared"), folder.File("data")};
  for (const std::string& own : {f.home, f.data}) {
    fs::create_directory(own);
    ASSERT_EQ(chown(own.c_str(), victim->uid, victim->gid), 0);
  }
  for (const char* name : {"thesis.txt", "notes.txt"}) {
    const std::string path = f.home + "/" + name;
    WriteFileBytes(path, std::string("the victim's ") + name + "\r\n");
    ASSERT_EQ(chown(path.c_str(), victim->uid, victim->gid), 0);
  }
  fs::create_directory(f.shared);
  ASSERT_EQ(chown(f.shared.c_str(), 0, victim->gid), 0);
  ASSERT_EQ(chmod(f.shared.c_str(), 02775), 0);
  const std::string program = folder.File("scripted_copy");
  fs::copy_file(ScriptedCopy::Program(), program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);

  c.plant(f);
  const auto home = FilesUnder(f.home);
  const auto planted = FilesUnder(f.shared);
  setenv("XDG_DATA_HOME", f.data.c_str(), 1);
  ScriptedCopy run(f.shared, c.stop, c.destination != nullptr ? f.shared + "/" + c.destination : "",
                   victim, program);
  unsetenv("XDG_DATA_HOME");
  if (c.meanwhile) {
    ASSERT_TRUE(run.StopsAt(c.stop));
    c.meanwhile(f);
    run.Continue();
  }
  const ScriptedCopy::Outcome outcome = run.Finish();

  EXPECT_EQ(outcome.status, c.status);
  ASSERT_FALSE(outcome.messages.empty());
  const std::string hers = c.toDataFolder ? f.data + "/tarnwick" : f.shared;
  EXPECT_EQ(outcome.messages.back(), Filled(c.message, hers));
  EXPECT_EQ(FilesUnder(f.home), home);
  if (c.toDataFolder) {
    EXPECT_EQ(FilesUnder(f.shared), planted);
  } else {
    EXPECT_TRUE(FilesUnder(f.data).empty());
  }
  for (const auto& [name, bytes] : FilesUnder(f.shared)) {
    EXPECT_NE(name.rfind(".tarnwick-", 0), 0u) << "a twin was left: " << name;
  }
  if (c.status == 0) {
    EXPECT_FALSE(fs::is_symlink(hers + "/MySettings.bas"));
    EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(hers + "/MySettings.bas")));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileGroupFolder, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A limit on the size of files (ulimit -f): the write past it fails and is
// shown, rather than ending the program by SIGXFSZ with nothing said.
TEST(FileSizeLimit, FailsTheWriteWithItsReason) {
  TempFolder folder;
  WriteFileBytes(folder.File("MySettings.bas"), "an earlier macro\r\n");
  ScriptedCopy run(folder.path(), "-", "", std::nullopt, ScriptedCopy::Program(), 4096);
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Critical Cannot write the work file \"" +
                                     folder.File("MySettings.dat") + "\": File too large"});
  EXPECT_EQ(ReadFileBytes(folder.File("MySettings.bas")), "an earlier macro\r\n");
  const std::string written = ReadFileBytes(folder.File("MySettings.dat"));
  EXPECT_EQ(written.size(), 4096u);
  EXPECT_EQ(written, ReadGolden("initial.bas").substr(0, 4096));
}

}  // namespace
