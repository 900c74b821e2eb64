/*
 * Checks which folder the program finds itself in, in two ways. The path functions get a table of
 * executables' paths, each with its own separator, so Windows paths are checked on Linux too. The
 * rest asks the system: a probe program is copied from beside this test into a temporary folder
 * and run, and the files it leaves there are read back. The probe must therefore be built into the
 * same folder as this test.
 */
#include "output_files/program_folder.h"

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

// GoogleTest finds this through the argument's type and prints the row's name; without it a
// failure would show the raw bytes of the struct, mostly pointers.
void PrintTo(const ExecutableCase& c, std::ostream* out) {
  *out << c.name;
}

class FolderOfExecutableTest : public ::testing::TestWithParam<ExecutableCase> {};

TEST_P(FolderOfExecutableTest, IsTheFolderTheWorkFileGoesInto) {
  const ExecutableCase& c = GetParam();
  const std::string folder = FolderOfExecutable(c.executable, c.separator);
  EXPECT_EQ(folder, c.folder);
  // Feeds the first result on, since the two functions must agree on a root: "/tarnwick" gives
  // "/", and that gives "/MySettings.dat", not "//MySettings.dat".
  EXPECT_EQ(JoinFolderPath(folder, "MySettings.dat", c.separator), c.workFile);
}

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
  // _wspawnl joins its arguments with spaces and adds no quotes, so a path in "My Tools" would
  // reach the probe as two arguments; the first parameter, the file to run, takes the path
  // unquoted.
  const std::wstring quoted = L"\"" + program + L"\"";
  if (argument.empty()) {
    return static_cast<int>(_wspawnl(_P_WAIT, program.c_str(), quoted.c_str(), nullptr));
  }
  const std::wstring quotedArgument = L"\"" + Utf8Path(argument).wstring() + L"\"";
  return static_cast<int>(
      _wspawnl(_P_WAIT, program.c_str(), quoted.c_str(), quotedArgument.c_str(), nullptr));
#else
  std::string command = "'" + path + "'";
  if (!argument.empty()) command += " '" + argument + "'";
  // std::system gives a wait status, not the exit code: the probe's 2 is taken out of it as 2, and
  // an end other than an exit becomes -1, which cannot pass for the 0 the tests ask for.
  const int status = std::system(command.c_str());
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
  fs::create_directory(Utf8Path(folder));
  fs::copy_file(Utf8Path(JoinFolderPath(ExecutableFolderPath(), kProbeName, kPathSeparator)),
                Utf8Path(probe));

  ASSERT_EQ(RunProgram(probe), 0);
  // The probe writes the path with no line end, so the bytes must match whole; the temporary
  // folder's path has to be spelled as the probe finds it.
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
  const std::string path = temp.File("Macro \xC3\xA9 \xC3\x9F \xE6\xBC\xA2 \xD0\x96.bas");
  ASSERT_EQ(RunProgram(probe, path), 0);
  EXPECT_EQ(ReadFileBytes(temp.File("arguments.txt")), path + "\n");

  // The same folder again, without an argument: the file must come out empty, so the probe has to
  // cut the earlier run's text and leave out its own name.
  ASSERT_EQ(RunProgram(probe), 0);
  EXPECT_EQ(ReadFileBytes(temp.File("arguments.txt")), "");
}

TEST(ExecutableFolderPath, HoldsThisTestProgramAndUsesThePlatformsSeparator) {
  const std::string folder = ExecutableFolderPath();
  EXPECT_TRUE(fs::is_regular_file(Utf8Path(JoinFolderPath(folder, kProbeName, kPathSeparator))))
      << folder;
  EXPECT_EQ(folder.find(kPathSeparator == '/' ? '\\' : '/'), std::string::npos) << folder;
#ifdef _WIN32
  // A drive letter, then ":\", as in "C:\Tools"; the check does not hold for a test program run
  // from a share.
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
#else
  EXPECT_EQ(folder.front(), '/') << folder;
#endif
}

}  // namespace
