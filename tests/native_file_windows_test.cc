// The Windows file layer's reading of what the system says of a handle. Wine
// makes no reparse points and no devices at a file's name, so those rows give
// the layer the system's answers in place of real files: they stand for the
// real thing, which only a run on Windows proves.
#define WIN32_LEAN_AND_MEAN
#include "output_files/native_file_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "output_files/file_error.h"
#include "output_files/win32_api.h"
#include "output_files/work_file.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

using native_file::FileKind;

struct InformationCase {
  const char* name;
  native_file::HandleInformation information;
  FileKind kind;
  const char* refusal;  // of the work file; empty: it may be the work file
};

const InformationCase kInformationCases[] = {
    {"file", {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, 1, 7, 42, 10}, FileKind::Regular, ""},
    {"file_with_a_second_name",
     {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, 2, 7, 42, 10},
     FileKind::Regular,
     "it has another name (a hard link)"},
    {"symbolic_link",
     {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, 1, 7, 42, 0},
     FileKind::Link,
     "it is a link, not a file of its own"},
    {"junction",
     {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, 1, 7, 42, 0},
     FileKind::Link,
     "it is a link, not a file of its own"},
    {"folder",
     {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, 1, 7, 42, 0},
     FileKind::Folder,
     "it is a folder"},
    {"device", {0, FILE_TYPE_CHAR, 1, 0, 0, 0}, FileKind::Device, "it is a device, not a file"},
    {"pipe",
     {0, FILE_TYPE_PIPE, 1, 0, 0, 0},
     FileKind::Fifo,
     "it is a FIFO (a named pipe), not a file"},
};

TEST(WindowsHandleInformation, GivesTheKindAndOnlyAFileOfOneNameIsTheWorkFile) {
  for (const InformationCase& c : kInformationCases) {
    const native_file::FileFacts facts = native_file::FactsFromInformation(c.information);
    EXPECT_EQ(facts.kind, c.kind) << c.name;
    EXPECT_EQ(WorkFileRefusal(facts), c.refusal) << c.name;
  }
  const native_file::FileFacts facts =
      native_file::FactsFromInformation({0, FILE_TYPE_DISK, 1, 7, (std::uint64_t{1} << 32) | 5, 0});
  EXPECT_EQ(facts.identity, (native_file::FileIdentity{7, (std::uint64_t{1} << 32) | 5}));
}

// Wine does make hard links: a second name of another file is refused for real.
TEST(WindowsWorkFile, ASecondNameOfAnotherFileIsRefused) {
  TempFolder folder;
  const std::string other = folder.File("thesis.txt");
  const std::string work = folder.File("MySettings.dat");
  WriteFileBytes(other, "someone else's");
  if (!CreateHardLinkW(Utf8Path(work).wstring().c_str(), Utf8Path(other).wstring().c_str(),
                       nullptr)) {
    GTEST_SKIP() << "no hard links here";
  }
  try {
    WorkFile opened(work);
    FAIL() << "the work file was opened";
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Cannot open the work file \"" + work + "\": it has another name (a hard link)");
  }
  EXPECT_EQ(ReadFileBytes(other), "someone else's");
}

// Windows XP lacks the functions of Vista that the layer prefers; through
// the seam that hides them, each fallback runs here as it would there.
struct SystemCase {
  const char* name;
  bool newerFunctionsHidden;
};
const SystemCase kSystems[] = {{"vista_and_later", false}, {"as_on_xp", true}};

class NewerFunctionsHidden {
 public:
  explicit NewerFunctionsHidden(bool hide) { win32_api::HideNewerFunctions(hide); }
  ~NewerFunctionsHidden() { win32_api::HideNewerFunctions(false); }
  NewerFunctionsHidden(const NewerFunctionsHidden&) = delete;
  NewerFunctionsHidden& operator=(const NewerFunctionsHidden&) = delete;
};

TEST(WindowsFallbacks, TheNewFileTakesTheHiddenAttributeOfTheFileItReplaces) {
  for (const SystemCase& system : kSystems) {
    TempFolder folder;
    WriteFileBytes(folder.File("hidden.bas"), "old");
    ASSERT_TRUE(SetFileAttributesW(Utf8Path(folder.File("hidden.bas")).wstring().c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    const native_file::HeldFolder held(folder.path());
    ASSERT_TRUE(held.opened()) << native_file::LastErrorText();
    const native_file::HeldFile model(held, "hidden.bas");
    ASSERT_TRUE(model.opened()) << native_file::LastErrorText();
    native_file::NewFile file(held);
    ASSERT_TRUE(file.created()) << system.name << ": " << native_file::LastErrorText();
    {
      const NewerFunctionsHidden hidden(system.newerFunctionsHidden);
      file.TakePermissionsOf(model);
    }
    ASSERT_TRUE(file.Sync()) << system.name;
    ASSERT_EQ(file.PlaceNew("beside.bas"), native_file::PlaceResult::Placed) << system.name;
    const DWORD attributes =
        GetFileAttributesW(Utf8Path(folder.File("beside.bas")).wstring().c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << system.name;
    EXPECT_NE(attributes & FILE_ATTRIBUTE_SYSTEM, 0u) << system.name;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u) << system.name;
  }
}

// Where the system cannot say where a link leads, it is refused, not
// followed by a guess.
TEST(WindowsFallbacks, ALinkIsFollowedOnlyWhereTheSystemSaysWhereItLeads) {
  TempFolder folder;
  const std::string target = folder.File("target.bas");
  const std::string link = folder.File("link.bas");
  WriteFileBytes(target, "macro");
  if (!CreateSymbolicLinkW(Utf8Path(link).wstring().c_str(), Utf8Path(target).wstring().c_str(),
                           0) ||
      (GetFileAttributesW(Utf8Path(link).wstring().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no links to files here";
  }
  for (const SystemCase& system : kSystems) {
    const NewerFunctionsHidden hidden(system.newerFunctionsHidden);
    std::string resolved;
    const bool followed = native_file::Resolve(link, resolved);
    // (Wine may not say where a link leads even with the newer function.)
    if (system.newerFunctionsHidden) {
      EXPECT_FALSE(followed) << system.name;
      EXPECT_FALSE(native_file::LastErrorText().empty()) << system.name;
    } else if (followed) {
      EXPECT_EQ(native_file::Absolute(resolved), native_file::Absolute(target)) << system.name;
    }
  }
}

}  // namespace
