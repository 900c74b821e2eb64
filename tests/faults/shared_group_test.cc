// A program folder shared by a group, written by two of its members: "ann"
// runs the program, "bob" acts at exact steps of her run. Both are made by
// the test run itself (as root), once; a later run finds them there.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "output_files/native_file.h"
#include "tests/faults/fault_support.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Members {
  Account ann;
  Account bob;
};

/// The two users of the group "tarnwick-share", made when missing.
std::optional<Members> GroupMembers() {
  if (geteuid() != 0) return std::nullopt;
  // One test process at a time adds them; each finds what another made.
  const int made = std::system(
      "flock /tmp/tarnwick-test-users.lock sh -c '"
      "getent group tarnwick-share >/dev/null || groupadd tarnwick-share; "
      "for u in tarnwick-ann tarnwick-bob; do id -u $u >/dev/null 2>&1 || "
      "useradd --no-create-home --gid tarnwick-share --shell /usr/sbin/nologin $u; done' "
      ">/dev/null 2>&1");
  // Each answer is read before the next lookup overwrites it.
  const auto account = [](const char* name) -> std::optional<Account> {
    const passwd* user = getpwnam(name);
    if (user == nullptr) return std::nullopt;
    return Account{user->pw_uid, user->pw_gid};
  };
  const std::optional<Account> ann = account("tarnwick-ann");
  const std::optional<Account> bob = account("tarnwick-bob");
  if (made != 0 || !ann || !bob) return std::nullopt;
  return Members{*ann, *bob};
}

/// Runs `step` in a process of `account`; its result, or -1 when it could
/// not become that user.
int As(const Account& account, const std::function<int()>& step) {
  const pid_t pid = fork();
  if (pid == 0) {
    const gid_t groups[] = {account.gid};
    if (setgroups(1, groups) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) {
      _exit(255);
    }
    _exit(step());
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) && WEXITSTATUS(raw) != 255 ? WEXITSTATUS(raw) : -1;
}

/// The names in `folder` that are the program's temporary twins.
std::vector<std::string> Twins(const std::string& folder) {
  std::vector<std::string> twins;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".tarnwick-", 0) == 0) twins.push_back(entry.path().string());
  }
  return twins;
}

struct Facts {
  uid_t owner;
  gid_t group;
  mode_t mode;
};

Facts FactsOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

/// Makes, in `folder` (made root's, 0755), the group's program folder
/// "shared" (root's, of `group`, with `mode`) and a copy of the scripted
/// program beside it that every user may run; their paths go to `shared`
/// and `program`.
void MakeGroupFolder(const TempFolder& folder, gid_t group, mode_t mode, std::string& shared,
                     std::string& program) {
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  shared = folder.File("shared");
  fs::create_directory(shared);
  ASSERT_EQ(chown(shared.c_str(), 0, group), 0);
  ASSERT_EQ(chmod(shared.c_str(), mode), 0);
  program = folder.File("scripted_copy");
  fs::copy_file(ScriptedCopy::Program(), program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
}

struct GroupCase {
  const char* name;
  mode_t folderMode;        // 02775 or 03775 (sticky)
  bool nameless;            // false: as on a file system without nameless files
  const char* destination;  // Save As onto it, made by ann beforehand; null: Write Macro
  const char* stop;
  /// What bob does there; `shared` is the program folder.
  std::function<void(const Members&, const std::string& shared)> bob;
  const char* message;  // the last one, "%s" for the folder
  int status;
  bool delivered;              // the destination holds ann's macro, hers, mode 0664
  bool bobsTwin = false;       // bob's file is left at the twin's name, as he put it
  bool earlierAtTwin = false;  // her earlier file is kept at the twin's name ("%t")
};

void PrintTo(const GroupCase& c, std::ostream* out) {
  *out << c.name;
}

/// Bob puts a file of his own, holding "bob's", at `at`, over what is there.
int PutHisFileAt(const Members& m, const std::string& shared, const std::string& at) {
  return As(m.bob, [&] {
    const std::string own = shared + "/bob.bas";
    const int fd = open(own.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0 || write(fd, "bob's\r\n", 7) != 7 || close(fd) != 0) return 1;
    return rename(own.c_str(), at.c_str()) == 0 ? 0 : 1;
  });
}

/// The one twin's name in `shared`.
std::string TheTwin(const std::string& shared) {
  const std::vector<std::string> twins = Twins(shared);
  EXPECT_EQ(twins.size(), 1u);
  return twins.empty() ? shared + "/no twin" : twins[0];
}

/// Bob tries to open the twin, which must be hers alone.
void OpenTheTwin(const Members& m, const std::string& shared) {
  const std::vector<std::string> twins = Twins(shared);
  ASSERT_EQ(twins.size(), 1u);
  EXPECT_EQ(FactsOf(twins[0]).mode, 0600u);
  EXPECT_EQ(As(m.bob, [&] { return open(twins[0].c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0);
  EXPECT_EQ(As(m.bob, [&] { return open(twins[0].c_str(), O_WRONLY) < 0 ? 0 : 1; }), 0);
}

const GroupCase kGroupCases[] = {
    // The twin is hers alone from the start: bob cannot open it, not even
    // for reading, while the macro goes into it.
    {"twin_is_nobody_elses_while_written", 03775, false, nullptr, "twin-written", OpenTheTwin,
     "Information Macro has been written to %s/MySettings.bas", 0, true},
    {"twin_is_nobody_elses_while_written_for_save_as", 03775, false, "chosen.bas", "twin-written",
     OpenTheTwin, "Information Macro has been written to %s/chosen.bas", 0, true},
    // Her work file is hers alone: bob cannot open it to write into it,
    // neither before it is compared nor after.
    {"work_file_not_to_be_rewritten_once_compared", 02775, true, nullptr, "compared",
     [](const Members& m, const std::string& shared) {
       const std::string work = shared + "/MySettings.dat";
       EXPECT_EQ(As(m.bob, [&] { return open(work.c_str(), O_WRONLY) < 0 ? 0 : 1; }), 0);
     },
     "Information Macro has been written to %s/MySettings.bas", 0, true},
    {"work_file_not_to_be_rewritten_before_it_is_compared", 02775, true, nullptr, "writing",
     [](const Members& m, const std::string& shared) {
       const std::string work = shared + "/MySettings.dat";
       EXPECT_EQ(As(m.bob, [&] { return open(work.c_str(), O_WRONLY) < 0 ? 0 : 1; }), 0);
     },
     "Information Macro has been written to %s/MySettings.bas", 0, true},
    // Bob's own file renamed onto the twin's name as it gets one: in a
    // folder that is not sticky he may, and the run says what happened.
    {"own_file_renamed_onto_the_twin", 02775, true, nullptr, "twin-named",
     [](const Members& m, const std::string& shared) {
       const std::vector<std::string> twins = Twins(shared);
       ASSERT_EQ(twins.size(), 1u);
       EXPECT_EQ(As(m.bob,
                    [&] {
                      const std::string own = shared + "/bob.bas";
                      const int fd = open(own.c_str(), O_WRONLY | O_CREAT, 0666);
                      if (fd < 0 || write(fd, "bob's\r\n", 7) != 7) return 1;
                      close(fd);
                      return rename(own.c_str(), twins[0].c_str()) == 0 ? 0 : 1;
                    }),
                 0);
     },
     "Critical Cannot write the macro to \"%s/MySettings.bas\": it was replaced after it was "
     "written",
     1, false, true},
    // In a sticky folder he may not.
    {"own_file_renamed_onto_the_twin_in_a_sticky_folder", 03775, true, nullptr, "twin-named",
     [](const Members& m, const std::string& shared) {
       const std::vector<std::string> twins = Twins(shared);
       ASSERT_EQ(twins.size(), 1u);
       EXPECT_EQ(As(m.bob,
                    [&] {
                      const std::string own = shared + "/bob.bas";
                      const int fd = open(own.c_str(), O_WRONLY | O_CREAT, 0666);
                      if (fd < 0) return 2;
                      close(fd);
                      return rename(own.c_str(), twins[0].c_str()) == 0 ? 1 : 0;
                    }),
                 0);
     },
     "Information Macro has been written to %s/MySettings.bas", 0, true},
    // The chosen file swapped between the copy and the last look.
    {"chosen_file_swapped_before_the_last_look", 02775, true, "chosen.bas", "twin-written",
     [](const Members& m, const std::string& shared) {
       EXPECT_EQ(As(m.bob,
                    [&] {
                      const std::string own = shared + "/bob.bas";
                      const int fd = open(own.c_str(), O_WRONLY | O_CREAT, 0666);
                      if (fd < 0) return 1;
                      close(fd);
                      return rename((shared + "/chosen.bas").c_str(),
                                    (shared + "/chosen.old").c_str()) == 0 &&
                                     rename(own.c_str(), (shared + "/chosen.bas").c_str()) == 0
                                 ? 0
                                 : 1;
                    }),
                 0);
     },
     "Critical Cannot write the macro to \"%s/chosen.bas\": it was replaced after it was chosen", 1,
     false},
    // His file put at the twin's name, then the chosen file moved away: the
    // run fails, and what it clears away on its end is its own alone.
    {"twin_name_taken_then_the_chosen_file_moved", 02775, false, "chosen.bas", "twin-written",
     [](const Members& m, const std::string& shared) {
       const std::vector<std::string> twins = Twins(shared);
       ASSERT_EQ(twins.size(), 1u);
       EXPECT_EQ(As(m.bob,
                    [&] {
                      const std::string own = shared + "/bob.bas";
                      const int fd = open(own.c_str(), O_WRONLY | O_CREAT, 0666);
                      if (fd < 0 || write(fd, "bob's\r\n", 7) != 7) return 1;
                      close(fd);
                      return rename(own.c_str(), twins[0].c_str()) == 0 &&
                                     rename((shared + "/chosen.bas").c_str(),
                                            (shared + "/chosen.old").c_str()) == 0
                                 ? 0
                                 : 1;
                    }),
                 0);
     },
     "Critical Cannot write the macro to \"%s/chosen.bas\": it was replaced after it was chosen", 1,
     false, true},
    // His file renamed onto the twin's name while her earlier macro is
    // there, between the trade and its check: the trade is undone, and what
    // then stands at the name is not her earlier macro.
    {"own_file_renamed_onto_the_twin_after_the_exchange", 02775, true, nullptr, "after-rename",
     [](const Members& m, const std::string& shared) {
       EXPECT_EQ(PutHisFileAt(m, shared, TheTwin(shared)), 0);
     },
     "Critical Cannot write the macro to \"%s/MySettings.bas\": it was replaced after it was "
     "chosen; the file at its name now is not the earlier one",
     1, false},
    // Once the trade was checked: her earlier macro under the twin's name is
    // removed only while it is still there.
    {"own_file_renamed_onto_the_twin_once_the_exchange_was_checked", 02775, true, nullptr,
     "exchange-checked",
     [](const Members& m, const std::string& shared) {
       EXPECT_EQ(PutHisFileAt(m, shared, TheTwin(shared)), 0);
     },
     "Information Macro has been written to %s/MySettings.bas", 0, true, true},
    // The macro replaced at its name once the trade was checked: her earlier
    // macro is kept under the twin's name, and the message says where.
    {"macro_replaced_once_the_exchange_was_checked", 02775, true, nullptr, "exchange-checked",
     [](const Members& m, const std::string& shared) {
       EXPECT_EQ(PutHisFileAt(m, shared, shared + "/MySettings.bas"), 0);
     },
     "Critical Cannot write the macro to \"%s/MySettings.bas\": it was replaced after it was "
     "written; the earlier file is kept as \"%t\"",
     1, false, false, true},
    // Her earlier macro removed before the trade: the trade fails, and
    // nothing is put at the name in its place.
    {"earlier_macro_removed_before_the_exchange", 02775, true, nullptr, "before-rename",
     [](const Members& m, const std::string& shared) {
       const std::string bas = shared + "/MySettings.bas";
       EXPECT_EQ(As(m.bob, [&] { return unlink(bas.c_str()) == 0 ? 0 : 1; }), 0);
     },
     "Critical Cannot write the macro to \"%s/MySettings.bas\": No such file or directory", 1,
     false},
    // Her earlier macro swapped for a file of his of the same kind between
    // the permissions taken from it and the last look.
    {"earlier_macro_swapped_before_the_last_look", 02775, true, nullptr, "last-look",
     [](const Members& m, const std::string& shared) {
       EXPECT_EQ(PutHisFileAt(m, shared, shared + "/MySettings.bas"), 0);
     },
     "Critical Cannot write the macro to \"%s/MySettings.bas\": it was replaced after it was "
     "chosen",
     1, false},
};

std::string Filled(const char* pattern, const std::string& shared) {
  std::string text = pattern;
  const std::size_t at = text.find("%s");
  text.replace(at, 2, shared);
  if (const std::size_t twin = text.find("%t"); twin != std::string::npos) {
    const std::vector<std::string> twins = Twins(shared);
    text.replace(twin, 2, twins.size() == 1 ? twins[0] : "(no single twin)");
  }
  return text;
}

class SharedGroupFolder : public ::testing::TestWithParam<GroupCase> {
 protected:
  void TearDown() override { unsetenv("TARNWICK_NO_NAMELESS_FILES"); }
};

TEST_P(SharedGroupFolder, NobodyElsesBytesAreDelivered) {
  const GroupCase& c = GetParam();
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  if (c.nameless && !NamelessFilesIn(folder.path())) GTEST_SKIP() << "no nameless files here";
  if (!c.nameless) setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  std::string shared;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, c.folderMode, shared, program));
  const std::string destination =
      shared + "/" + (c.destination != nullptr ? c.destination : "MySettings.bas");
  // Her earlier macro, or the file she is asked about.
  const std::string earlier = c.destination != nullptr ? "asked about\r\n" : "an earlier macro\r\n";
  WriteFileBytes(destination, earlier);
  ASSERT_EQ(chown(destination.c_str(), members->ann.uid, members->ann.gid), 0);
  ASSERT_EQ(chmod(destination.c_str(), 0664), 0);

  const mode_t umaskBefore = umask(002);  // the group's usual one, which her run inherits
  ScriptedCopy run(shared, c.stop, c.destination != nullptr ? destination : "", members->ann,
                   program);
  umask(umaskBefore);
  ASSERT_TRUE(run.StopsAt(c.stop));
  c.bob(*members, shared);
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();

  EXPECT_EQ(outcome.status, c.status);
  ASSERT_FALSE(outcome.messages.empty());
  EXPECT_EQ(outcome.messages.back(), Filled(c.message, shared));
  const std::vector<std::string> twins = Twins(shared);
  if (c.bobsTwin) {
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(ReadFileBytes(twins[0]), "bob's\r\n");
    EXPECT_EQ(FactsOf(twins[0]).owner, members->bob.uid);
    if (c.destination == nullptr && !c.delivered) {
      EXPECT_EQ(ReadFileBytes(destination), earlier);
    }
  } else if (c.earlierAtTwin) {
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(ReadFileBytes(twins[0]), earlier);
    EXPECT_EQ(FactsOf(twins[0]).owner, members->ann.uid);
  } else {
    EXPECT_TRUE(twins.empty()) << "a twin was left";
  }
  if (c.delivered) {
    EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(destination)));
    EXPECT_EQ(FactsOf(destination).owner, members->ann.uid);
    EXPECT_EQ(FactsOf(destination).mode, 0664u);
  } else if (c.destination != nullptr) {
    EXPECT_EQ(ReadFileBytes(shared + "/chosen.old"), "asked about\r\n");
    EXPECT_EQ(FactsOf(shared + "/chosen.old").owner, members->ann.uid);
  }
  // The work file stays hers, and hers alone whatever her umask: nobody
  // else may open it, let alone lock it.
  EXPECT_EQ(FactsOf(shared + "/MySettings.dat").owner, members->ann.uid);
  EXPECT_EQ(FactsOf(shared + "/MySettings.dat").mode, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedGroupFolder, ::testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which user the program runs as is asked again in a process forked to
// become another: there, her own files are hers and root's are root's,
// whatever the process it was forked from had found.
TEST(ForkedAsAnotherUser, TellsOwnersAsThatUser) {
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  const std::string hers = folder.File("hers");
  WriteFileBytes(hers, "her file\r\n");
  ASSERT_EQ(chown(hers.c_str(), members->ann.uid, members->ann.gid), 0);
  native_file::FileFacts facts;
  ASSERT_TRUE(native_file::RunsAsRoot());
  ASSERT_TRUE(native_file::FactsAt(hers, facts));
  ASSERT_EQ(facts.owner, native_file::Owner::Another);
  EXPECT_EQ(As(members->ann,
               [&] {
                 native_file::FileFacts own;
                 native_file::FileFacts roots;
                 return !native_file::RunsAsRoot() && native_file::FactsAt(hers, own) &&
                                own.owner == native_file::Owner::ThisUser &&
                                native_file::FactsAt(folder.path(), roots) &&
                                roots.owner == native_file::Owner::Root
                            ? 0
                            : 1;
               }),
            0);
}

// A default access list of the folder that gives bob and the group every new
// file to read and write gives the twin nothing while the macro goes into it:
// the mode it is made with, hers alone, limits what the list gives.
TEST(TwinUnderTheFoldersDefaultList, IsNobodyElsesWhileWritten) {
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  std::string shared;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 03775, shared, program));
  if (std::system(
          ("setfacl -m d:u::rw,d:g::rw,d:o::r,d:u:tarnwick-bob:rw '" + shared + "'").c_str()) !=
      0) {
    GTEST_SKIP() << "no access lists here";
  }
  // Named while it is written, as on a file system without nameless files.
  setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  ScriptedCopy run(shared, "twin-written", "", members->ann, program);
  unsetenv("TARNWICK_NO_NAMELESS_FILES");
  ASSERT_TRUE(run.StopsAt("twin-written"));
  OpenTheTwin(*members, shared);
  run.Continue();
  EXPECT_EQ(run.Finish().status, 0);
}

// Bob trades the names of the file she replaces and another of hers,
// "important.bas" (renameat2 with RENAME_EXCHANGE, as a loop of his would),
// at each step of the replace: no file but the one at the destination when
// it was last looked at loses its bytes, and the run says what happened.
struct TradeCase {
  const char* name;
  const char* destination;  // Save As onto it; null: Write Macro
  const char* stop;
  const char* reason;  // after the destination's path; "%t" for the twin's
  /// Every file of the folder afterwards but the work file; "<macro>" for
  /// her macro's bytes, "<twin>" for the twin's name.
  std::map<std::string, std::string> files;
};

void PrintTo(const TradeCase& c, std::ostream* out) {
  *out << c.name;
}

// The trade is undone, and the name holds what his trade put there.
constexpr const char* kNotPutBack =
    "it was replaced after it was chosen; the file at its name now is not the earlier one";
constexpr const char* kKeptAsTwin =
    "it was replaced after it was chosen; the file found there is kept as \"%t\"";

const TradeCase kTradeCases[] = {
    // Traded just before the macro takes the name: the exchange finds the
    // wrong file coming out and trades back.
    {"save_as_traded_as_the_twin_is_named",
     "target.bas",
     "twin-named",
     kNotPutBack,
     {{"target.bas", "important\r\n"}, {"important.bas", "earlier\r\n"}}},
    {"save_as_traded_before_the_exchange",
     "target.bas",
     "before-rename",
     kNotPutBack,
     {{"target.bas", "important\r\n"}, {"important.bas", "earlier\r\n"}}},
    {"write_macro_traded_before_the_exchange",
     nullptr,
     "before-rename",
     kNotPutBack,
     {{"MySettings.bas", "important\r\n"}, {"important.bas", "earlier\r\n"}}},
    // Traded right after: the macro went where his trade put it, and what
    // came back under the twin's name is kept there.
    {"save_as_traded_after_the_exchange",
     "target.bas",
     "after-rename",
     kKeptAsTwin,
     {{"target.bas", "earlier\r\n"}, {"important.bas", "<macro>"}, {"<twin>", "important\r\n"}}},
    {"write_macro_traded_after_the_exchange",
     nullptr,
     "after-rename",
     kKeptAsTwin,
     {{"MySettings.bas", "earlier\r\n"},
      {"important.bas", "<macro>"},
      {"<twin>", "important\r\n"}}},
};

class TradedNames : public ::testing::TestWithParam<TradeCase> {};

TEST_P(TradedNames, NoOtherFileLosesItsBytes) {
  const TradeCase& c = GetParam();
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  if (!NamelessFilesIn(folder.path())) GTEST_SKIP() << "no nameless files here";
  std::string shared;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 02775, shared, program));
  const std::string destination =
      shared + "/" + (c.destination != nullptr ? c.destination : "MySettings.bas");
  const std::string important = shared + "/important.bas";
  for (const auto& [path, bytes] :
       {std::pair{destination, "earlier\r\n"}, std::pair{important, "important\r\n"}}) {
    WriteFileBytes(path, bytes);
    ASSERT_EQ(chown(path.c_str(), members->ann.uid, members->ann.gid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  }

  ScriptedCopy run(shared, c.stop, c.destination != nullptr ? destination : "", members->ann,
                   program);
  ASSERT_TRUE(run.StopsAt(c.stop));
  EXPECT_EQ(As(members->bob,
               [&] {
                 return renameat2(AT_FDCWD, destination.c_str(), AT_FDCWD, important.c_str(),
                                  RENAME_EXCHANGE) == 0
                            ? 0
                            : 1;
               }),
            0);
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();

  const std::vector<std::string> twins = Twins(shared);
  const std::string twin = twins.empty() ? "" : twins[0];
  std::string reason = c.reason;
  if (const std::size_t at = reason.find("%t"); at != std::string::npos) {
    reason.replace(at, 2, twin);
  }
  EXPECT_EQ(outcome.status, 1);
  ASSERT_FALSE(outcome.messages.empty());
  EXPECT_EQ(outcome.messages.back(),
            "Critical Cannot write the macro to \"" + destination + "\": " + reason);
  const std::string macro = ReadGolden("initial.bas");
  std::map<std::string, std::string> found;
  for (auto& [name, bytes] : FilesUnder(shared, {"MySettings.dat"})) {
    found[name.rfind(".tarnwick-", 0) == 0 ? "<twin>" : name] = bytes == macro ? "<macro>" : bytes;
  }
  EXPECT_EQ(found, c.files);
}

INSTANTIATE_TEST_SUITE_P(Steps, TradedNames, ::testing::ValuesIn(kTradeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link is followed only when she made it, root made it, or whoever made
// it owns what it leads to, in every folder and for every link on the way:
// one of bob's to a file or folder of hers leads nowhere, not even to a file
// of hers that he could not write himself, and she is not asked about it.
struct LinkPlaces {
  Members members;
  std::string shared;  // the group's folder, root's
  std::string home;    // hers alone, 0700
  std::string notes;   // her private notes there, 0600
  std::string bobs;    // his own folder, 0755
};

enum class Maker { Ann, Bob, Root };
enum class Made { Link, Folder, File };

/// One thing a row makes: in the paths, "%s" stands for the group's folder,
/// "%h" for her folder, "%n" for her notes and "%b" for his folder.
struct Making {
  Maker maker;
  Made made;
  const char* at;
  const char* to = "";  // a link's text
};

struct LinkCase {
  const char* name;
  mode_t folderMode;  // of the group's folder; 0755 with an access list that lets bob write it
  std::vector<Making> makings;  // in this order
  const char* chosen;
  bool followed;
  const char* decided = "%n";  // followed: the file that gets the macro
};

void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Placed(const std::string& pattern, const LinkPlaces& p) {
  const std::map<char, const std::string*> places = {
      {'s', &p.shared}, {'h', &p.home}, {'n', &p.notes}, {'b', &p.bobs}};
  std::string path;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const auto place =
        at + 1 < pattern.size() && pattern[at] == '%' ? places.find(pattern[at + 1]) : places.end();
    if (place != places.end()) {
      path += *place->second;
      ++at;
    } else {
      path += pattern[at];
    }
  }
  return path;
}

/// Makes `m` as its maker.
void Make(const Making& m, const LinkPlaces& p) {
  const std::string at = Placed(m.at, p);
  const std::string to = Placed(m.to, p);
  const auto make = [&] {
    switch (m.made) {
      case Made::Link:
        return symlink(to.c_str(), at.c_str()) == 0 ? 0 : 1;
      case Made::Folder:
        return mkdir(at.c_str(), 0755) == 0 ? 0 : 1;
      case Made::File: {
        const int fd = open(at.c_str(), O_WRONLY | O_CREAT, 0664);
        return fd >= 0 && close(fd) == 0 && chmod(at.c_str(), 0664) == 0 ? 0 : 1;
      }
    }
    return 1;
  };
  const int made = m.maker == Maker::Root
                       ? make()
                       : As(m.maker == Maker::Ann ? p.members.ann : p.members.bob, make);
  EXPECT_EQ(made, 0) << at;
}

const LinkCase kLinkCases[] = {
    {"bobs_link_in_a_sticky_folder",
     03775,
     {{Maker::Bob, Made::Link, "%s/report.bas", "%n"}},
     "%s/report.bas",
     false},
    {"bobs_link_in_a_folder_that_is_not_sticky",
     02775,
     {{Maker::Bob, Made::Link, "%s/report.bas", "%n"}},
     "%s/report.bas",
     false},
    {"bobs_link_in_a_folder_his_access_entry_lets_him_write",
     0755,
     {{Maker::Bob, Made::Link, "%s/report.bas", "%n"}},
     "%s/report.bas",
     false},
    // The owner of a folder points a name there at her file.
    {"bobs_link_in_his_own_folder",
     03775,
     {{Maker::Bob, Made::Link, "%b/report.bas", "%n"}},
     "%b/report.bas",
     false},
    {"bobs_link_in_his_subfolder_of_the_group_folder",
     03775,
     {{Maker::Bob, Made::Folder, "%s/team"}, {Maker::Bob, Made::Link, "%s/team/report.bas", "%n"}},
     "%s/team/report.bas",
     false},
    {"bobs_link_to_her_folder_on_the_way",
     03775,
     {{Maker::Bob, Made::Link, "%s/notes", "%h"}},
     "%s/notes/notes.txt",
     false},
    // On the way, in a folder that only he may write.
    {"bobs_link_to_her_folder_on_the_way_in_his_own_folder",
     03775,
     {{Maker::Bob, Made::Link, "%b/way", "%h"}},
     "%b/way/notes.txt",
     false},
    // Her own links that lead on to one of his.
    {"her_link_through_an_absolute_target_into_his_folder",
     03775,
     {{Maker::Bob, Made::Link, "%b/report.bas", "%n"},
      {Maker::Ann, Made::Link, "%s/mine.bas", "%b/report.bas"}},
     "%s/mine.bas",
     false},
    {"her_link_through_dot_dot_into_his_folder",
     03775,
     {{Maker::Bob, Made::Link, "%b/report.bas", "%n"},
      {Maker::Ann, Made::Link, "%h/mine.bas", "../bob/report.bas"}},
     "%h/mine.bas",
     false},
    {"her_chain_whose_third_link_is_his",
     03775,
     {{Maker::Bob, Made::Link, "%b/report.bas", "%n"},
      {Maker::Ann, Made::Link, "%h/second.bas", "%b/report.bas"},
      {Maker::Ann, Made::Link, "%h/first.bas", "second.bas"}},
     "%h/first.bas",
     false},
    {"her_own_link",
     03775,
     {{Maker::Ann, Made::Link, "%s/report.bas", "%n"}},
     "%s/report.bas",
     true},
    {"her_own_link_to_her_folder_on_the_way",
     03775,
     {{Maker::Ann, Made::Link, "%s/notes", "%h"}},
     "%s/notes/notes.txt",
     true},
    {"roots_link_in_the_group_folder",
     03775,
     {{Maker::Root, Made::Link, "%s/report.bas", "%n"}},
     "%s/report.bas",
     true},
    // Root's, in a folder that someone else owns.
    {"roots_link_in_his_folder",
     03775,
     {{Maker::Root, Made::Link, "%b/report.bas", "%n"}},
     "%b/report.bas",
     true},
    // A lead's "current" pointing at his own file of the group's.
    {"bobs_link_to_his_own_file",
     02775,
     {{Maker::Bob, Made::File, "%s/v7.bas"}, {Maker::Bob, Made::Link, "%s/current.bas", "v7.bas"}},
     "%s/current.bas",
     true,
     "%s/v7.bas"},
};

class LinksOnTheWay : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinksOnTheWay, AreFollowedOnlyWhenSheRootOrTheOwnerOfWhatTheyLeadToMadeThem) {
  const LinkCase& c = GetParam();
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  LinkPlaces places;
  places.members = *members;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(
      MakeGroupFolder(folder, members->ann.gid, c.folderMode, places.shared, program));
  if (c.folderMode == 0755 &&
      std::system(
          ("setfacl -m u:tarnwick-ann:rwx,u:tarnwick-bob:rwx '" + places.shared + "'").c_str()) !=
          0) {
    GTEST_SKIP() << "no access lists here";
  }
  // Her private notes, in a folder of hers alone; his folder beside it.
  places.home = folder.File("ann");
  places.bobs = folder.File("bob");
  for (const auto& [path, owner, mode] :
       {std::tuple{places.home, members->ann, 0700}, std::tuple{places.bobs, members->bob, 0755}}) {
    fs::create_directory(path);
    ASSERT_EQ(chown(path.c_str(), owner.uid, owner.gid), 0);
    ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
  }
  places.notes = places.home + "/notes.txt";
  WriteFileBytes(places.notes, "her notes\r\n");
  ASSERT_EQ(chown(places.notes.c_str(), members->ann.uid, members->ann.gid), 0);
  ASSERT_EQ(chmod(places.notes.c_str(), 0600), 0);
  for (const Making& making : c.makings) Make(making, places);
  const std::string chosen = Placed(c.chosen, places);
  const std::string decided = Placed(c.decided, places);

  ScriptedCopy run(places.shared, "-", chosen, members->ann, program);
  const ScriptedCopy::Outcome outcome = run.Finish();
  if (c.followed) {
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.messages,
              (std::vector<std::string>{"Question Replace existing file?",
                                        "Information Macro has been written to " + chosen}));
    EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(decided)));
  } else {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messages,
              std::vector<std::string>{"Critical Cannot write the macro to \"" + chosen +
                                       "\": it is a link made by another user"});
  }
  if (decided != places.notes || !c.followed) {
    EXPECT_EQ(ReadFileBytes(places.notes), "her notes\r\n");
  }
  EXPECT_EQ(FactsOf(places.notes).owner, members->ann.uid);
  EXPECT_EQ(FactsOf(places.notes).mode, 0600u);
  for (const std::string& each : {places.shared, places.home, places.bobs}) {
    EXPECT_TRUE(Twins(each).empty()) << each;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, LinksOnTheWay, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bob trades his folder on her way for his link to her folder, at each step
// of the walk to the name she chose: what the walk holds stays his folder,
// a link met is judged, and nothing reaches her notes.
struct WayCase {
  const char* name;
  const char* stop;
  std::vector<std::string> messages;  // "%c" for the chosen name
};

void PrintTo(const WayCase& c, std::ostream* out) {
  *out << c.name;
}

const WayCase kWayCases[] = {
    {"before_his_folder_is_opened",
     "walked:shared",
     {"Critical Cannot write the macro to \"%c\": it is a link made by another user"}},
    {"once_his_folder_is_held",
     "walked:team",
     {"Question Replace existing file?",
      "Critical Cannot write the macro to \"%c\": its folder was moved or removed"}},
    {"once_the_name_is_held",
     "walked:notes.txt",
     {"Question Replace existing file?",
      "Critical Cannot write the macro to \"%c\": its folder was moved or removed"}},
};

class WaySwapped : public ::testing::TestWithParam<WayCase> {};

TEST_P(WaySwapped, ForHisLinkNeverLeadsToHerFiles) {
  const WayCase& c = GetParam();
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  std::string shared;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 02775, shared, program));
  const std::string home = folder.File("ann");
  fs::create_directory(home);
  ASSERT_EQ(chown(home.c_str(), members->ann.uid, members->ann.gid), 0);
  ASSERT_EQ(chmod(home.c_str(), 0700), 0);
  WriteFileBytes(home + "/notes.txt", "her notes\r\n");
  ASSERT_EQ(chown((home + "/notes.txt").c_str(), members->ann.uid, members->ann.gid), 0);
  // His folder, which the group may write, with a file of the name she
  // chooses; and his link to her folder beside it.
  const std::string team = shared + "/team";
  const std::string decoy = shared + "/decoy";
  EXPECT_EQ(As(members->bob,
               [&] {
                 const std::string his = team + "/notes.txt";
                 if (mkdir(team.c_str(), 0775) != 0 || chmod(team.c_str(), 02775) != 0) return 1;
                 const int fd = open(his.c_str(), O_WRONLY | O_CREAT, 0664);
                 if (fd < 0 || write(fd, "his notes\r\n", 11) != 11 || close(fd) != 0) return 1;
                 return symlink(home.c_str(), decoy.c_str()) == 0 ? 0 : 1;
               }),
            0);
  const std::string chosen = team + "/notes.txt";

  ScriptedCopy run(shared, c.stop, chosen, members->ann, program);
  ASSERT_TRUE(run.StopsAt(c.stop));
  EXPECT_EQ(As(members->bob,
               [&] {
                 return renameat2(AT_FDCWD, team.c_str(), AT_FDCWD, decoy.c_str(),
                                  RENAME_EXCHANGE) == 0
                            ? 0
                            : 1;
               }),
            0);
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();

  std::vector<std::string> expected;
  for (std::string message : c.messages) {
    if (const std::size_t at = message.find("%c"); at != std::string::npos) {
      message.replace(at, 2, chosen);
    }
    expected.push_back(message);
  }
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages, expected);
  EXPECT_EQ(ReadFileBytes(home + "/notes.txt"), "her notes\r\n");
  EXPECT_EQ(ReadFileBytes(decoy + "/notes.txt"), "his notes\r\n");  // his folder, traded
  EXPECT_TRUE(Twins(home).empty());
  EXPECT_TRUE(Twins(decoy).empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, WaySwapped, ::testing::ValuesIn(kWayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program folder renamed away and another made at its path, before the
// work file is opened and as it is: the run keeps to the folder it held at
// start, says so, and puts nothing into the other.
struct SwappedProgramFolderCase {
  const char* name;
  const char* stop;
  const char* message;  // the last one, "%s" for the program folder's path
};

void PrintTo(const SwappedProgramFolderCase& c, std::ostream* out) {
  *out << c.name;
}

const SwappedProgramFolderCase kSwappedProgramFolderCases[] = {
    {"before_the_work_file_is_opened", "start",
     "Critical Cannot open the work file \"%s/MySettings.dat\": its folder was moved or removed"},
    {"as_the_work_file_is_opened", "work-file-open",
     "Critical Cannot copy the work file \"%s/MySettings.dat\": its folder was moved or removed"},
};

class SwappedProgramFolder : public ::testing::TestWithParam<SwappedProgramFolderCase> {};

TEST_P(SwappedProgramFolder, KeepsToTheFolderHeldAtStart) {
  const SwappedProgramFolderCase& c = GetParam();
  TempFolder folder;
  const std::string program = folder.File("program");
  fs::create_directory(program);
  ScriptedCopy run(program, c.stop);
  ASSERT_TRUE(run.StopsAt(c.stop));
  fs::rename(program, folder.File("moved"));
  fs::create_directory(program);
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 1);
  ASSERT_FALSE(outcome.messages.empty());
  EXPECT_EQ(outcome.messages.back(), Filled(c.message, program));
  EXPECT_TRUE(FilesUnder(program).empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, SwappedProgramFolder,
                         ::testing::ValuesIn(kSwappedProgramFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bob moves her program folder aside in the group's folder while her window
// is open, and puts his link to it at its path: the path leads to her very
// folder, but only through his link, which is not followed. The run says the
// folder was moved and delivers nothing.
TEST(ProgramFolderBehindHisLink, IsTakenAsMoved) {
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  std::string shared;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 02775, shared, program));
  const std::string hers = shared + "/drawings";
  const std::string aside = shared + "/drawings.old";
  ASSERT_EQ(As(members->ann, [&] { return mkdir(hers.c_str(), 0755) == 0 ? 0 : 1; }), 0);
  ScriptedCopy run(hers, "waiting", "", members->ann, program);
  ASSERT_TRUE(run.StopsAt("waiting"));
  EXPECT_EQ(As(members->bob,
               [&] {
                 return rename(hers.c_str(), aside.c_str()) == 0 &&
                                symlink(aside.c_str(), hers.c_str()) == 0
                            ? 0
                            : 1;
               }),
            0);
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Critical Cannot copy the work file \"" + hers +
                                     "/MySettings.dat\": its folder was moved or removed"});
  EXPECT_FALSE(Exists(aside + "/MySettings.bas"));
  EXPECT_TRUE(Twins(aside).empty());
}

/// While `run` waits at `stop`, another puts a file at `name` (read-only if
/// asked); the run then fails over that file and leaves it as it was, and
/// no twin of the program's stays in `folder`.
void ExpectAFilePutThereSinceIsLeftAlone(ScriptedCopy& run, const std::string& stop,
                                         const std::string& name, const std::string& folder,
                                         bool readOnly = false) {
  ASSERT_TRUE(run.StopsAt(stop));
  WriteFileBytes(name, "put there since\r\n");
  if (readOnly) {
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  }
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Critical Cannot write the macro to \"" + name +
                                     "\": a file was put there after it was chosen"});
  EXPECT_EQ(ReadFileBytes(name), "put there since\r\n");
  EXPECT_TRUE(Twins(folder).empty());
}

// A file system without nameless files and without a rename that keeps
// from replacing: a new name is given as a second name, never over a file.
class NoNoReplaceRename : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
    setenv("TARNWICK_NO_NOREPLACE_RENAME", "1", 1);
  }
  void TearDown() override {
    unsetenv("TARNWICK_NO_NAMELESS_FILES");
    unsetenv("TARNWICK_NO_NOREPLACE_RENAME");
  }
  TempFolder folder;
};

TEST_F(NoNoReplaceRename, ANewNameIsGivenAndTheTwinGoes) {
  const std::string chosen = folder.File("new.bas");
  const mode_t umaskBefore = umask(022);
  ScriptedCopy run(folder.path(), "-", chosen);
  umask(umaskBefore);
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Information Macro has been written to " + chosen});
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(chosen)));
  EXPECT_EQ(FactsOf(chosen).mode, 0644u);
  EXPECT_EQ(FactsOf(chosen).owner, geteuid());
  EXPECT_TRUE(Twins(folder.path()).empty());
}

TEST_F(NoNoReplaceRename, ANameTakenAtTheLastMomentIsLeftAlone) {
  const std::string chosen = folder.File("new.bas");
  ScriptedCopy run(folder.path(), "before-rename", chosen);
  ExpectAFilePutThereSinceIsLeftAlone(run, "before-rename", chosen, folder.path());
}

// A file system without nameless files but with the rename that keeps from
// replacing: the twin, named from the start, takes a new name only while
// nothing is there.
TEST(NamedTwin, ANameTakenAtTheLastMomentIsLeftAlone) {
  TempFolder folder;
  setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  const std::string chosen = folder.File("new.bas");
  ScriptedCopy run(folder.path(), "before-rename", chosen);
  unsetenv("TARNWICK_NO_NAMELESS_FILES");
  ExpectAFilePutThereSinceIsLeftAlone(run, "before-rename", chosen, folder.path());
}

// Write Macro where there was no MySettings.bas at the last look: a file put
// there at the last moment is not replaced.
TEST(NamedTwin, AMySettingsBasPutThereAtTheLastMomentIsLeftAlone) {
  TempFolder folder;
  const std::string bas = folder.File("MySettings.bas");
  ScriptedCopy run(folder.path(), "before-rename");
  ExpectAFilePutThereSinceIsLeftAlone(run, "before-rename", bas, folder.path());
}

// With no MySettings.bas when the macro took its permissions, a file put
// there before the last look is the program's own file found there, and is
// replaced like any.
TEST(NoEarlierMacro, AFilePutThereBeforeTheLastLookIsReplaced) {
  TempFolder folder;
  const std::string bas = folder.File("MySettings.bas");
  ScriptedCopy run(folder.path(), "last-look");
  ASSERT_TRUE(run.StopsAt("last-look"));
  WriteFileBytes(bas, "put there since\r\n");
  run.Continue();
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Information Macro has been written to " + bas});
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(bas)));
  EXPECT_TRUE(Twins(folder.path()).empty());
}

// A read-only file put at a name that was free at the last look is one put
// there after the name was chosen, for Write Macro and for Save As alike;
// it is left as it is.
TEST(FreeAtTheLastLook, AReadOnlyFilePutThereSinceIsNamedSo) {
  for (const bool saveAs : {false, true}) {
    SCOPED_TRACE(saveAs ? "Save As" : "Write Macro");
    TempFolder folder;
    const std::string name = folder.File(saveAs ? "new.bas" : "MySettings.bas");
    ScriptedCopy run(folder.path(), "free-at-last-look", saveAs ? name : "");
    ExpectAFilePutThereSinceIsLeftAlone(run, "free-at-last-look", name, folder.path(), true);
  }
}

// Save As onto a file in a group folder of Ann's: her user and Bob's, the
// folder, and in it the chosen file, made by each test as it needs them.
class SharedGroupFolderReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    members = GroupMembers();
    if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  }
  /// The group folder of `folderMode`, and in it `name` holding `bytes`, of
  /// `owner` and `group` with `mode`: the file chosen.
  void MakeChosen(mode_t folderMode, const std::string& name, const std::string& bytes, uid_t owner,
                  gid_t group, mode_t mode) {
    ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, folderMode, shared, program));
    chosen = shared + "/" + name;
    WriteFileBytes(chosen, bytes);
    ASSERT_EQ(chown(chosen.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(chosen.c_str(), mode), 0);
  }
  std::optional<Members> members;
  TempFolder folder;
  std::string shared;
  std::string program;
  std::string chosen;
};

// Save As over a file of a group she is not in: she cannot give her file
// that group, and the group she can give it gets none of its rights.
TEST_F(SharedGroupFolderReplace, AGroupSheIsNotInIsNotKeptNorItsRights) {
  // Her file, of the group root.
  ASSERT_NO_FATAL_FAILURE(
      MakeChosen(03775, "chosen.bas", "asked about\r\n", members->ann.uid, 0, 0664));

  ScriptedCopy run(shared, "-", chosen, members->ann, program);
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages.back(), "Information Macro has been written to " + chosen);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(chosen)));
  const Facts facts = FactsOf(chosen);
  EXPECT_EQ(facts.owner, members->ann.uid);
  EXPECT_EQ(facts.group, members->ann.gid);
  EXPECT_EQ(facts.mode, 0604u);
  EXPECT_TRUE(Twins(shared).empty());
}

/// The access list of `path` as getfacl shows it, by number, without the
/// header and the effective rights.
std::string AccessListOf(const std::string& path) {
  std::string text;
  if (std::FILE* out = popen(("getfacl -cnE '" + path + "' 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
    pclose(out);
  }
  return text;
}

// Her file's access list keeps its named entries, but the owning group's
// entry was meant for a group she cannot give her new file: it gives none.
TEST_F(SharedGroupFolderReplace, AGroupSheIsNotInGetsNoneOfItsAccessEntry) {
  // Her file, of the group root.
  ASSERT_NO_FATAL_FAILURE(
      MakeChosen(03775, "chosen.bas", "asked about\r\n", members->ann.uid, 0, 0664));
  if (std::system(("setfacl -m u:nobody:rwx,g::r,m::rw '" + chosen + "'").c_str()) != 0) {
    GTEST_SKIP() << "no access lists here";
  }

  ScriptedCopy run(shared, "-", chosen, members->ann, program);
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(chosen)));
  EXPECT_EQ(FactsOf(chosen).group, members->ann.gid);
  EXPECT_EQ(AccessListOf(chosen),
            "user::rw-\nuser:65534:rwx\ngroup::---\nmask::rw-\nother::r--\n\n");
}

// Where the new file takes no access list, the group's bits of her file
// are its owning group's own entry (r), not the mask (rw) that its mode shows.
TEST_F(SharedGroupFolderReplace, WithoutAccessListsTheGroupGetsItsOwnEntryNotTheMask) {
  ASSERT_NO_FATAL_FAILURE(
      MakeChosen(03775, "chosen.bas", "asked about\r\n", members->ann.uid, members->ann.gid, 0664));
  if (std::system(("setfacl -m u:nobody:rwx,g::r,m::rw '" + chosen + "'").c_str()) != 0) {
    GTEST_SKIP() << "no access lists here";
  }
  ASSERT_EQ(FactsOf(chosen).mode, 0664u);

  setenv("TARNWICK_NO_ACCESS_LISTS", "1", 1);
  ScriptedCopy run(shared, "-", chosen, members->ann, program);
  unsetenv("TARNWICK_NO_ACCESS_LISTS");
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(chosen)));
  EXPECT_EQ(FactsOf(chosen).mode, 0644u);
  EXPECT_EQ(getxattr(chosen.c_str(), "system.posix_acl_access", nullptr, 0), -1);
}

// Save As over another member's file in a folder that is not sticky: the
// file becomes hers, with no more of his mode than her new files get there
// (her umask 022), and not his set-user-ID bit.
TEST_F(SharedGroupFolderReplace, AnothersFileBecomesHersWithNoMoreThanHerNewFilesGet) {
  ASSERT_NO_FATAL_FAILURE(
      MakeChosen(02775, "bobs.bas", "bob's\r\n", members->bob.uid, members->bob.gid, 04775));

  const mode_t umaskBefore = umask(022);
  ScriptedCopy run(shared, "-", chosen, members->ann, program);
  umask(umaskBefore);
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages.back(), "Information Macro has been written to " + chosen);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(chosen)));
  const Facts facts = FactsOf(chosen);
  EXPECT_EQ(facts.owner, members->ann.uid);
  EXPECT_EQ(facts.group, members->bob.gid);
  EXPECT_EQ(facts.mode, 0644u);
  EXPECT_TRUE(Twins(shared).empty());
}

// The setups of an office, run by two members of the group: each gets her
// own macro with success shown, and nothing of the other's changes.

/// A folder of `member`'s alone in `folder`, named `name`, to be her data
/// folder (XDG_DATA_HOME).
std::string DataHomeOf(const TempFolder& folder, const Account& member, const std::string& name) {
  std::string home = folder.File(name);
  fs::create_directory(home);
  EXPECT_EQ(chown(home.c_str(), member.uid, member.gid), 0);
  EXPECT_EQ(chmod(home.c_str(), 0700), 0);
  return home;
}

/// A run of `member` in `shared` with `dataHome` as the data folder of her
/// environment and the group's usual umask 002.
std::unique_ptr<ScriptedCopy> RunOf(const Account& member, const std::string& shared,
                                    const std::string& dataHome, const std::string& program,
                                    const std::string& stop = "-") {
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  const mode_t umaskBefore = umask(002);
  auto run = std::make_unique<ScriptedCopy>(shared, stop, "", member, program);
  umask(umaskBefore);
  unsetenv("XDG_DATA_HOME");
  return run;
}

/// Everything of a file that a colleague's run must leave as it is.
struct FileState {
  std::string bytes;
  uid_t owner;
  mode_t mode;
  ino_t inode;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {"<missing>", 0, 0, 0};
  return {ReadFileBytes(path), st.st_uid, st.st_mode & 07777, st.st_ino};
}

void PrintTo(const FileState& state, std::ostream* out) {
  *out << state.bytes.size() << " bytes, owner " << state.owner << ", mode 0" << std::oct
       << state.mode << std::dec << ", inode " << state.inode;
}

/// Ann's and Bob's data folders and the group's program folder of one test.
struct Office {
  std::string shared;
  std::string program;
  std::string annsHome;
  std::string bobsHome;
};

/// Her macro at `bas`, hers, with her work file beside it hers alone.
void ExpectHerMacroAt(const std::string& bas, const Account& member) {
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(bas))) << bas;
  EXPECT_EQ(FactsOf(bas).owner, member.uid) << bas;
  const std::string work = bas.substr(0, bas.rfind('/')) + "/MySettings.dat";
  EXPECT_EQ(FactsOf(work).owner, member.uid) << work;
  EXPECT_EQ(FactsOf(work).mode, 0600u) << work;
}

/// Two members of one group and the program in a folder of the group's,
/// mode 3775, root's; their homes are made by each test as it needs them.
class InAGroupFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    members = GroupMembers();
    if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
    ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 03775, o.shared, o.program));
  }
  std::optional<Members> members;
  TempFolder folder;
  Office o;
};

using OfficeWorkFile = InAGroupFolder;
using OfficeAtOnce = InAGroupFolder;
using OfficeLocks = InAGroupFolder;

struct OfficeCase {
  const char* name;
  mode_t folderMode;  // the program's folder: root's, of the group
  bool annFirst;      // ann has written her macro there before
  bool bobsHomeMade;  // his XDG_DATA_HOME exists (else it is made too)
  bool bobInShared;   // his macro goes to the program's folder
};

void PrintTo(const OfficeCase& c, std::ostream* out) {
  *out << c.name;
}

const OfficeCase kOfficeCases[] = {
    {"group_folder_3775_after_the_first_member", 03775, true, true, false},
    {"group_folder_2775_after_the_first_member", 02775, true, true, false},
    {"group_folder_after_the_first_member_and_no_data_folder_yet", 03775, true, false, false},
    {"group_folder_with_both_names_free", 03775, false, true, true},
    // Installed for everyone: nobody but root may write it.
    {"folder_nobody_may_write", 0755, false, false, false},
};

class OfficeSetups : public ::testing::TestWithParam<OfficeCase> {};

TEST_P(OfficeSetups, TheSecondMemberGetsHerOwnMacroAndTheFirstKeepsHers) {
  const OfficeCase& c = GetParam();
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  Office o;
  ASSERT_NO_FATAL_FAILURE(
      MakeGroupFolder(folder, members->ann.gid, c.folderMode, o.shared, o.program));
  o.annsHome = DataHomeOf(folder, members->ann, "ann");
  o.bobsHome = DataHomeOf(folder, members->bob, "bob");
  if (!c.bobsHomeMade) o.bobsHome += "/.local/share";
  const std::string annsBas = o.shared + "/MySettings.bas";
  if (c.annFirst) {
    EXPECT_EQ(RunOf(members->ann, o.shared, o.annsHome, o.program)->Finish().messages,
              std::vector<std::string>{"Information Macro has been written to " + annsBas});
    ExpectHerMacroAt(annsBas, members->ann);
  }
  const FileState bas = StateOf(annsBas);
  const FileState dat = StateOf(o.shared + "/MySettings.dat");

  const ScriptedCopy::Outcome outcome =
      RunOf(members->bob, o.shared, o.bobsHome, o.program)->Finish();
  const std::string bobsFolder = c.bobInShared ? o.shared : o.bobsHome + "/tarnwick";
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                       bobsFolder + "/MySettings.bas"});
  ExpectHerMacroAt(bobsFolder + "/MySettings.bas", members->bob);
  if (!c.bobInShared) {
    EXPECT_EQ(StateOf(annsBas), bas);
    EXPECT_EQ(StateOf(o.shared + "/MySettings.dat"), dat);
    // Each folder made on the way is his alone.
    for (std::string made = bobsFolder; made.size() > folder.File("bob").size();
         made = made.substr(0, made.rfind('/'))) {
      EXPECT_EQ(FactsOf(made).mode, 0700u) << made;
    }
  }
  EXPECT_FALSE(Exists(o.annsHome + "/tarnwick")) << "her data folder is made only when needed";
}

INSTANTIATE_TEST_SUITE_P(Setups, OfficeSetups, ::testing::ValuesIn(kOfficeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Her own files where she may no longer make files (the folder made
// read-only for everyone since): they are left as they are, and her
// macro goes to her own folder.
TEST(OfficeReadOnly, HerFilesInAFolderSheMayNoLongerWriteAreLeftAsTheyAre) {
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  Office o;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 0755, o.shared, o.program));
  o.annsHome = DataHomeOf(folder, members->ann, "ann");
  for (const char* name : {"MySettings.dat", "MySettings.bas"}) {
    const std::string path = o.shared + "/" + name;
    WriteFileBytes(path, "an earlier macro\r\n");
    ASSERT_EQ(chown(path.c_str(), members->ann.uid, members->ann.gid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }
  const FileState bas = StateOf(o.shared + "/MySettings.bas");
  const FileState dat = StateOf(o.shared + "/MySettings.dat");
  const ScriptedCopy::Outcome outcome =
      RunOf(members->ann, o.shared, o.annsHome, o.program)->Finish();
  EXPECT_EQ(outcome.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                       o.annsHome + "/tarnwick/MySettings.bas"});
  ExpectHerMacroAt(o.annsHome + "/tarnwick/MySettings.bas", members->ann);
  EXPECT_EQ(StateOf(o.shared + "/MySettings.bas"), bas);
  EXPECT_EQ(StateOf(o.shared + "/MySettings.dat"), dat);
}

// A work file of hers that an earlier version left open to the group
// becomes hers alone at her next start, and her files stay where they are.
TEST_F(OfficeWorkFile, HersOpenToOthersBecomesHersAlone) {
  o.annsHome = DataHomeOf(folder, members->ann, "ann");
  const std::string work = o.shared + "/MySettings.dat";
  WriteFileBytes(work, "an earlier macro\r\n");
  ASSERT_EQ(chown(work.c_str(), members->ann.uid, members->ann.gid), 0);
  ASSERT_EQ(chmod(work.c_str(), 0664), 0);
  auto run = RunOf(members->ann, o.shared, o.annsHome, o.program, "waiting");
  ASSERT_TRUE(run->StopsAt("waiting"));
  EXPECT_EQ(FactsOf(work).mode, 0600u);
  EXPECT_EQ(As(members->bob, [&] { return open(work.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0);
  run->Continue();
  EXPECT_EQ(run->Finish().messages,
            std::vector<std::string>{"Information Macro has been written to " + o.shared +
                                     "/MySettings.bas"});
  ExpectHerMacroAt(o.shared + "/MySettings.bas", members->ann);
}

// A colleague's work file that an earlier version left open to the group:
// his start neither empties nor locks it, and his macro goes to his folder.
TEST_F(OfficeWorkFile, AColleaguesOpenToTheGroupIsLeftAsItIs) {
  o.bobsHome = DataHomeOf(folder, members->bob, "bob");
  const std::string work = o.shared + "/MySettings.dat";
  WriteFileBytes(work, "her earlier macro\r\n");
  ASSERT_EQ(chown(work.c_str(), members->ann.uid, members->ann.gid), 0);
  ASSERT_EQ(chmod(work.c_str(), 0664), 0);
  const FileState before = StateOf(work);
  const ScriptedCopy::Outcome outcome =
      RunOf(members->bob, o.shared, o.bobsHome, o.program)->Finish();
  EXPECT_EQ(outcome.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                       o.bobsHome + "/tarnwick/MySettings.bas"});
  ExpectHerMacroAt(o.bobsHome + "/tarnwick/MySettings.bas", members->bob);
  EXPECT_EQ(StateOf(work), before);
}

// Both start at once with both names free, and both windows stay open
// while the other starts: whoever opened the work file first keeps the
// program's folder, the other goes to her own, and both write.
TEST_F(OfficeAtOnce, TwoMembersWithWindowsOpenEachWriteTheirOwnMacro) {
  o.annsHome = DataHomeOf(folder, members->ann, "ann");
  o.bobsHome = DataHomeOf(folder, members->bob, "bob");
  auto ann = RunOf(members->ann, o.shared, o.annsHome, o.program, "waiting");
  auto bob = RunOf(members->bob, o.shared, o.bobsHome, o.program, "waiting");
  ASSERT_TRUE(ann->StopsAt("waiting"));
  ASSERT_TRUE(bob->StopsAt("waiting"));
  ann->Continue();
  bob->Continue();
  const ScriptedCopy::Outcome anns = ann->Finish();
  const ScriptedCopy::Outcome bobs = bob->Finish();
  EXPECT_EQ(anns.status, 0);
  EXPECT_EQ(bobs.status, 0);
  const bool annInShared = FactsOf(o.shared + "/MySettings.dat").owner == members->ann.uid;
  const std::string annsFolder = annInShared ? o.shared : o.annsHome + "/tarnwick";
  const std::string bobsFolder = annInShared ? o.bobsHome + "/tarnwick" : o.shared;
  EXPECT_EQ(anns.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                    annsFolder + "/MySettings.bas"});
  EXPECT_EQ(bobs.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                    bobsFolder + "/MySettings.bas"});
  ExpectHerMacroAt(annsFolder + "/MySettings.bas", members->ann);
  ExpectHerMacroAt(bobsFolder + "/MySettings.bas", members->bob);
}

// Someone who could open her work file (as an earlier version left it, open
// to reading) holds a lock on it: her start is not stopped, and his lock
// and her earlier file are left as they are.
TEST_F(OfficeLocks, AnotherUsersLockOnHerWorkFileStopsNoStart) {
  o.annsHome = DataHomeOf(folder, members->ann, "ann");
  const std::string work = o.shared + "/MySettings.dat";
  WriteFileBytes(work, "an earlier macro\r\n");
  ASSERT_EQ(chown(work.c_str(), members->ann.uid, members->ann.gid), 0);
  ASSERT_EQ(chmod(work.c_str(), 0644), 0);
  const FileState before = StateOf(work);
  // Bob reads it and takes his lock, and holds it until told.
  int held[2];
  int release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(held[0]);
    close(release[1]);
    const gid_t groups[] = {members->bob.gid};
    const int fd =
        setgroups(1, groups) == 0 && setgid(members->bob.gid) == 0 && setuid(members->bob.uid) == 0
            ? open(work.c_str(), O_RDONLY)
            : -1;
    const char taken = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 ? 'y' : 'n';
    if (write(held[1], &taken, 1) != 1) _exit(1);
    char c = 0;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(held[1]);
  close(release[0]);
  char taken = 0;
  ASSERT_EQ(read(held[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'y');

  const ScriptedCopy::Outcome outcome =
      RunOf(members->ann, o.shared, o.annsHome, o.program)->Finish();
  close(release[1]);
  waitpid(holder, nullptr, 0);
  close(held[0]);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                       o.annsHome + "/tarnwick/MySettings.bas"});
  ExpectHerMacroAt(o.annsHome + "/tarnwick/MySettings.bas", members->ann);
  EXPECT_EQ(StateOf(work), before);
}

// A data folder reached through a link that a colleague made in a folder
// that all may write is not his: nothing is made where it leads, and the
// message names both folders and why neither holds his files.
enum class LinkTo {
  Public,     // a folder all may write
  HerOwn,     // her own data folder, hers alone
  HerFolder,  // a folder of hers that all may write, her own "tarnwick" in it (mode 0777)
};

struct ColleaguesLinkCase {
  const char* name;
  LinkTo to;
  const char* reason;  // why his data folder cannot hold his files
};

void PrintTo(const ColleaguesLinkCase& c, std::ostream* out) {
  *out << c.name;
}

const ColleaguesLinkCase kColleaguesLinkCases[] = {
    // Where she could watch or change his files: the link rule refuses it.
    {"to_a_folder_all_may_write", LinkTo::Public, "it is a link made by another user"},
    // Followed (she owns where it leads), and shut to him there.
    {"to_her_own_folder", LinkTo::HerOwn, "Permission denied"},
    // Followed, and open to him, but the folder for his files is hers.
    {"to_her_folder_that_all_may_write", LinkTo::HerFolder, "it is another user's folder"},
};

class OfficeLinks : public InAGroupFolder,
                    public ::testing::WithParamInterface<ColleaguesLinkCase> {};

TEST_P(OfficeLinks, ADataFolderThroughAColleaguesLinkIsRefused) {
  const ColleaguesLinkCase& c = GetParam();
  o.annsHome = DataHomeOf(folder, members->ann, "ann");
  const std::string annsBas = o.shared + "/MySettings.bas";
  ASSERT_EQ(RunOf(members->ann, o.shared, o.annsHome, o.program)->Finish().status, 0);
  const FileState bas = StateOf(annsBas);
  // Two folders all may write: in one, her link, which bob's environment
  // names as his data folder.
  std::string everyones;
  std::string publicFolder;
  for (auto [made, name] : {std::pair{&everyones, "everyones"}, {&publicFolder, "public"}}) {
    *made = folder.File(name);
    fs::create_directory(*made);
    ASSERT_EQ(chmod(made->c_str(), 01777), 0);
  }
  const std::string link = everyones + "/data";
  if (c.to == LinkTo::HerFolder) {
    ASSERT_EQ(chmod(o.annsHome.c_str(), 0777), 0);
    fs::create_directory(o.annsHome + "/tarnwick");
    ASSERT_EQ(chown((o.annsHome + "/tarnwick").c_str(), members->ann.uid, members->ann.gid), 0);
    ASSERT_EQ(chmod((o.annsHome + "/tarnwick").c_str(), 0777), 0);
  }
  const std::string to = c.to == LinkTo::Public ? publicFolder : o.annsHome;
  EXPECT_EQ(As(members->ann, [&] { return symlink(to.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);
  const auto annsFiles = FilesUnder(o.annsHome);

  const ScriptedCopy::Outcome outcome = RunOf(members->bob, o.shared, link, o.program)->Finish();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Critical Cannot open the work file \"" + o.shared +
                                     "/MySettings.dat\": the MySettings.bas there is another "
                                     "user's; nor \"" +
                                     link + "/tarnwick/MySettings.dat\": " + c.reason});
  EXPECT_EQ(FilesUnder(o.annsHome), annsFiles);
  EXPECT_TRUE(FilesUnder(publicFolder).empty());
  EXPECT_EQ(StateOf(annsBas), bas);
}

INSTANTIATE_TEST_SUITE_P(Links, OfficeLinks, ::testing::ValuesIn(kColleaguesLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before her first run bob makes MySettings.bas his own file, open to
// more than her files are. Write Macro leaves it to him (her files go to her
// own folder); the macro she writes over it with Save As gets what her new
// files get there, within his file's mode, and none of his access entries.
struct PlantedCase {
  const char* name;
  mode_t planted;          // the mode of bob's file
  const char* plantedAcl;  // setfacl entries added to it, or null
  const char* defaultAcl;  // the folder's default access list, or null
  mode_t umask;            // hers
  mode_t expected;
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
  *out << c.name;
}

const PlantedCase kPlantedCases[] = {
    {"open_to_all", 0666, nullptr, nullptr, 022, 0644},
    {"open_to_all_with_her_umask_002", 0666, nullptr, nullptr, 002, 0664},
    {"closed_to_others", 0660, nullptr, nullptr, 002, 0660},
    {"an_outsiders_access_entry", 0664, "u:nobody:rw", nullptr, 022, 0644},
    // The folder's default list is limited by his file's mode as well.
    {"the_folders_default_list_within_his_mode", 0660, nullptr,
     "d:u::rw,d:g::rw,d:o::r,d:u:nobody:rw", 022, 0660},
    {"his_mode_within_the_folders_default_list", 0666, nullptr,
     "d:u::rw,d:g::r,d:o::-,d:u:nobody:r", 022, 0640},
};

class PlantedByAnother : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedByAnother, WidensNoPermissionOfHerMacro) {
  const PlantedCase& c = GetParam();
  const std::optional<Members> members = GroupMembers();
  if (!members) GTEST_SKIP() << "needs root, to make two users of one group";
  TempFolder folder;
  std::string shared;
  std::string program;
  ASSERT_NO_FATAL_FAILURE(MakeGroupFolder(folder, members->ann.gid, 02775, shared, program));
  const std::string bas = shared + "/MySettings.bas";
  EXPECT_EQ(As(members->bob,
               [&] {
                 const int fd = open(bas.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                 if (fd < 0 || write(fd, "bob's\r\n", 7) != 7) return 1;
                 close(fd);
                 return chmod(bas.c_str(), c.planted) == 0 ? 0 : 1;
               }),
            0);
  if (c.plantedAcl != nullptr &&
      std::system(("setfacl -m " + std::string(c.plantedAcl) + " '" + bas + "'").c_str()) != 0) {
    GTEST_SKIP() << "no access lists here";
  }
  if (c.defaultAcl != nullptr &&
      std::system(("setfacl -m " + std::string(c.defaultAcl) + " '" + shared + "'").c_str()) != 0) {
    GTEST_SKIP() << "no access lists here";
  }

  const std::string annsHome = DataHomeOf(folder, members->ann, "ann");
  setenv("XDG_DATA_HOME", annsHome.c_str(), 1);
  const mode_t umaskBefore = umask(c.umask);
  const ScriptedCopy::Outcome wrote = ScriptedCopy(shared, "-", "", members->ann, program).Finish();
  const ScriptedCopy::Outcome outcome =
      ScriptedCopy(shared, "-", bas, members->ann, program).Finish();
  umask(umaskBefore);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(wrote.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                     annsHome + "/tarnwick/MySettings.bas"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages,
            (std::vector<std::string>{"Question Replace existing file?",
                                      "Information Macro has been written to " + bas}));
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(bas)));
  const Facts facts = FactsOf(bas);
  EXPECT_EQ(facts.owner, members->ann.uid);
  EXPECT_EQ(facts.mode, c.expected);
  // No named entry of his: an access list holds only what the mode shows.
  EXPECT_EQ(getxattr(bas.c_str(), "system.posix_acl_access", nullptr, 0) < 0 ? 0 : 1,
            c.defaultAcl != nullptr ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedByAnother, ::testing::ValuesIn(kPlantedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
