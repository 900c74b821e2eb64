// Real processes: a second copy started beside a running one, runs killed
// (SIGKILL) at every step from start to the success message, runs ended
// by a signal they may handle while the macro's twin has a name, and runs
// that a signal ignored from their start does not end.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "tests/faults/fault_support.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierMacro = "an earlier macro\r\n";
constexpr const char* kEarlierRun = "what an earlier run left in the work file\r\n";

class RunningCopiesTest : public ::testing::Test {
 protected:
  std::string Dat() const { return folder.File("MySettings.dat"); }
  std::string Bas() const { return folder.File("MySettings.bas"); }

  TempFolder folder;
  const std::string macro = ReadGolden("initial.bas");
};

// Where the first copy is when the second one starts.
struct HeldCase {
  const char* name;
  const char* point;
};

const HeldCase kHeldCases[] = {
    {"waiting_for_a_command", "waiting"},
    {"writing_the_macro", "writing"},
    {"delivering", "twin-written"},
};

void PrintTo(const HeldCase& c, std::ostream* out) {
  *out << c.name;
}

class SecondCopy : public RunningCopiesTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(SecondCopy, FailsAtStartAndTheFirstDeliversItsOwnMacro) {
  WriteFileBytes(Bas(), kEarlierMacro);
  ScriptedCopy first(folder.path(), GetParam().point);
  ASSERT_TRUE(first.StopsAt(GetParam().point));
  const std::string heldWorkFile = ReadFileBytes(Dat());

  ScriptedCopy second(folder.path(), "waiting");
  const ScriptedCopy::Outcome refused = second.Finish();
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.messages, std::vector<std::string>{"Critical Cannot open the work file \"" +
                                                       Dat() + "\": another program is using it"});
  EXPECT_TRUE(refused.stops.empty()) << "the second copy got as far as " << refused.stops[0];
  EXPECT_TRUE(SameBytes(heldWorkFile, ReadFileBytes(Dat())));
  EXPECT_EQ(ReadFileBytes(Bas()), kEarlierMacro);

  first.Continue();
  const ScriptedCopy::Outcome delivered = first.Finish();
  EXPECT_EQ(delivered.status, 0);
  EXPECT_EQ(delivered.messages,
            std::vector<std::string>{"Information Macro has been written to " + Bas()});
  EXPECT_TRUE(SameBytes(macro, ReadFileBytes(Bas())));
  EXPECT_TRUE(SameBytes(macro, ReadFileBytes(Dat())));

  // Once the first has ended, the next copy starts as usual.
  ScriptedCopy next(folder.path(), "waiting");
  EXPECT_TRUE(next.StopsAt("waiting"));
}

INSTANTIATE_TEST_SUITE_P(FirstCopy, SecondCopy, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the macro's twin beside the destination holds when the run is killed;
// Replaced: the file that the macro replaced, under the twin's name.
enum class Twin { None, Part, Whole, Replaced };

// Where a run is killed, and what the destination's folder holds by then.
struct KillCase {
  const char* point;
  bool macroInPlace;
  Twin twin;
};

const KillCase kKillCases[] = {
    {"start", false, Twin::None},
    {"waiting", false, Twin::None},
    {"choices", false, Twin::None},
    {"writing", false, Twin::None},
    {"twin-partly-written", false, Twin::Part},
    {"twin-written", false, Twin::Whole},
    {"before-rename", false, Twin::Whole},
    {"after-rename", true, Twin::None},
    {"message", true, Twin::None},
};

void PrintTo(const KillCase& c, std::ostream* out) {
  *out << c.point;
}

enum class Destination { Earlier, Missing, SavedAsEarlier };

void PrintTo(Destination d, std::ostream* out) {
  *out << (d == Destination::Earlier   ? "earlier MySettings.bas"
           : d == Destination::Missing ? "no MySettings.bas"
                                       : "Save As over an earlier file");
}

std::string Name(const ::testing::TestParamInfo<std::tuple<KillCase, Destination>>& info) {
  std::string name = std::get<0>(info.param).point;
  for (char& c : name) c = c == '-' ? '_' : c;
  switch (std::get<1>(info.param)) {
    case Destination::Earlier:
      return name + "_over_an_earlier_macro";
    case Destination::Missing:
      return name + "_no_earlier_macro";
    case Destination::SavedAsEarlier:
      return name + "_save_as_over_an_earlier_file";
  }
  return name;
}

class KilledRun : public RunningCopiesTest,
                  public ::testing::WithParamInterface<std::tuple<KillCase, Destination>> {};

TEST_P(KilledRun, LeavesTheDestinationWholeAndTheNextStartEmptiesTheWorkFile) {
  const auto [kill, kind] = GetParam();
  const std::string destination =
      kind == Destination::SavedAsEarlier ? folder.File("chosen.bas") : Bas();
  if (kind != Destination::Missing) WriteFileBytes(destination, kEarlierMacro);
  WriteFileBytes(Dat(), kEarlierRun);

  {
    ScriptedCopy run(folder.path(), kill.point,
                     kind == Destination::SavedAsEarlier ? destination : "");
    ASSERT_TRUE(run.StopsAt(kill.point));
    run.Kill();
  }

  if (kill.macroInPlace) {
    EXPECT_TRUE(SameBytes(macro, ReadFileBytes(destination)));
  } else if (kind == Destination::Missing) {
    EXPECT_FALSE(Exists(destination));
  } else {
    EXPECT_EQ(ReadFileBytes(destination), kEarlierMacro);
  }
  // Besides the user's files, only an unfinished twin is left, under a name
  // of its own: the kill came while it was written, or before it replaced
  // the destination. Where the file system makes nameless files, it has a
  // name only for that last step, and not at all where nothing is replaced.
  // Right after the macro traded names with an earlier file, that file is
  // left under the twin's name, not the macro.
  const bool lastStep = std::string(kill.point) == "before-rename";
  const bool traded = std::string(kill.point) == "after-rename" && kind != Destination::Missing;
  const Twin left = traded                                     ? Twin::Replaced
                    : !NamelessFilesIn(folder.path())          ? kill.twin
                    : lastStep && kind != Destination::Missing ? Twin::Whole
                                                               : Twin::None;
  std::vector<std::string> twins;
  for (const auto& [name, bytes] : FilesUnder(folder.path(), {"MySettings.dat"})) {
    if (name == fs::path(destination).filename()) continue;
    EXPECT_EQ(name.rfind(".tarnwick-", 0), 0u) << name;
    twins.push_back(bytes);
  }
  ASSERT_EQ(twins.size(), left == Twin::None ? 0u : 1u);
  if (left == Twin::Part) {
    EXPECT_GT(twins[0].size(), 0u);
    EXPECT_LT(twins[0].size(), macro.size());
    EXPECT_EQ(twins[0], macro.substr(0, twins[0].size()));
  } else if (left == Twin::Whole) {
    EXPECT_TRUE(SameBytes(macro, twins[0]));
  } else if (left == Twin::Replaced) {
    EXPECT_EQ(twins[0], kEarlierMacro);
  }

  ScriptedCopy next(folder.path(), "waiting");
  ASSERT_TRUE(next.StopsAt("waiting"));
  EXPECT_EQ(ReadFileBytes(Dat()), "");
  next.Continue();
  const ScriptedCopy::Outcome outcome = next.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Information Macro has been written to " + Bas()});
  EXPECT_TRUE(SameBytes(macro, ReadFileBytes(Bas())));
}

INSTANTIATE_TEST_SUITE_P(Points, KilledRun,
                         ::testing::Combine(::testing::ValuesIn(kKillCases),
                                            ::testing::Values(Destination::Earlier,
                                                              Destination::Missing,
                                                              Destination::SavedAsEarlier)),
                         Name);

}  // namespace

namespace {

// Any signal whose default ends the program, while the twin has a temporary
// name: it is removed as the program ends, and the destination keeps its
// earlier bytes. The twin has a name just before it replaces a destination,
// and all along where the file system makes no nameless files. A file put
// at the twin's name meanwhile is not the program's, and stays. A signal
// that comes while the rename is under way ends the run just after it, with
// the macro in place; one that the run ignores from its start changes nothing.
enum class SignalOutcome { EndedBeforeTheRename, EndedAfterTheRename, Delivered };

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct SignalCase {
  const char* name;
  int signal;
  const char* point;
  bool nameless;              // false: as on a file system without nameless files
  bool twinReplaced = false;  // another file is renamed onto the twin's name first
  SignalOutcome outcome = SignalOutcome::EndedBeforeTheRename;
  const char* environment = nullptr;  // set for the run (see scripted_copy.cc)
};

const SignalCase kSignalCases[] = {
    {"term_named_before_replacing", SIGTERM, "twin-named", true},
    {"int_named_before_replacing", SIGINT, "twin-named", true},
    {"hup_named_before_replacing", SIGHUP, "twin-named", true},
    {"quit_named_before_replacing", SIGQUIT, "twin-named", true},
    {"usr1_named_before_replacing", SIGUSR1, "twin-named", true},
    {"alrm_named_before_replacing", SIGALRM, "twin-named", true},
    {"segv_named_before_replacing", SIGSEGV, "twin-named", true},
    {"the_first_real_time_signal_named_before_replacing", SIGRTMIN, "twin-named", true},
    {"a_real_time_signal_named_before_replacing", SIGRTMIN + 2, "twin-named", true},
    {"the_last_real_time_signal_named_before_replacing", SIGRTMAX, "twin-named", true},
    {"term_while_written_without_nameless_files", SIGTERM, "twin-written", false},
    {"hup_during_the_rename_without_nameless_files", SIGHUP, "before-rename", false, false,
     SignalOutcome::EndedAfterTheRename},
    {"usr2_during_the_rename_without_nameless_files", SIGUSR2, "before-rename", false, false,
     SignalOutcome::EndedAfterTheRename},
    {"term_after_another_file_took_the_twins_name", SIGTERM, "twin-named", true, true},
    {"term_after_another_file_took_the_twins_name_without_nameless_files", SIGTERM, "before-rename",
     false, true},
    {"term_named_while_another_thread_runs", SIGTERM, "twin-named", true, false,
     SignalOutcome::EndedBeforeTheRename, "TARNWICK_ANOTHER_THREAD=1"},
    {"term_while_written_while_another_thread_runs", SIGTERM, "twin-written", false, false,
     SignalOutcome::EndedBeforeTheRename, "TARNWICK_ANOTHER_THREAD=1"},
    {"bus_named_while_another_thread_runs", SIGBUS, "twin-named", true, false,
     SignalOutcome::EndedBeforeTheRename, "TARNWICK_ANOTHER_THREAD=1"},
    {"term_ignored_from_the_start_named", SIGTERM, "twin-named", true, false,
     SignalOutcome::Delivered, "TARNWICK_IGNORED_SIGNAL=15"},
    {"segv_ignored_from_the_start_named", SIGSEGV, "twin-named", true, false,
     SignalOutcome::Delivered, "TARNWICK_IGNORED_SIGNAL=11"},
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class EndedBySignal : public RunningCopiesTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  void TearDown() override {
    for (const char* name :
         {"TARNWICK_NO_NAMELESS_FILES", "TARNWICK_ANOTHER_THREAD", "TARNWICK_IGNORED_SIGNAL"}) {
      unsetenv(name);
    }
  }
};

TEST_P(EndedBySignal, LeavesNoTwinAndTheDestinationAsItWas) {
  const SignalCase& c = GetParam();
  if (c.nameless && !NamelessFilesIn(folder.path())) GTEST_SKIP() << "no nameless files here";
  if (!c.nameless) setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  if (c.environment != nullptr) putenv(const_cast<char*>(c.environment));
  WriteFileBytes(Bas(), kEarlierMacro);
  std::string twin;
  ScriptedCopy::Outcome outcome;
  {
    ScriptedCopy run(folder.path(), c.point);
    ASSERT_TRUE(run.StopsAt(c.point));
    // The twin is there under its name now.
    const auto twins = FilesUnder(folder.path(), {"MySettings.dat", "MySettings.bas"});
    ASSERT_EQ(twins.size(), 1u);
    twin = twins.begin()->first;
    if (c.twinReplaced) {
      WriteFileBytes(folder.File("other.txt"), "another file\r\n");
      ASSERT_EQ(rename(folder.File("other.txt").c_str(), folder.File(twin).c_str()), 0);
    }
    run.Signal(c.signal);
    outcome = run.Finish();  // where the run was held back, it goes on
  }
  const bool delivered = c.outcome == SignalOutcome::Delivered;
  // The address sanitizer's own handler of a fault, to which the program's
  // hands it on, reports it and ends the run with the status it is set to.
  if (!delivered && kSanitized && (c.signal == SIGSEGV || c.signal == SIGBUS)) {
    EXPECT_NE(outcome.status, 0);
  } else {
    EXPECT_EQ(outcome.status, delivered ? 0 : 128 + c.signal);
  }
  EXPECT_EQ(outcome.messages,
            delivered ? std::vector<std::string>{"Information Macro has been written to " + Bas()}
                      : std::vector<std::string>{});
  const bool macroInPlace = c.outcome != SignalOutcome::EndedBeforeTheRename;
  EXPECT_TRUE(SameBytes(macroInPlace ? macro : kEarlierMacro, ReadFileBytes(Bas())));
  std::map<std::string, std::string> left{{"MySettings.bas", macroInPlace ? macro : kEarlierMacro}};
  if (c.twinReplaced) left[twin] = "another file\r\n";
  EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat"}), left);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault of the program's own (a store through a null pointer) while the
// twin has its temporary name, or once the macro is in place: the handler
// removes only what is the program's, then lets the fault come again to
// what handled it before, as the system tells it. A signal sent is raised
// again instead, so that it comes all the same.
struct FaultCase {
  const char* name;
  const char* point;
  bool sent;  // SIGSEGV sent, not a fault
  bool delivered;
};

const FaultCase kFaultCases[] = {
    {"named_before_replacing", "twin-named", false, false},
    {"after_the_delivery", "message", false, true},
    {"sent_named_before_replacing", "twin-named", true, false},
    {"sent_after_the_delivery", "message", true, true},
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class OwnFault : public RunningCopiesTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void TearDown() override { unsetenv("TARNWICK_FAULT_REPORTER"); }
};

TEST_P(OwnFault, ReachesTheEarlierHandlerAsTheSystemToldIt) {
  const FaultCase& c = GetParam();
  if (std::string(c.point) == "twin-named" && !NamelessFilesIn(folder.path())) {
    GTEST_SKIP() << "no nameless files here";
  }
  WriteFileBytes(Bas(), kEarlierMacro);
  setenv("TARNWICK_FAULT_REPORTER", "1", 1);
  ScriptedCopy run(folder.path(), c.point);
  ASSERT_TRUE(run.StopsAt(c.point));
  if (c.sent) {
    run.Signal(SIGSEGV);
  } else {
    run.Fault();
  }
  EXPECT_EQ(run.Finish().status, c.sent ? 72 : 71);
  EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat"}),
            (std::map<std::string, std::string>{
                {"MySettings.bas", c.delivered ? macro : std::string(kEarlierMacro)}}));
}

INSTANTIATE_TEST_SUITE_P(Faults, OwnFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the macro is in place the twin's name is gone, and the handler it had
// for a fault's signal only hands that signal on: it ends the run as it would
// have without the handler, and the delivery stands.
TEST_F(RunningCopiesTest, AFaultsSignalAfterTheDeliveryEndsTheRunAsWithoutTheHandler) {
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGTRAP}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFileBytes(Bas(), kEarlierMacro);
    ScriptedCopy run(folder.path(), "message");
    ASSERT_TRUE(run.StopsAt("message"));
    run.Signal(signal);
    const ScriptedCopy::Outcome outcome = run.Finish();
    // The address sanitizer's handler, handed a fault, reports it and ends
    // the run with the status it is set to.
    if (kSanitized && signal != SIGTRAP) {
      EXPECT_NE(outcome.status, 0);
    } else {
      EXPECT_EQ(outcome.status, 128 + signal);
    }
    EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat"}),
              (std::map<std::string, std::string>{{"MySettings.bas", macro}}));
  }
}

// A signal that was ignored when the program started (nohup ignores SIGHUP,
// a shell starts a job in the background with SIGINT and SIGQUIT ignored)
// stays ignored while the twin has a name: it comes, and the run delivers
// as if it had not.
struct IgnoredCase {
  const char* name;
  int signal;
  const char* point;
  bool nameless;  // false: as on a file system without nameless files
};

const IgnoredCase kIgnoredCases[] = {
    {"hup_under_nohup_named_before_replacing", SIGHUP, "twin-named", true},
    {"int_in_the_background_named_before_replacing", SIGINT, "twin-named", true},
    {"hup_under_nohup_before_the_rename_without_nameless_files", SIGHUP, "before-rename", false},
    {"quit_in_the_background_while_written_without_nameless_files", SIGQUIT, "twin-written", false},
};

void PrintTo(const IgnoredCase& c, std::ostream* out) {
  *out << c.name;
}

/// `signal` ignored in this process while it lives, and so in every child
/// started meanwhile, as a launcher that ignores it starts its programs.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal_, &ignore, &earlier_);
  }
  ~IgnoredSignal() { sigaction(signal_, &earlier_, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  struct sigaction earlier_ {};
};

class IgnoredAtStart : public RunningCopiesTest, public ::testing::WithParamInterface<IgnoredCase> {
 protected:
  void TearDown() override { unsetenv("TARNWICK_NO_NAMELESS_FILES"); }
};

TEST_P(IgnoredAtStart, StaysIgnoredAndTheRunDelivers) {
  const IgnoredCase& c = GetParam();
  if (c.nameless && !NamelessFilesIn(folder.path())) GTEST_SKIP() << "no nameless files here";
  if (!c.nameless) setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  WriteFileBytes(Bas(), kEarlierMacro);
  std::optional<ScriptedCopy> run;
  {
    const IgnoredSignal ignored(c.signal);
    run.emplace(folder.path(), c.point);
  }
  ASSERT_TRUE(run->StopsAt(c.point));
  ASSERT_EQ(FilesUnder(folder.path(), {"MySettings.dat", "MySettings.bas"}).size(), 1u)
      << "the twin has a name now";
  run->Signal(c.signal);
  run->Continue();
  const ScriptedCopy::Outcome outcome = run->Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages,
            std::vector<std::string>{"Information Macro has been written to " + Bas()});
  EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat"}),
            (std::map<std::string, std::string>{{"MySettings.bas", macro}}));
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredAtStart, ::testing::ValuesIn(kIgnoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Two runs with the same process id at the same time still give their twins
// names apart, which no one could have told beforehand.
TEST(TwinNames, DifferBetweenRunsOfTheSameProcessIdAndTime) {
  const std::string earlier = "an earlier macro\r\n";
  TempFolder first;
  TempFolder second;
  WriteFileBytes(first.File("MySettings.bas"), earlier);
  WriteFileBytes(second.File("MySettings.bas"), earlier);
  setenv("TARNWICK_SAME_PID_AND_TIME", "1", 1);
  ScriptedCopy one(first.path(), "before-rename");
  ScriptedCopy two(second.path(), "before-rename");
  unsetenv("TARNWICK_SAME_PID_AND_TIME");
  ASSERT_TRUE(one.StopsAt("before-rename"));
  ASSERT_TRUE(two.StopsAt("before-rename"));
  const auto twinsOne = FilesUnder(first.path(), {"MySettings.dat", "MySettings.bas"});
  const auto twinsTwo = FilesUnder(second.path(), {"MySettings.dat", "MySettings.bas"});
  ASSERT_EQ(twinsOne.size(), 1u);
  ASSERT_EQ(twinsTwo.size(), 1u);
  EXPECT_NE(twinsOne.begin()->first, twinsTwo.begin()->first);
  EXPECT_EQ(twinsOne.begin()->first.size(), std::string(".tarnwick-12345678.tmp").size());
  one.Continue();
  two.Continue();
  EXPECT_EQ(one.Finish().status, 0);
  EXPECT_EQ(two.Finish().status, 0);
}

// Without a random source there is no temporary name: a run that needs one
// fails with the source's reason and leaves the folder as it was, never
// trying an empty name; where the file system makes nameless files and
// nothing is replaced, none is needed and the run delivers.
struct NoRandomCase {
  const char* name;
  bool nameless;  // false: as on a file system without nameless files
  bool earlierMacro;
  bool delivers;
};

const NoRandomCase kNoRandomCases[] = {
    {"over_an_earlier_macro", true, true, false},
    {"over_an_earlier_macro_without_nameless_files", false, true, false},
    {"no_earlier_macro_without_nameless_files", false, false, false},
    {"no_earlier_macro", true, false, true},
};

void PrintTo(const NoRandomCase& c, std::ostream* out) {
  *out << c.name;
}

class NoRandomSource : public ::testing::TestWithParam<NoRandomCase> {
 protected:
  void TearDown() override {
    unsetenv("TARNWICK_NO_RANDOM");
    unsetenv("TARNWICK_NO_NAMELESS_FILES");
  }
};

TEST_P(NoRandomSource, FailsWithItsReasonWhereANameIsNeeded) {
  const NoRandomCase& c = GetParam();
  TempFolder folder;
  if (c.nameless && !NamelessFilesIn(folder.path())) GTEST_SKIP() << "no nameless files here";
  const std::string bas = folder.File("MySettings.bas");
  if (c.earlierMacro) WriteFileBytes(bas, kEarlierMacro);
  const auto before = FilesUnder(folder.path(), {"MySettings.dat"});
  setenv("TARNWICK_NO_RANDOM", "1", 1);
  if (!c.nameless) setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  ScriptedCopy run(folder.path(), "-");
  const ScriptedCopy::Outcome outcome = run.Finish();
  if (c.delivers) {
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.messages,
              std::vector<std::string>{"Information Macro has been written to " + bas});
    EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat"}),
              (std::map<std::string, std::string>{{"MySettings.bas", ReadGolden("initial.bas")}}));
  } else {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"Critical Cannot write the macro to \"" +
                                                         bas + "\": Function not implemented"});
    EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat"}), before);
  }
}

INSTANTIATE_TEST_SUITE_P(TwinNames, NoRandomSource, ::testing::ValuesIn(kNoRandomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file already at the name the twin is to get is someone else's: the twin
// takes another name and the file stays as it was.
TEST(TwinNames, AFileAlreadyAtTheTwinsNameIsLeftAlone) {
  TempFolder folder;
  WriteFileBytes(folder.File("MySettings.bas"), "an earlier macro\r\n");
  const std::string planted = folder.File(".tarnwick-0badc0de.tmp");
  WriteFileBytes(planted, "planted\r\n");
  setenv("TARNWICK_NO_NAMELESS_FILES", "1", 1);
  setenv("TARNWICK_FIRST_RANDOM", "0badc0de", 1);
  ScriptedCopy run(folder.path(), "-");
  unsetenv("TARNWICK_FIRST_RANDOM");
  unsetenv("TARNWICK_NO_NAMELESS_FILES");
  const ScriptedCopy::Outcome outcome = run.Finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.messages, std::vector<std::string>{"Information Macro has been written to " +
                                                       folder.File("MySettings.bas")});
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(folder.File("MySettings.bas"))));
  EXPECT_EQ(FilesUnder(folder.path(), {"MySettings.dat", "MySettings.bas"}),
            (std::map<std::string, std::string>{{".tarnwick-0badc0de.tmp", "planted\r\n"}}));
}

}  // namespace
