#include "output_files/delivery.h"

#ifdef _WIN32
#include "output_files/windows_headers_win32.h"
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/paths.h"
#include "output_files/work_file.h"
#include "tests/support/golden.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool IsLink(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(Utf8Path(path).wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  return fs::is_symlink(path);
#endif
}

/// Makes `link` a symbolic link to the file `target`; false where the system
/// makes none for this user (Windows without developer mode, Wine).
bool MakeFileLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  const std::wstring from = Utf8Path(link).wstring();
  const std::wstring to = Utf8Path(target).wstring();
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  // Wine answers yes but makes none: the link must be there.
  return (CreateSymbolicLinkW(from.c_str(), to.c_str(), kUnprivileged) ||
          CreateSymbolicLinkW(from.c_str(), to.c_str(), 0)) &&
         IsLink(link);
#else
  fs::create_symlink(target, link);
  return true;
#endif
}

// A program folder with its work file.
class DeliveryTest : public ::testing::Test {
 protected:
  // A work file holding a small macro, ready for delivery.
  WorkFile& Work() {
    work_ = std::make_unique<WorkFile>(workPath);
    work_->WriteLine("Sub Main");
    work_->WriteLine("End Sub");
    return *work_;
  }
  TempFolder folder;
  std::string workPath = folder.File("MySettings.dat");
  const std::string macro = "Sub Main\r\nEnd Sub\r\n";
  std::unique_ptr<WorkFile> work_;
};

TEST_F(DeliveryTest, ReplacesTheDestinationAndKeepsTheWorkFile) {
  const std::string destination = folder.File("MySettings.bas");
  WriteFileBytes(destination, "old");
  DeliverMacro(Work(), destination);
  EXPECT_EQ(ReadFileBytes(destination), macro);
  EXPECT_EQ(ReadFileBytes(workPath), macro);
  // No temporary file is left beside it.
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"MySettings.bas", "MySettings.dat"}));
}

TEST_F(DeliveryTest, TheDestinationGetsTheWorkFilesBytesExactly) {
  const std::string destination = folder.File("MySettings.bas");
  WorkFile work(workPath);
  work.WriteLine("lone\n", "\x1a");
  work.WriteLine("after");
  DeliverMacro(work, destination);
  EXPECT_EQ(ReadFileBytes(destination), "lone\n\x1a\r\nafter\r\n");
}

// The macro is moved into the destination's place, not written into the old
// file: whoever still holds the old file (here a second name of it) keeps
// its earlier bytes whole.
TEST_F(DeliveryTest, TheDestinationIsReplacedInOneStepNotRewritten) {
  const std::string destination = folder.File("MySettings.bas");
  const std::string secondName = folder.File("earlier.bas");
  WriteFileBytes(destination, "old");
  fs::create_hard_link(Utf8Path(destination), Utf8Path(secondName));
  DeliverMacro(Work(), destination);
  EXPECT_EQ(ReadFileBytes(destination), macro);
  EXPECT_EQ(ReadFileBytes(secondName), "old");
}

#ifdef _WIN32
TEST_F(DeliveryTest, AReplacedDestinationKeepsItsHiddenAttribute) {
  const std::string destination = folder.File("hidden.bas");
  WriteFileBytes(destination, "old");
  const std::wstring wide = Utf8Path(destination).wstring();
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
  DeliverMacro(Work(), destination);
  EXPECT_EQ(ReadFileBytes(destination), macro);
  EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}
#else
TEST_F(DeliveryTest, AReplacedDestinationKeepsItsPermissions) {
  const std::string destination = folder.File("shared.bas");
  WriteFileBytes(destination, "old");
  fs::permissions(destination, fs::perms(0640));
  DeliverMacro(Work(), destination);
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(DeliveryTest, ANewDestinationGetsTheUsualPermissions) {
  const std::string destination = folder.File("new.bas");
  const mode_t mask = umask(022);
  DeliverMacro(Work(), destination);
  umask(mask);
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::mask, fs::perms(0644));
}
#endif

// A link the user chose in Save As is followed to the regular file it leads to.
TEST_F(DeliveryTest, AChosenLinkGoesOnLeadingToTheMacro) {
  const std::string target = folder.File("target.bas");
  const std::string link = folder.File("link.bas");
  WriteFileBytes(target, "old");
  if (!MakeFileLink(target, link)) GTEST_SKIP() << "this user may not make links";
  DeliverMacro(Work(), ChosenDestination(link));
  EXPECT_TRUE(IsLink(link));
  EXPECT_EQ(ReadFileBytes(target), macro);
}

// MySettings.bas is the program's own: a link there is replaced by the macro
// itself, and what it led to keeps its bytes.
TEST_F(DeliveryTest, ALinkAtTheProgramsOwnFileIsReplacedNotFollowed) {
  const std::string other = folder.File("someone else's.txt");
  const std::string own = folder.File("MySettings.bas");
  WriteFileBytes(other, "not the program's");
  if (!MakeFileLink(other, own)) GTEST_SKIP() << "this user may not make links";
  DeliverMacro(Work(), own);
  EXPECT_FALSE(IsLink(own));
  EXPECT_EQ(ReadFileBytes(own), macro);
  EXPECT_EQ(ReadFileBytes(other), "not the program's");
}

// The program's own files are refused when chosen, told by their identity:
// also through a link or a second name.
TEST_F(DeliveryTest, TheProgramsOwnFilesAreRefusedWhenChosen) {
  const std::string program = folder.File("tarnwick");
  WriteFileBytes(program, "the program");
  native_file::FileFacts facts;
  ASSERT_TRUE(native_file::FactsAt(program, facts));
  OwnFiles own;
  own.program = facts.identity;
  own.workFile = Work().identity();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {program, "it is the program itself"},
      {workPath, "it is the program's work file"},
#ifndef _WIN32
      {folder.File("link to the program"), "it is the program itself"},
      {folder.File("second name of the program"), "it is the program itself"},
      {folder.File("link to the work file"), "it is the program's work file"},
#endif
  };
#ifndef _WIN32
  fs::create_symlink(program, folder.File("link to the program"));
  fs::create_hard_link(program, folder.File("second name of the program"));
  fs::create_symlink(workPath, folder.File("link to the work file"));
#endif
  for (const auto& [chosen, reason] : cases) {
    EXPECT_EQ(ChosenDestination(chosen, own).refusal, reason) << chosen;
  }
  // Another file is no file of the program's.
  WriteFileBytes(folder.File("other.bas"), "other");
  EXPECT_EQ(ChosenDestination(folder.File("other.bas"), own).refusal, "");
  EXPECT_EQ(ReadFileBytes(program), "the program");
}

// The file the user was asked about is the one replaced, or none: a file
// put in its place, or at a name that was free, after the choice is left
// alone and the delivery fails.
TEST_F(DeliveryTest, AChosenFileReplacedAfterTheChoiceIsNotWritten) {
  const std::string chosen = folder.File("chosen.bas");
  WriteFileBytes(chosen, "asked about");
  const Destination destination = ChosenDestination(chosen);
  // Moved away, not removed: a new file could get the number of a removed one.
  fs::rename(Utf8Path(chosen), Utf8Path(folder.File("moved away")));
  WriteFileBytes(folder.File("other"), "put there since");
  fs::rename(Utf8Path(folder.File("other")), Utf8Path(chosen));
  try {
    DeliverMacro(Work(), destination);
    FAIL() << "delivery succeeded";
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Cannot write the macro to \"" + chosen + "\": it was replaced after it was chosen");
  }
  EXPECT_EQ(ReadFileBytes(chosen), "put there since");
  EXPECT_EQ(ReadFileBytes(folder.File("moved away")), "asked about");
  EXPECT_EQ(NamesIn(folder.path()),
            (std::set<std::string>{"MySettings.dat", "chosen.bas", "moved away"}));
}

TEST_F(DeliveryTest, AFreeNameTakenAfterTheChoiceIsNotWritten) {
  const std::string chosen = folder.File("new.bas");
  const Destination destination = ChosenDestination(chosen);
  WriteFileBytes(chosen, "put there since");
  try {
    DeliverMacro(Work(), destination);
    FAIL() << "delivery succeeded";
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()), "Cannot write the macro to \"" + chosen +
                                               "\": a file was put there after it was chosen");
  }
  EXPECT_EQ(ReadFileBytes(chosen), "put there since");
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"MySettings.dat", "new.bas"}));
}

TEST_F(DeliveryTest, TheWorkFileItselfAsDestinationKeepsTheMacro) {
  DeliverMacro(Work(), workPath);
  EXPECT_EQ(ReadFileBytes(workPath), macro);
}

// Names in any script reach the disk as typed, in the program's folder and
// in the destination; on Windows through the wide-character calls, where the
// ANSI code page would turn a letter it lacks into '?'.
struct NameCase {
  const char* name;
  const char* folder;       // the program's folder, holding the work file
  const char* destination;  // the macro's file in it
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name;
}

class NonAsciiNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(NonAsciiNames, AreWrittenAndReadBackAsTheyAre) {
  TempFolder temp;
  const std::string programFolder = temp.File(GetParam().folder);
  fs::create_directory(Utf8Path(programFolder));
  const std::string workPath = JoinFolderPath(programFolder, "MySettings.dat", kPathSeparator);
  const std::string destination =
      JoinFolderPath(programFolder, GetParam().destination, kPathSeparator);

  WorkFile work(workPath);
  work.WriteLine("Sub Main");
  DeliverMacro(work, destination);

  EXPECT_EQ(NamesIn(temp.path()), std::set<std::string>{GetParam().folder});
  EXPECT_EQ(NamesIn(programFolder),
            (std::set<std::string>{"MySettings.dat", GetParam().destination}));
  EXPECT_EQ(ReadFileBytes(destination), "Sub Main\r\n");
  EXPECT_EQ(ReadFileBytes(workPath), "Sub Main\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, NonAsciiNames,
    ::testing::Values(NameCase{"accent", "Caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9.bas"},
                      NameCase{"sharp_s",
                               "Stra\xC3\x9F"
                               "e",
                               "Ma\xC3\x9F"
                               "e.bas"},
                      NameCase{"han", "\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2.bas"},
                      NameCase{"mixed", "T\xC3\xA4rnwick \xC3\xA9 \xC3\x9F \xE6\xBC\xA2",
                               "Macro \xC3\xA9 \xC3\x9F \xE6\xBC\xA2.bas"}),
    [](const auto& info) { return std::string(info.param.name); });

// Failures leave the destination as it was and say which path and why.
struct FailureCase {
  const char* name;
  std::function<std::string(const TempFolder&)> prepare;  // gives the destination
  std::function<std::vector<std::string>()> reasons;      // any one of them
};

const FailureCase kFailureCases[] = {
    {"missing_folder", [](const TempFolder& f) { return f.File("no/such/folder/x.bas"); },
     [] { return std::vector<std::string>{system_reasons::MissingFolder()}; }},
    {"read_only_file",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("ro.bas"), "earlier");
       // On Windows: the read-only attribute.
       fs::permissions(Utf8Path(f.File("ro.bas")), fs::perms(0444));
       return f.File("ro.bas");
     },
     [] { return std::vector<std::string>{"the file is read-only"}; }},
    {"directory",
     [](const TempFolder& f) {
       fs::create_directory(Utf8Path(f.File("dir.bas")));
       return f.File("dir.bas");
     },
     [] { return std::vector<std::string>{"it is a folder"}; }},
    {"name_too_long", [](const TempFolder& f) { return f.File(std::string(300, 'n') + ".bas"); },
     system_reasons::NameTooLong},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class DeliveryFailure : public DeliveryTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeliveryFailure, LeavesTheDestinationAsItWas) {
  const std::string destination = GetParam().prepare(folder);
  const fs::path path = Utf8Path(destination);
  std::error_code error;
  const bool existed = fs::exists(path, error);
  const std::string before = existed ? ReadFileBytes(destination) : "";
  try {
    DeliverMacro(Work(), destination);
    FAIL() << "delivery succeeded";
  } catch (const FileError& failure) {
    const std::string prefix = "Cannot write the macro to \"" + destination + "\": ";
    std::vector<std::string> expected;
    for (const std::string& reason : GetParam().reasons()) expected.push_back(prefix + reason);
    EXPECT_NE(std::find(expected.begin(), expected.end(), failure.what()), expected.end())
        << failure.what() << "\n  expected: " << expected.front();
  }
  EXPECT_EQ(fs::exists(path, error), existed);
  if (existed && fs::is_regular_file(path, error)) {
    EXPECT_EQ(ReadFileBytes(destination), before);
  }
  // Nothing but the work file and what the case made is left behind.
  for (const std::string& name : NamesIn(folder.path())) {
    EXPECT_EQ(name.find(".tarnwick-"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Destinations, DeliveryFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
