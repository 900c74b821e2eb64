// The Windows file layer's reading of what the system says of a handle. Wine
// makes no reparse points and no devices at a file's name, so those rows give
// the layer the system's answers in place of real files: they stand for the
// real thing, which only a run on Windows proves.
#include "output_files/native_file_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "output_files/api_win32.h"
#include "output_files/delivery.h"
#include "output_files/file_error.h"
#include "output_files/texts.h"
#include "output_files/windows_headers_win32.h"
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

// ---- A name that leads elsewhere is a link ----------------------------------

struct FinalPathCase {
  const char* name;
  const wchar_t* file;    // the final path of the file opened
  const wchar_t* folder;  // the final path of the folder it was opened in
  const wchar_t* asNamed;
  bool itself;
};

const FinalPathCase kFinalPathCases[] = {
    {"the_name_itself", LR"(\\?\C:\Tools\x.bas)", LR"(\\?\C:\Tools)", L"x.bas", true},
    {"named_in_another_case", LR"(\\?\C:\Tools\MySettings.bas)", LR"(\\?\C:\Tools)",
     L"mysettings.BAS", true},
    {"at_the_root_of_a_drive", LR"(\\?\C:\x.bas)", LR"(\\?\C:\)", L"x.bas", true},
    {"on_a_share", LR"(\\?\UNC\server\share\x.bas)", LR"(\\?\UNC\server\share\)", L"x.bas", true},
    {"a_link_to_another_folder", LR"(\\?\Z:\home\b\target.txt)", LR"(\\?\Z:\home\a)", L"link.txt",
     false},
    {"a_link_to_another_name_beside_it", LR"(\\?\Z:\a\target.txt)", LR"(\\?\Z:\a)", L"link.txt",
     false},
    {"a_link_to_its_own_name_elsewhere", LR"(\\?\Z:\b\x.bas)", LR"(\\?\Z:\a)", L"x.bas", false},
    {"a_link_into_a_subfolder", LR"(\\?\C:\Tools\sub\x.bas)", LR"(\\?\C:\Tools)", L"x.bas", false},
    {"a_link_into_a_folder_named_alike", LR"(\\?\C:\Tools2\x.bas)", LR"(\\?\C:\Tools)", L"x.bas",
     false},
    {"a_link_to_another_drive", LR"(\\?\D:\Tools\x.bas)", LR"(\\?\C:\Tools)", L"x.bas", false},
};

TEST(WindowsLinks, ANameIsItselfOnlyWhereItsFilesFinalPathIsItsFolderAndName) {
  for (const FinalPathCase& c : kFinalPathCases) {
    EXPECT_EQ(native_file::IsTheNameItself(c.file, c.folder, c.asNamed), c.itself) << c.name;
  }
}

/// The short (8.3) spelling of `path`, or "" where the system makes none.
std::string ShortPath(const std::string& path) {
  const std::wstring wide = Utf8Path(path).wstring();
  std::wstring shortPath(MAX_PATH, L'\0');
  const DWORD length =
      GetShortPathNameW(wide.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length == 0 || length >= shortPath.size()) return {};
  shortPath.resize(length);
  return shortPath == wide ? std::string() : Utf8String(shortPath);
}

// A file is its own under every spelling of its name, on every system: as
// it is, in another case, by its short name, in a folder named by its
// short name.
TEST(WindowsLinks, EverySpellingOfAFilesOwnNameIsTheFileItself) {
  TempFolder folder;
  const std::string longFolder = folder.File("Folder of Macros");
  ASSERT_TRUE(CreateDirectoryW(Utf8Path(longFolder).wstring().c_str(), nullptr));
  const std::string file = longFolder + "\\MySettings.bas";
  WriteFileBytes(file, "macro");
  const std::string shortFile = ShortPath(file);
  const std::string shortFolder = ShortPath(longFolder);
  if (shortFile.empty() || shortFolder.empty()) GTEST_SKIP() << "no short names here";
  const std::string shortName = shortFile.substr(shortFile.find_last_of('\\') + 1);
  struct Spelling {
    const char* name;
    std::string folder;
    std::string file;
  };
  const Spelling spellings[] = {
      {"as_it_is", longFolder, "MySettings.bas"},
      {"in_another_case", longFolder, "MYSETTINGS.bas"},
      {"by_its_short_name", longFolder, shortName},
      {"in_a_folder_by_its_short_name", shortFolder, "MySettings.bas"},
  };
  for (const SystemCase& system : kSystems) {
    const NewerFunctionsHidden hidden(system.newerFunctionsHidden);
    for (const Spelling& spelling : spellings) {
      const native_file::HeldFolder held(spelling.folder);
      ASSERT_TRUE(held.opened()) << spelling.name;
      native_file::FileFacts facts;
      ASSERT_TRUE(native_file::FactsAt(held.PathOf(spelling.file), facts)) << spelling.name;
      EXPECT_EQ(facts.kind, FileKind::Regular) << system.name << ", " << spelling.name;
      ASSERT_TRUE(held.FactsAt(spelling.file, facts)) << spelling.name;
      EXPECT_EQ(facts.kind, FileKind::Regular) << system.name << ", " << spelling.name;
      const native_file::HeldFile heldFile(held, spelling.file);
      EXPECT_EQ(heldFile.facts().kind, FileKind::Regular) << system.name << ", " << spelling.name;
      std::FILE* opened = native_file::OpenOwnFile(held, spelling.file, facts);
      ASSERT_NE(opened, nullptr) << spelling.name;
      std::fclose(opened);
      EXPECT_EQ(facts.kind, FileKind::Regular) << system.name << ", " << spelling.name;
    }
  }
  EXPECT_EQ(ReadFileBytes(file), "macro");
}

// Who made a link cannot be known here: one chosen is refused as a link on
// every system, never followed.
TEST(WindowsLinks, ASystemLinkChosenIsRefusedAsALink) {
  TempFolder folder;
  const std::string target = folder.File("target.bas");
  const std::string link = folder.File("link.bas");
  WriteFileBytes(target, "macro");
  // Wine answers yes but makes none: the link must be there.
  const bool made = CreateSymbolicLinkW(Utf8Path(link).wstring().c_str(),
                                        Utf8Path(target).wstring().c_str(), 0) != 0;
  const DWORD attributes = GetFileAttributesW(Utf8Path(link).wstring().c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no links to files here";
  }
  for (const SystemCase& system : kSystems) {
    const NewerFunctionsHidden hidden(system.newerFunctionsHidden);
    EXPECT_EQ(ChosenDestination(link).refusal, texts::kIsALink) << system.name;
  }
  EXPECT_EQ(ReadFileBytes(target), "macro");
}

// ---- One file, one identity, however it is looked at ------------------------

/// What the system itself says of the file at `path`: its volume, number,
/// names and size, through GetFileInformationByHandle.
struct SystemFacts {
  native_file::FileIdentity identity;
  std::uint64_t links = 0;
  std::uint64_t size = 0;
};

SystemFacts SystemFactsAt(const std::string& path) {
  SystemFacts facts;
  HANDLE handle = CreateFileW(Utf8Path(path).wstring().c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << path;
  EXPECT_TRUE(GetFileInformationByHandle(handle, &info)) << path;
  CloseHandle(handle);
  facts.identity = {info.dwVolumeSerialNumber,
                    (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  facts.links = info.nNumberOfLinks;
  facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return facts;
}

// The layer asks for a volume's serial number once, for the folder it
// holds, and gives a name's own file there that volume: whether a file is
// looked at in its held folder, by its path, held, or opened, its facts are
// those the system gives for it, a file of two names too.
TEST(WindowsIdentity, AFilesFactsAreTheSystemsHoweverItIsLookedAt) {
  for (const SystemCase& system : kSystems) {
    const NewerFunctionsHidden hidden(system.newerFunctionsHidden);
    TempFolder folder;
    WriteFileBytes(folder.File("MySettings.bas"), "macro");
    WriteFileBytes(folder.File("notes.txt"), "twice named");
    const bool twoNames =
        CreateHardLinkW(Utf8Path(folder.File("second.txt")).wstring().c_str(),
                        Utf8Path(folder.File("notes.txt")).wstring().c_str(), nullptr) != 0;
    const native_file::HeldFolder held(folder.path());
    ASSERT_TRUE(held.opened()) << system.name << ": " << native_file::LastErrorText();
    native_file::FileFacts facts;
    ASSERT_TRUE(held.Facts(facts)) << system.name;
    EXPECT_EQ(facts.kind, FileKind::Folder) << system.name;
    EXPECT_EQ(facts.identity, SystemFactsAt(folder.path()).identity) << system.name;
    for (const char* name : {"MySettings.bas", "notes.txt", "second.txt"}) {
      if (!twoNames && std::string(name) == "second.txt") continue;
      const std::string row = std::string(system.name) + ", " + name;
      const SystemFacts expected = SystemFactsAt(folder.File(name));
      const auto expectTheSystems = [&](const native_file::FileFacts& found, const char* how) {
        EXPECT_EQ(found.kind, FileKind::Regular) << row << ", " << how;
        EXPECT_EQ(found.identity, expected.identity) << row << ", " << how;
        EXPECT_EQ(found.links, expected.links) << row << ", " << how;
        EXPECT_EQ(found.size, expected.size) << row << ", " << how;
      };
      ASSERT_TRUE(held.FactsAt(name, facts)) << row;
      expectTheSystems(facts, "in its held folder");
      ASSERT_TRUE(native_file::FactsAt(folder.File(name), facts)) << row;
      expectTheSystems(facts, "by its path");
      const native_file::HeldFile file(held, name);
      ASSERT_TRUE(file.opened()) << row;
      expectTheSystems(file.facts(), "held");
      std::FILE* opened = native_file::OpenOwnFile(held, name, facts);
      ASSERT_NE(opened, nullptr) << row << ": " << native_file::LastErrorText();
      expectTheSystems(facts, "opened");
      ASSERT_TRUE(native_file::FactsOf(opened, facts)) << row;
      std::fclose(opened);
      expectTheSystems(facts, "through the open file");
    }
    if (twoNames) {
      EXPECT_EQ(SystemFactsAt(folder.File("notes.txt")).links, 2u) << system.name;
    }
    EXPECT_NE(SystemFactsAt(folder.File("MySettings.bas")).identity,
              SystemFactsAt(folder.File("notes.txt")).identity)
        << system.name;
  }
}

// The folder held is still at its path only while the path leads to that
// very folder: not once it is renamed and another made at its path, nor
// once it is gone, and again when it is put back.
TEST(WindowsIdentity, AHeldFolderIsAtItsPathOnlyWhileThePathLeadsToIt) {
  for (const SystemCase& system : kSystems) {
    const NewerFunctionsHidden hidden(system.newerFunctionsHidden);
    TempFolder folder;
    const std::string path = folder.File("Tarnwick");
    const std::string away = folder.File("away");
    ASSERT_TRUE(CreateDirectoryW(Utf8Path(path).wstring().c_str(), nullptr));
    const native_file::HeldFolder held(path);
    ASSERT_TRUE(held.opened()) << system.name;
    EXPECT_TRUE(held.StillAtItsPath()) << system.name;
    ASSERT_TRUE(MoveFileExW(Utf8Path(path).wstring().c_str(), Utf8Path(away).wstring().c_str(), 0));
    EXPECT_FALSE(held.StillAtItsPath()) << system.name << ", moved away";
    ASSERT_TRUE(CreateDirectoryW(Utf8Path(path).wstring().c_str(), nullptr));
    EXPECT_FALSE(held.StillAtItsPath()) << system.name << ", another at its path";
    ASSERT_TRUE(RemoveDirectoryW(Utf8Path(path).wstring().c_str()));
    ASSERT_TRUE(MoveFileExW(Utf8Path(away).wstring().c_str(), Utf8Path(path).wstring().c_str(), 0));
    EXPECT_TRUE(held.StillAtItsPath()) << system.name << ", put back";
  }
}

// ---- The names of the program's own files --------------------------------

TEST(WindowsRandomNames, EachSourceGivesBytesThatDiffer) {
  for (const auto source :
       {native_file::RandomSource::RtlGenRandom, native_file::RandomSource::CryptGenRandom}) {
    const bool crypt = source == native_file::RandomSource::CryptGenRandom;
    unsigned char first[16] = {};
    unsigned char second[16] = {};
    ASSERT_TRUE(native_file::RandomBytes(source, first, sizeof first))
        << crypt << ": " << native_file::LastErrorText();
    ASSERT_TRUE(native_file::RandomBytes(source, second, sizeof second)) << crypt;
    EXPECT_NE(std::string(first, first + 16), std::string(16, '\0')) << crypt;
    EXPECT_NE(std::string(first, first + 16), std::string(second, second + 16)) << crypt;
  }
}

/// The temporary files of `folder`: the names of the program's own.
std::set<std::string> TemporaryNamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& name : NamesIn(folder)) {
    if (name.rfind(".tarnwick-", 0) == 0) names.insert(name);
  }
  return names;
}

/// A new file made in a folder of its own.
struct NewFileInFolder {
  TempFolder folder;
  const native_file::HeldFolder held{folder.path()};
  const native_file::NewFile file{held};
};

/// The name of the one temporary file in `made`'s folder, once the folder is
/// held and the file made.
void OnlyTemporaryName(const NewFileInFolder& made, std::string& name) {
  ASSERT_TRUE(made.held.opened());
  ASSERT_TRUE(made.file.created()) << native_file::LastErrorText();
  const std::set<std::string> names = TemporaryNamesIn(made.folder.path());
  ASSERT_EQ(names.size(), 1u);
  name = *names.begin();
}

// Another user who knows the process id and roughly the time must not be
// able to foresee the name, as they could from a generator seeded with them.
TEST(WindowsRandomNames, TheTemporaryNameIsNotForetoldByTheProcessIdAndTheTime) {
  FILETIME created{};
  FILETIME unused{};
  ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused));
  // 100 ns since 1601 to seconds since 1970.
  const std::uint64_t since1601 =
      (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
  const auto start = static_cast<unsigned>(since1601 / 10000000 - 11644473600ULL);
  const NewFileInFolder made;
  std::string name;
  ASSERT_NO_FATAL_FAILURE(OnlyTemporaryName(made, name));
  const auto now = static_cast<unsigned>(std::time(nullptr));
  std::set<std::string> foretold;
  for (unsigned second = start - 2; second <= now + 2; ++second) {
    std::minstd_rand generator(static_cast<unsigned>(GetCurrentProcessId()) ^ second);
    for (int draw = 0; draw < 1000; ++draw) {
      char name[32];
      std::snprintf(name, sizeof name, ".tarnwick-%08x.tmp", static_cast<unsigned>(generator()));
      foretold.insert(name);
    }
  }
  EXPECT_EQ(foretold.count(name), 0u) << name;
}

// ---- What the new file is while it is written, and how it is put in place --

TEST(WindowsNewFile, SharesNothingWhileItIsWritten) {
  const NewFileInFolder made;
  std::string name;
  ASSERT_NO_FATAL_FAILURE(OnlyTemporaryName(made, name));
  const std::wstring path = Utf8Path(made.folder.File(name)).wstring();
  for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
    HANDLE other =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "access " << access;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "access " << access;
  }
}

// A name found free when it was chosen and taken just before the move keeps
// the file that took it.
TEST(WindowsNewFile, ANameTakenAtTheLastMomentIsNotReplaced) {
  TempFolder folder;
  const native_file::HeldFolder held(folder.path());
  ASSERT_TRUE(held.opened());
  native_file::NewFile file(held);
  ASSERT_TRUE(file.created()) << native_file::LastErrorText();
  ASSERT_EQ(std::fwrite("macro", 1, 5, file.stream()), 5u);
  ASSERT_TRUE(file.Sync());
  WriteFileBytes(folder.File("new.bas"), "someone else's");
  EXPECT_EQ(file.PlaceNew("new.bas"), native_file::PlaceResult::NameTaken);
  EXPECT_EQ(ReadFileBytes(folder.File("new.bas")), "someone else's");
}

// The clean-up takes away the temporary name only while it leads to the new
// file: another file put there meanwhile is left as it is.
TEST(WindowsNewFile, TheCleanUpLeavesAnotherFileAtTheTemporaryName) {
  TempFolder folder;
  WriteFileBytes(folder.File("new.bas"), "someone else's");
  std::string temporary;
  {
    const native_file::HeldFolder held(folder.path());
    ASSERT_TRUE(held.opened());
    native_file::NewFile file(held);
    ASSERT_TRUE(file.created()) << native_file::LastErrorText();
    const std::set<std::string> names = TemporaryNamesIn(folder.path());
    ASSERT_EQ(names.size(), 1u);
    temporary = *names.begin();
    // Closed, and left under its temporary name.
    ASSERT_EQ(file.PlaceNew("new.bas"), native_file::PlaceResult::NameTaken);
    ASSERT_TRUE(MoveFileExW(Utf8Path(folder.File(temporary)).wstring().c_str(),
                            Utf8Path(folder.File("moved")).wstring().c_str(), 0));
    WriteFileBytes(folder.File(temporary), "another's");
  }
  EXPECT_EQ(ReadFileBytes(folder.File(temporary)), "another's");
}

struct ReplaceCase {
  const char* name;
  bool expected;          // the file at the name when the macro was written is the one meant
  bool swappedMeanwhile;  // another file put at the name before the replace
  bool lookedAgain;       // the one meant is what the last look found there, not the model
  native_file::ReplaceResult result;
  const char* atName;  // the bytes at the name afterwards
};

const ReplaceCase kReplaceCases[] = {
    {"the_file_meant", true, false, false, native_file::ReplaceResult::Replaced, "macro"},
    {"another_file_swapped_in", true, true, false, native_file::ReplaceResult::NotTheFileMeant,
     "important"},
    {"a_file_where_none_was", false, false, false, native_file::ReplaceResult::NotTheFileMeant,
     "target"},
    // Only the file whose permissions it took may be taken out.
    {"another_file_swapped_in_before_the_last_look", true, true, true,
     native_file::ReplaceResult::NotTheFileMeant, "important"},
};

// The system's replace takes out what is at the name: only the file meant
// loses its bytes; another goes back, and nothing of the program's is left.
TEST(WindowsNewFile, ReplaceTakesOutOnlyTheFileMeant) {
  for (const ReplaceCase& c : kReplaceCases) {
    TempFolder folder;
    WriteFileBytes(folder.File("target.bas"), "target");
    WriteFileBytes(folder.File("important.bas"), "important");
    {
      const native_file::HeldFolder held(folder.path());
      ASSERT_TRUE(held.opened());
      const native_file::HeldFile model(held, "target.bas");
      ASSERT_TRUE(model.opened()) << c.name;
      native_file::NewFile file(held);
      ASSERT_TRUE(file.created()) << c.name << ": " << native_file::LastErrorText();
      ASSERT_EQ(std::fwrite("macro", 1, 5, file.stream()), 5u) << c.name;
      ASSERT_TRUE(file.Sync()) << c.name;
      file.TakePermissionsOf(model);
      native_file::FileIdentity expected =
          c.expected ? model.facts().identity : native_file::FileIdentity{};
      if (c.swappedMeanwhile) {
        // The two names swapped, as another user of the folder may.
        const std::wstring target = Utf8Path(folder.File("target.bas")).wstring();
        const std::wstring important = Utf8Path(folder.File("important.bas")).wstring();
        const std::wstring between = Utf8Path(folder.File("between")).wstring();
        ASSERT_TRUE(MoveFileExW(target.c_str(), between.c_str(), 0)) << c.name;
        ASSERT_TRUE(MoveFileExW(important.c_str(), target.c_str(), 0)) << c.name;
        ASSERT_TRUE(MoveFileExW(between.c_str(), important.c_str(), 0)) << c.name;
      }
      if (c.lookedAgain) {
        native_file::FileFacts there;
        ASSERT_TRUE(held.FactsAt("target.bas", there)) << c.name;
        expected = there.identity;
      }
      EXPECT_EQ(file.Replace("target.bas", expected), c.result) << c.name;
      EXPECT_EQ(file.keptAs(), "") << c.name;
      if (c.result == native_file::ReplaceResult::Replaced) {
        // Kept until the new file has been found at its name.
        EXPECT_EQ(ReadFileBytes(file.earlierKeptAs()), "target") << c.name;
        EXPECT_TRUE(file.IsAt("target.bas")) << c.name;
        file.RemoveEarlier();
      }
      EXPECT_EQ(file.earlierKeptAs(), "") << c.name;
    }
    // Once the files held are let go, the file taken out is gone.
    EXPECT_EQ(ReadFileBytes(folder.File("target.bas")), c.atName) << c.name;
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"important.bas", "target.bas"}))
        << c.name;
    EXPECT_EQ(ReadFileBytes(folder.File("important.bas")),
              c.swappedMeanwhile ? "target" : "important")
        << c.name;
  }
}

// ---- The system calls that Wine cannot be made to fail -----------------------

/// Puts the system's own calls back when a test ends.
class StandIns {
 public:
  StandIns() = default;
  ~StandIns() { native_file::Calls() = native_file::SystemCalls{}; }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;
};

// Where the system's first source of random gives nothing, the
// cryptographic provider gives the temporary name; where neither does, no
// file is made, and the reason is told.
TEST(WindowsRandomNames, TheCryptographicProviderStandsInForRtlGenRandom) {
  struct Row {
    const char* name;
    bool cryptFails;
  };
  for (const Row& row : {Row{"rtl_gen_random_fails", false}, Row{"both_fail", true}}) {
    const StandIns standIns;
    native_file::Calls().genRandom = [](void*, unsigned long) { return false; };
    if (row.cryptFails) {
      native_file::Calls().cryptGenRandom = [](std::uintptr_t, unsigned long, unsigned char*) {
        SetLastError(NTE_FAIL);
        return false;
      };
    }
    TempFolder folder;
    const native_file::HeldFolder held(folder.path());
    ASSERT_TRUE(held.opened());
    const native_file::NewFile file(held);
    EXPECT_EQ(file.created(), !row.cryptFails) << row.name << ": " << native_file::LastErrorText();
    EXPECT_EQ(TemporaryNamesIn(folder.path()).size(), row.cryptFails ? 0u : 1u) << row.name;
  }
}

// The stand-in for the system's replace: whether the real one is made, on
// each call (given how many came before), and what happens right after it
// (given the folder).
std::function<bool(int)> gReplaceMade;
std::function<void(const std::string&)> gAfterReplace;
int gReplaceCalls = 0;

bool ReplaceThen(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
  if (!gReplaceMade(gReplaceCalls++)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (!native_file::SystemCalls{}.replaceFile(replaced, replacement, backup)) return false;
  gAfterReplace(Utf8String(std::filesystem::path(replaced).parent_path()));
  return true;
}

void MoveAside(const std::string& folder, const char* from, const char* to) {
  ASSERT_TRUE(MoveFileExW(Utf8Path(folder + "\\" + from).wstring().c_str(),
                          Utf8Path(folder + "\\" + to).wstring().c_str(), 0));
}

// When the file that came out is another and is to go back, what stands at
// the name afterwards is checked: where the put-back fails, the file that
// came out is named where it is kept, and keeps its bytes; where another
// file is put at the name right after it, nothing loses its bytes, and the
// file that came out is named where the system says for sure where it is.
TEST(WindowsNewFile, AFileThatDidNotGoBackIsNamedWhereItIsKept) {
  struct Row {
    const char* name;
    bool putBackFails;
    const char* atName;
  };
  for (const Row& row : {Row{"the_put_back_fails", true, "macro"},
                         Row{"another_file_at_the_name_after_it", false, "intruder"}}) {
    const StandIns standIns;
    gReplaceCalls = 0;
    gReplaceMade = [&row](int before) { return before == 0 || !row.putBackFails; };
    gAfterReplace = [&row](const std::string& folder) {
      if (gReplaceCalls == 1) return;
      MoveAside(folder, "target.bas", "elsewhere.bas");
      WriteFileBytes(folder + "\\target.bas", "intruder");
    };
    native_file::Calls().replaceFile = ReplaceThen;
    TempFolder folder;
    WriteFileBytes(folder.File("target.bas"), "target");
    WriteFileBytes(folder.File("important.bas"), "important");
    const native_file::HeldFolder held(folder.path());
    ASSERT_TRUE(held.opened());
    const native_file::HeldFile model(held, "target.bas");
    native_file::NewFile file(held);
    ASSERT_TRUE(file.created()) << row.name;
    ASSERT_EQ(std::fwrite("macro", 1, 5, file.stream()), 5u) << row.name;
    ASSERT_TRUE(file.Sync()) << row.name;
    file.TakePermissionsOf(model);
    MoveAside(folder.path(), "target.bas", "between");
    MoveAside(folder.path(), "important.bas", "target.bas");
    MoveAside(folder.path(), "between", "important.bas");
    EXPECT_EQ(file.Replace("target.bas", model.facts().identity),
              row.putBackFails ? native_file::ReplaceResult::NotTheFileMeant
                               : native_file::ReplaceResult::EarlierNotPutBack)
        << row.name;
    if (row.putBackFails || !file.keptAs().empty()) {
      EXPECT_EQ(ReadFileBytes(file.keptAs()), "important") << row.name;
    }
    EXPECT_EQ(ReadFileBytes(folder.File("target.bas")), row.atName) << row.name;
    EXPECT_EQ(ReadFileBytes(folder.File("important.bas")), "target") << row.name;
    if (!row.putBackFails) {
      EXPECT_EQ(ReadFileBytes(folder.File("elsewhere.bas")), "important") << row.name;
    }
  }
}

// A file that no longer is the macro after the replace: the run fails, and
// the earlier file is kept and named.
TEST(WindowsDelivery, AfterItWasReplacedAfterItWasWrittenTheEarlierFileIsKept) {
  const StandIns standIns;
  gReplaceCalls = 0;
  gReplaceMade = [](int) { return true; };
  gAfterReplace = [](const std::string& folder) {
    WriteFileBytes(folder + "\\between", "intruder");
    MoveFileExW(Utf8Path(folder + "\\between").wstring().c_str(),
                Utf8Path(folder + "\\MySettings.bas").wstring().c_str(), MOVEFILE_REPLACE_EXISTING);
    return true;
  };
  native_file::Calls().replaceFile = ReplaceThen;
  TempFolder folder;
  const std::string destination = folder.File("MySettings.bas");
  WriteFileBytes(destination, "earlier");
  std::string message;
  {
    WorkFile work(folder.File("MySettings.dat"));
    work.WriteLine("Sub Main");
    try {
      DeliverMacro(work, destination);
    } catch (const FileError& failure) {
      message = failure.what();
    }
  }
  const std::set<std::string> kept = TemporaryNamesIn(folder.path());
  ASSERT_EQ(kept.size(), 1u) << message;
  EXPECT_EQ(message,
            "Cannot write the macro to \"" + destination +
                "\": it was replaced after it was written; the earlier file is kept as \"" +
                folder.File(*kept.begin()) + "\"");
  EXPECT_EQ(ReadFileBytes(folder.File(*kept.begin())), "earlier");
}

}  // namespace
