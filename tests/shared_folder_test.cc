// A program folder that others may write: what is delivered is what the
// program wrote, in the folder chosen, with the permissions of the file it
// replaces; the file asked about is the one replaced; names are used as the
// user saw them.
#ifdef _WIN32
#include "output_files/windows_headers_win32.h"
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/start_arguments.h"
#include "output_files/commands.h"
#include "output_files/delivery.h"
#include "output_files/file_error.h"
#include "output_files/paths.h"
#include "output_files/work_file.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_failure.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kMacro = "Sub Main\r\nEnd Sub\r\n";

class SharedFolderTest : public ::testing::Test {
 protected:
  std::string Program() const { return JoinFolderPath(folder.path(), "program", kPathSeparator); }
  std::string InProgram(const std::string& name) const {
    return JoinFolderPath(Program(), name, kPathSeparator);
  }
  WorkFile& Work() {
    fs::create_directories(Utf8Path(Program()));
    work_ = std::make_unique<WorkFile>(InProgram("MySettings.dat"));
    work_->WriteLine("Sub Main");
    work_->WriteLine("End Sub");
    return *work_;
  }

  TempFolder folder;
  std::unique_ptr<WorkFile> work_;
};

// The program folder renamed while the window is open: nobody changed the
// work file, and nothing is delivered into the folder at the old path.
TEST_F(SharedFolderTest, AMovedProgramFolderIsSaidSoAndNothingIsDelivered) {
  WorkFile& work = Work();
  const std::string moved = JoinFolderPath(folder.path(), "moved", kPathSeparator);
  fs::rename(Utf8Path(Program()), Utf8Path(moved));
  fs::create_directory(Utf8Path(Program()));  // another folder at the old path
  EXPECT_EQ(FailureOf([&] { DeliverMacro(work, InProgram("MySettings.bas")); }),
            "Cannot copy the work file \"" + InProgram("MySettings.dat") +
                "\": its folder was moved or removed");
  EXPECT_TRUE(NamesIn(Program()).empty());
  EXPECT_EQ(NamesIn(moved), std::set<std::string>{"MySettings.dat"});
}

TEST_F(SharedFolderTest, AChosenFolderMovedAfterTheChoiceIsSaidSo) {
  WorkFile& work = Work();
  const std::string chosenFolder = JoinFolderPath(folder.path(), "macros", kPathSeparator);
  fs::create_directory(Utf8Path(chosenFolder));
  const std::string chosen = JoinFolderPath(chosenFolder, "new.bas", kPathSeparator);
  const Destination destination = ChosenDestination(chosen);
  fs::rename(Utf8Path(chosenFolder), Utf8Path(chosenFolder + ".old"));
  EXPECT_EQ(FailureOf([&] { DeliverMacro(work, destination); }),
            "Cannot write the macro to \"" + chosen + "\": its folder was moved or removed");
  EXPECT_TRUE(NamesIn(chosenFolder + ".old").empty());
  EXPECT_FALSE(fs::exists(Utf8Path(chosenFolder)));
}

// Removed and made anew while "Replace existing file?" is open: the new file
// cannot take the number of the one asked about, which is still held.
TEST_F(SharedFolderTest, AChosenFileRemovedAndMadeAgainIsNotReplaced) {
#ifdef _WIN32
  // Wine lets the file go while a handle on it is open, and gives the new
  // one its number; Windows keeps the file while the handle is held.
  GTEST_SKIP() << "Wine cannot hold a removed file";
#endif
  WorkFile& work = Work();
  const std::string chosen = InProgram("chosen.bas");
  WriteFileBytes(chosen, "asked about");
  const Destination destination = ChosenDestination(chosen);
  fs::remove(Utf8Path(chosen));
  WriteFileBytes(chosen, "made since");
  EXPECT_EQ(FailureOf([&] { DeliverMacro(work, destination); }),
            "Cannot write the macro to \"" + chosen + "\": it was replaced after it was chosen");
  EXPECT_EQ(ReadFileBytes(chosen), "made since");
  EXPECT_EQ(NamesIn(Program()), (std::set<std::string>{"MySettings.dat", "chosen.bas"}));
}

// Names that cannot be shown as they are: not UTF-8, or holding U+FFFD,
// which stands where a name could not be decoded.
struct ShowableCase {
  const char* name;
  const char* text;
  bool showable;
};

const ShowableCase kShowableCases[] = {
    {"ascii", "/home/ann/MySettings.bas", true},
    {"accented", "/home/ann/caf\xC3\xA9.bas", true},
    {"han", "/home/ann/\xE6\xBC\xA2.bas", true},
    {"four_bytes", "/home/ann/\xF0\x9F\x98\x80.bas", true},
    {"latin1_byte", "/home/ann/caf\xE9.bas", false},
    {"replacement_character", "/home/ann/caf\xEF\xBF\xBD.bas", false},
    {"lone_continuation", "/home/ann/\x80.bas", false},
    {"overlong_slash", "/home/ann/\xC0\xAF.bas", false},
    {"overlong_three_bytes", "/home/ann/\xE0\x80\xAF.bas", false},
    {"surrogate", "/home/ann/\xED\xA0\x80.bas", false},
    {"beyond_unicode", "/home/ann/\xF4\x90\x80\x80.bas", false},
    {"cut_short", "/home/ann/caf\xC3", false},
};

TEST(ShowableName, OnlyValidUtf8WithoutTheReplacementCharacter) {
  for (const ShowableCase& c : kShowableCases) {
    EXPECT_EQ(IsShowableName(c.text), c.showable) << c.name;
  }
}

// Picked in the Save dialog, such a name leads to no new file under its
// decoded spelling, nor anywhere: the Save step does nothing, as for its
// other failures, and the user may choose again.
TEST(SaveStep, ANameThatCannotBeShownIsRefusedSilently) {
  TempFolder folder;
  FakeMessages messages;
  FakeSaveDialog dialog;
  FakeProgramFolder programFolder{folder.path()};
  FakeProgramEnd end;
  MacroCommands commands{Services{messages, dialog, programFolder, end}};
  ASSERT_TRUE(commands.OpenWorkFile());
  for (const char* name : {"caf\xE9.bas", "caf\xEF\xBF\xBD.bas"}) {
    dialog.nextFileName = folder.File(name);
    commands.mnuSaveasClick(MacroSettings{});
    EXPECT_TRUE(messages.shown.empty()) << name;
    EXPECT_TRUE(end.statuses.empty()) << name;
  }
  EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"MySettings.dat"});
}

#ifndef _WIN32
// What another user of the folder can put at the work file's name where
// others may write the program's folder: her files go to her own data
// folder, what was put there is left as it is, and the message names where
// her macro went. Where only she may write the folder, the same is refused.
struct PutThereCase {
  const char* name;
  void (*put)(const std::string& work, const std::string& elsewhere);
  const char* refusal;  // in a folder of her own
};

void PrintTo(const PutThereCase& c, std::ostream* out) {
  *out << c.name;
}

const PutThereCase kPutThereCases[] = {
    {"a_link",
     [](const std::string& work, const std::string& elsewhere) {
       fs::create_symlink(elsewhere, work);
     },
     "it is a link, not a file of its own"},
    {"a_second_name",
     [](const std::string& work, const std::string& elsewhere) {
       fs::create_hard_link(elsewhere, work);
     },
     "it has another name (a hard link)"},
    {"a_fifo",
     [](const std::string& work, const std::string&) { ASSERT_EQ(mkfifo(work.c_str(), 0666), 0); },
     "it is a FIFO (a named pipe), not a file"},
};

class PutAtTheWorkFile : public ::testing::TestWithParam<PutThereCase> {};

TEST_P(PutAtTheWorkFile, SendsHerFilesHomeWhereOthersMayWriteAndIsRefusedElsewhere) {
  const PutThereCase& c = GetParam();
  for (const mode_t mode : {01777, 0700}) {
    SCOPED_TRACE(mode == 0700 ? "her own folder" : "a folder all may write");
    TempFolder folder;
    const std::string program = folder.File("program");
    const std::string data = folder.File("data/tarnwick");
    fs::create_directory(program);
    ASSERT_EQ(chmod(program.c_str(), mode), 0);
    const std::string elsewhere = folder.File("thesis.txt");
    WriteFileBytes(elsewhere, "her thesis\r\n");
    c.put(program + "/MySettings.dat", elsewhere);
    FakeMessages messages;
    FakeSaveDialog dialog;
    FakeProgramFolder programFolder{program, data};
    FakeProgramEnd end;
    MacroCommands commands{Services{messages, dialog, programFolder, end}};
    if (mode == 0700) {
      EXPECT_FALSE(commands.OpenWorkFile());
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text,
                "Cannot open the work file \"" + program + "/MySettings.dat\": " + c.refusal);
      EXPECT_FALSE(fs::exists(Utf8Path(data)));
    } else {
      ASSERT_TRUE(commands.OpenWorkFile());
      commands.mnuWriteClick(MacroSettings{});
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text, "Macro has been written to " + data + "/MySettings.bas");
      EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(data + "/MySettings.bas")));
      EXPECT_EQ(NamesIn(program), std::set<std::string>{"MySettings.dat"});
    }
    EXPECT_EQ(ReadFileBytes(elsewhere), "her thesis\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Things, PutAtTheWorkFile, ::testing::ValuesIn(kPutThereCases),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

TEST(SaveDialogStart, ANameThatCannotBeShownLeavesOnlyItsFolder) {
  EXPECT_EQ(SaveDialogStart("/home/ann/caf\xC3\xA9.bas", '/'), "/home/ann/caf\xC3\xA9.bas");
  EXPECT_EQ(SaveDialogStart("/home/ann/caf\xE9.bas", '/'), "/home/ann/");
  EXPECT_EQ(SaveDialogStart("/home/caf\xE9/x.bas", '/'), "");
  EXPECT_EQ(SaveDialogStart("caf\xE9.bas", '/'), "");
  EXPECT_EQ(SaveDialogStart("C:\\Macros\\caf\xE9.bas", '\\'), "C:\\Macros\\");
}

#ifdef _WIN32

// The file asked about is held by a handle with no access rights that shares
// everything: other programs open, move and remove it as before, and a file
// moved away is not the one at the name any more.
TEST_F(SharedFolderTest, TheHeldChosenFileKeepsNobodyOut) {
  WorkFile& work = Work();
  const std::string chosen = InProgram("chosen.bas");
  WriteFileBytes(chosen, "asked about");
  const Destination destination = ChosenDestination(chosen);
  const std::wstring wide = Utf8Path(chosen).wstring();
  // Opened by another program for writing, sharing nothing.
  HANDLE other = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  const std::wstring moved = Utf8Path(InProgram("moved.bas")).wstring();
  ASSERT_TRUE(MoveFileExW(wide.c_str(), moved.c_str(), 0)) << GetLastError();
  WriteFileBytes(chosen, "put there since");
  EXPECT_EQ(FailureOf([&] { DeliverMacro(work, destination); }),
            "Cannot write the macro to \"" + chosen + "\": it was replaced after it was chosen");
  EXPECT_EQ(ReadFileBytes(chosen), "put there since");
  EXPECT_EQ(ReadFileBytes(InProgram("moved.bas")), "asked about");
  EXPECT_EQ(NamesIn(Program()),
            (std::set<std::string>{"MySettings.dat", "chosen.bas", "moved.bas"}));
}

// A replaced file keeps the attributes a user sets (its security comes
// through the system's replace call, which Wine keeps no security for), and
// the name leads to the file written afterwards.
TEST_F(SharedFolderTest, AReplacedFileKeepsItsHiddenAndSystemAttributes) {
  WorkFile& work = Work();
  const std::string chosen = InProgram("chosen.bas");
  WriteFileBytes(chosen, "old");
  const std::wstring wide = Utf8Path(chosen).wstring();
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  DeliverMacro(work, ChosenDestination(chosen));
  EXPECT_EQ(ReadFileBytes(chosen), kMacro);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_SYSTEM, 0u);
  EXPECT_EQ(NamesIn(Program()), (std::set<std::string>{"MySettings.dat", "chosen.bas"}));
}

#else

/// What `command` prints on standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
    pclose(pipe);
  }
  return text;
}

bool Has(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// The access list of `path` as getfacl prints it, without its header.
std::string AccessList(const std::string& path) {
  return Output("getfacl --omit-header --numeric --absolute-names '" + path + "' 2>&1");
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Save As onto a file with an access list and an extended attribute: both
// are kept, and the group bits stay the list's mask.
TEST_F(SharedFolderTest, AReplacedFileKeepsItsAccessListAndAttributes) {
  if (!Has("setfacl") || !Has("setfattr")) GTEST_SKIP() << "acl and attr are not installed";
  WorkFile& work = Work();
  const std::string chosen = InProgram("shared.bas");
  WriteFileBytes(chosen, "old");
  ASSERT_EQ(chmod(chosen.c_str(), 0644), 0);
  if (std::system(("setfacl -m u:65534:rw,g::r-- '" + chosen + "'").c_str()) != 0) {
    GTEST_SKIP() << "this file system takes no access lists";
  }
  ASSERT_EQ(std::system(("setfattr -n user.origin -v drawing-office '" + chosen + "'").c_str()), 0);
  const Destination destination = ChosenDestination(chosen);
  DeliverMacro(work, destination);
  EXPECT_EQ(ReadFileBytes(chosen), kMacro);
  EXPECT_EQ(AccessList(chosen), "user::rw-\nuser:65534:rw-\ngroup::r--\nmask::rw-\nother::r--\n\n");
  EXPECT_EQ(Mode(chosen), 0664u);
  EXPECT_EQ(Output("getfattr --absolute-names --only-values -n user.origin '" + chosen + "' 2>&1"),
            "drawing-office");
  EXPECT_EQ(NamesIn(Program()), (std::set<std::string>{"MySettings.dat", "shared.bas"}));
}

// A new file gets what the folder's default access list gives a file made
// there, as it would for any program of the user's, not the umask.
TEST_F(SharedFolderTest, ANewFileGetsTheFoldersDefaultAccessList) {
  if (!Has("setfacl")) GTEST_SKIP() << "acl is not installed";
  WorkFile& work = Work();
  const std::string macros = JoinFolderPath(folder.path(), "macros", kPathSeparator);
  fs::create_directory(macros);
  if (std::system(("setfacl -d -m u::rwx,u:65534:rwx,g::r-x,o::--- '" + macros + "'").c_str()) !=
      0) {
    GTEST_SKIP() << "this file system takes no access lists";
  }
  const std::string chosen = macros + "/new.bas";
  DeliverMacro(work, ChosenDestination(chosen));
  EXPECT_EQ(ReadFileBytes(chosen), kMacro);
  // Each entry limited by the mode 0666 a new file is asked with.
  EXPECT_EQ(AccessList(chosen),
            "user::rw-\nuser:65534:rwx\t#effective:rw-\ngroup::r-x\t#effective:r--\nmask::rw-\n"
            "other::---\n\n");
  EXPECT_EQ(Mode(chosen), 0660u);
}

struct UmaskCase {
  const char* name;
  mode_t mask;
  mode_t mode;
};

// Without a default access list, a new file gets the umask, whatever its
// temporary self had.
TEST_F(SharedFolderTest, ANewFileGetsTheUmask) {
  for (const UmaskCase& c : {UmaskCase{"group_writes", 002, 0664}, UmaskCase{"usual", 022, 0644},
                             UmaskCase{"private", 077, 0600}}) {
    const std::string destination = folder.File(std::string(c.name) + ".bas");
    const mode_t earlier = umask(c.mask);
    DeliverMacro(Work(), ChosenDestination(destination));
    umask(earlier);
    EXPECT_EQ(Mode(destination), c.mode) << c.name;
  }
}

// The owner and group of a replaced file stay, for a user who may give
// files away (root); its mode too.
TEST_F(SharedFolderTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  WorkFile& work = Work();
  for (const bool chosenInSaveAs : {false, true}) {
    const std::string path = InProgram(chosenInSaveAs ? "chosen.bas" : "MySettings.bas");
    WriteFileBytes(path, "old");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  }
  DeliverMacro(work, InProgram("MySettings.bas"));
  Work();
  DeliverMacro(*work_, ChosenDestination(InProgram("chosen.bas")));
  for (const char* name : {"MySettings.bas", "chosen.bas"}) {
    struct stat st {};
    ASSERT_EQ(lstat(InProgram(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << name;
    EXPECT_EQ(st.st_gid, 65534u) << name;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    EXPECT_EQ(ReadFileBytes(InProgram(name)), kMacro) << name;
  }
}

// A second name made for the work file during the run: another program
// could change it through that name after the check.
TEST_F(SharedFolderTest, ASecondNameMadeForTheWorkFileDeliversNothing) {
  WorkFile& work = Work();
  work.Flush();
  fs::create_hard_link(InProgram("MySettings.dat"), folder.File("second name"));
  EXPECT_EQ(FailureOf([&] { DeliverMacro(work, InProgram("MySettings.bas")); }),
            "Cannot copy the work file \"" + InProgram("MySettings.dat") +
                "\": it was changed by another program");
  EXPECT_FALSE(fs::exists(InProgram("MySettings.bas")));
}

// A socket, and a terminal that is nobody's, cannot even be opened; they
// are no regular files all the same.
TEST(EarlierMacroThatIsNoFile, ASocketIsNotARegularFile) {
  TempFolder folder;
  const std::string path = folder.File("socket.bas");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(ReadEarlierMacro(path).failure,
            "Cannot read the macro \"" + path + "\": it is not a regular file");
  close(listener);
}

#endif  // !_WIN32

}  // namespace
