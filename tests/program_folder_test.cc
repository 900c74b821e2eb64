/*
 * Checks how the program finds its executable's folder, joins file names onto it, and chooses and
 * creates the user's data folder. Splitting and joining are tested on plain text, so rows for both
 * separators run on every platform. What a running program finds is tested by copying the probe
 * into a temporary folder, running it through RunProgram and reading the text files it writes
 * beside itself. This needs the built probe to lie in the same folder as this test program. The
 * environment rows are compiled only outside Windows and change this process's own variables,
 * which ScopedVariable restores.
 */
#include "output_files/program_folder.h"

#ifdef _WIN32
#include <process.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "output_files/paths.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct ExecutableCase {
  const char* name;
  const char* executable;
  char separator;
  const char* folder;
  const char* workFile;  // the work file's path in that folder
};

// GoogleTest finds PrintTo by the argument's type and then names a failing row by it, in place of
// a dump of the struct's bytes.
void PrintTo(const ExecutableCase& c, std::ostream* out) {
  *out << c.name;
}

class FolderOfExecutableTest : public ::testing::TestWithParam<ExecutableCase> {};

// The folder from the first call feeds the second, so the two must agree on roots: "/tarnwick"
// gives "/", not an empty string, and the join then gives "/MySettings.dat", not
// "//MySettings.dat".
TEST_P(FolderOfExecutableTest, IsTheFolderTheWorkFileGoesInto) {
  const ExecutableCase& c = GetParam();
  const std::string folder = FolderOfExecutable(c.executable, c.separator);
  EXPECT_EQ(folder, c.folder);
  EXPECT_EQ(JoinFolderPath(folder, "MySettings.dat", c.separator), c.workFile);
}

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderOfExecutableTest,
    ::testing::Values(ExecutableCase{"windows_folder", "C:\\Tools\\tarnwick.exe", '\\', "C:\\Tools",
                                     "C:\\Tools\\MySettings.dat"},
                      // A drive root keeps its separator and gets no second one.
                      ExecutableCase{"windows_drive_root", "C:\\tarnwick.exe", '\\', "C:\\",
                                     "C:\\MySettings.dat"},
                      ExecutableCase{"windows_share", "\\\\server\\tools\\tarnwick.exe", '\\',
                                     "\\\\server\\tools", "\\\\server\\tools\\MySettings.dat"},
                      ExecutableCase{"windows_long_path", "\\\\?\\D:\\A\\tarnwick.exe", '\\',
                                     "\\\\?\\D:\\A", "\\\\?\\D:\\A\\MySettings.dat"},
                      ExecutableCase{"linux_folder", "/opt/tarnwick/tarnwick", '/', "/opt/tarnwick",
                                     "/opt/tarnwick/MySettings.dat"},
                      ExecutableCase{"linux_root", "/tarnwick", '/', "/", "/MySettings.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef _WIN32
constexpr const char* kProbeName = "program_folder_probe.exe";
#else
constexpr const char* kProbeName = "program_folder_probe";
#endif

/// Runs the program at `path` with `argument`, if any, and no shell; its status.
int RunProgram(const std::string& path, const std::string& argument = {}) {
#ifdef _WIN32
  const std::wstring program = Utf8Path(path).wstring();
  // The spawn functions join the arguments with spaces and add no quotes of their own; without
  // these, a path through "My Tools" would reach the probe as two arguments.
  const std::wstring quoted = L"\"" + program + L"\"";
  // An empty argument means none at all, so this helper cannot pass an empty string to the
  // program.
  if (argument.empty()) {
    return static_cast<int>(_wspawnl(_P_WAIT, program.c_str(), quoted.c_str(), nullptr));
  }
  const std::wstring quotedArgument = L"\"" + Utf8Path(argument).wstring() + L"\"";
  return static_cast<int>(
      _wspawnl(_P_WAIT, program.c_str(), quoted.c_str(), quotedArgument.c_str(), nullptr));
#else
  // The single quotes keep a path with spaces one word of the command; the path itself must hold
  // no single quote.
  std::string command = "'" + path + "'";
  if (!argument.empty()) command += " '" + argument + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, from which the exit code must be unpacked. -1 lies outside
  // the range of exit codes, so a command that did not exit normally is not taken for one that
  // did.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

struct ProbeFolderCase {
  const char* name;
  const char* folder;
};

void PrintTo(const ProbeFolderCase& c, std::ostream* out) {
  *out << c.name;
}

class ProgramFolderTest : public ::testing::TestWithParam<ProbeFolderCase> {};

// A copy of the probe in a folder of the test's choosing finds that folder,
// not the current one, and writes beside itself through the joined path.
TEST_P(ProgramFolderTest, IsTheFolderOfTheRunningExecutable) {
  TempFolder temp;
  const std::string folder = temp.File(GetParam().folder);
  const std::string probe = JoinFolderPath(folder, kProbeName, kPathSeparator);
  // Makes one level only, so a row's folder must be a single name directly under the temporary
  // folder.
  fs::create_directory(Utf8Path(folder));
  fs::copy_file(Utf8Path(JoinFolderPath(ExecutableFolderPath(), kProbeName, kPathSeparator)),
                Utf8Path(probe));

  // The probe returns 1 for an exception, 2 if "folder.txt" could not be written and 3 for
  // "arguments.txt", so the status in a failure tells which step went wrong.
  ASSERT_EQ(RunProgram(probe), 0);
  // Compared byte for byte: the probe must report the path in the very form the temporary folder
  // gives it.
  EXPECT_EQ(ReadFileBytes(JoinFolderPath(folder, "folder.txt", kPathSeparator)), folder);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ProgramFolderTest,
    ::testing::Values(ProbeFolderCase{"plain", "Tools"}, ProbeFolderCase{"with_spaces", "My Tools"},
                      ProbeFolderCase{"non_ascii",
                                      "T\xC3\xA4rnwick \xC3\xA9 \xC3\x9F \xE6\xBC\xA2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A macro's path reaches the program whole, in any script: on Windows the
// arguments come from the wide command line, not the ANSI one.
TEST(ProgramArguments, ArriveInUtf8AsGiven) {
  TempFolder temp;
  const std::string probe = temp.File(kProbeName);
  fs::copy_file(Utf8Path(JoinFolderPath(ExecutableFolderPath(), kProbeName, kPathSeparator)),
                Utf8Path(probe));
  // No such file is made, as the probe only echoes its arguments. A hex escape swallows every hex
  // digit after it, so the character following one must not be a hex digit.
  const std::string path = temp.File("Macro \xC3\xA9 \xC3\x9F \xE6\xBC\xA2 \xD0\x96.bas");
  ASSERT_EQ(RunProgram(probe, path), 0);
  // The probe ends each argument with a newline, so a path split at its spaces would show up as
  // several lines.
  EXPECT_EQ(ReadFileBytes(temp.File("arguments.txt")), path + "\n");

  // The second run must come after the first: it finds "arguments.txt" already filled, and the
  // file is empty afterwards only because the probe truncates it before writing.
  ASSERT_EQ(RunProgram(probe), 0);
  EXPECT_EQ(ReadFileBytes(temp.File("arguments.txt")), "");
}

TEST(ExecutableFolderPath, HoldsThisTestProgramAndUsesThePlatformsSeparator) {
  const std::string folder = ExecutableFolderPath();
  EXPECT_TRUE(fs::is_regular_file(Utf8Path(JoinFolderPath(folder, kProbeName, kPathSeparator))))
      << folder;
  EXPECT_EQ(folder.find(kPathSeparator == '/' ? '\\' : '/'), std::string::npos) << folder;
#ifdef _WIN32
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
#else
  EXPECT_EQ(folder.front(), '/') << folder;
#endif
}

#ifndef _WIN32
// Where a user's own files go when the program's folder cannot hold them:
// each setting of the environment, with the password entry's home for the
// test's own user.
struct DataFolderCase {
  const char* name;
  const char* dataHome;  // XDG_DATA_HOME, null: unset
  const char* home;      // HOME, null: unset
  const char* expected;  // "<entry>" stands for the home of the password entry
};

void PrintTo(const DataFolderCase& c, std::ostream* out) {
  *out << c.name;
}

// The rows fix the order of choice: an absolute XDG_DATA_HOME, then an absolute HOME with
// "/.local/share", then the password entry's home. A relative or empty XDG_DATA_HOME counts as
// unset.
const DataFolderCase kDataFolderCases[] = {
    {"data_home_set", "/srv/data/ann", "/home/ann", "/srv/data/ann/tarnwick"},
    {"data_home_relative_is_ignored", "data", "/home/ann", "/home/ann/.local/share/tarnwick"},
    {"data_home_empty_is_ignored", "", "/home/ann", "/home/ann/.local/share/tarnwick"},
    {"home_alone", nullptr, "/home/ann", "/home/ann/.local/share/tarnwick"},
    {"home_with_a_separator_at_its_end", nullptr, "/home/ann/", "/home/ann/.local/share/tarnwick"},
    {"home_relative_takes_the_entrys", nullptr, "ann", "<entry>/.local/share/tarnwick"},
    {"home_unset_takes_the_entrys", nullptr, nullptr, "<entry>/.local/share/tarnwick"},
};

class UserDataFolderTest : public ::testing::TestWithParam<DataFolderCase> {};

/// Sets or unsets `name` for one test, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The value is copied before the variable changes, since setenv may invalidate what getenv
    // returned. An empty optional means the variable was unset, which differs from set but empty.
    if (const char* earlier = std::getenv(name)) earlier_ = earlier;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (earlier_) {
      setenv(name_, earlier_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> earlier_;
};

TEST_P(UserDataFolderTest, FollowsTheEnvironmentAndThePasswordEntry) {
  const DataFolderCase& c = GetParam();
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  std::string expected = c.expected;
  if (expected.rfind("<entry>", 0) == 0) {
    // Copied at once, because getpwuid's result lies in storage that a later lookup may overwrite.
    const std::string home = entry->pw_dir;
    // 7 is the length of "<entry>". A home of "/" is replaced by nothing, so the result is
    // "/.local/share/tarnwick" without a doubled separator.
    expected.replace(0, 7, home == "/" ? "" : home);
  }
  const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
  const ScopedVariable home("HOME", c.home);
  EXPECT_EQ(UserDataFolderPath(), expected);
}

INSTANTIATE_TEST_SUITE_P(Environments, UserDataFolderTest, ::testing::ValuesIn(kDataFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });
#else
TEST(UserDataFolderPath, IsTarnwickInTheLocalApplicationData) {
  const std::string folder = UserDataFolderPath();
  // Guards the subtraction below, which would wrap around for a folder shorter than the 9
  // characters of "\Tarnwick".
  ASSERT_GT(folder.size(), 9u);
  EXPECT_EQ(folder.substr(folder.size() - 9), "\\Tarnwick") << folder;
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
}
#endif

// Reaching the data folder makes what is missing of it, hers alone, and
// holds what is there already as it is.
TEST(HoldDataFolder, MakesTheMissingFoldersAndHoldsAnExistingOne) {
  TempFolder temp;
  const std::string data = JoinFolderPath(JoinFolderPath(temp.path(), "share", kPathSeparator),
                                          "tarnwick", kPathSeparator);
  // The order matters: the first pass creates both levels and the second finds them there. The
  // flag only labels the trace.
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "present" : "missing");
    std::string why;
    const auto held = HoldDataFolder(data, why);
    ASSERT_NE(held, nullptr) << why;
    EXPECT_TRUE(held->StillAtItsPath());
    EXPECT_TRUE(fs::is_directory(Utf8Path(data)));
#ifndef _WIN32
    // Both created levels are checked, not just the last. The mask drops the file type but keeps
    // the set-id and sticky bits, so the mode must be exactly 0700, and still so on the second
    // pass.
    for (const std::string& made : {data, temp.File("share")}) {
      struct stat st {};
      ASSERT_EQ(stat(made.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    }
#endif
  }
}

TEST(HoldDataFolder, AFileInTheWayIsNoFolder) {
  TempFolder temp;
  WriteFileBytes(temp.File("share"), "a file\r\n");
  std::string why;
  EXPECT_EQ(HoldDataFolder(JoinFolderPath(temp.File("share"), "tarnwick", kPathSeparator), why),
            nullptr);
  EXPECT_FALSE(why.empty());
  // The refusal must also leave the obstructing file's contents untouched.
  EXPECT_EQ(ReadFileBytes(temp.File("share")), "a file\r\n");
}

}  // namespace
