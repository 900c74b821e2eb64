#include "output_files/commands.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "output_files/native_file.h"
#include "tests/support/fake_services.h"
#include "tests/support/golden.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The commands in a temporary program folder, answered by fakes; the work
// file is not open yet.
class CommandsRig : public ::testing::Test, protected FakePlatform {
 protected:
  // Exactly one message was shown, and the program ended once with `status`.
  void ExpectEndedAfter(const std::string& text, MessageIcon icon, int status) {
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].icon, icon);
    EXPECT_EQ(end.statuses, std::vector<int>{status});
    EXPECT_TRUE(commands.ended());
  }

  MacroSettings choices;
  MacroCommands commands{services()};
};

// As after the window's load.
class CommandsTest : public CommandsRig {
 protected:
  void SetUp() override { ASSERT_TRUE(commands.OpenWorkFile()); }
};

TEST_F(CommandsTest, WriteMacroReplacesMySettingsBasWithoutAsking) {
  WriteFileBytes(Bas(), "an older macro");
  commands.mnuWriteClick(choices);
  ExpectEndedAfter("Macro has been written to " + Bas(), MessageIcon::Information, 0);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(Bas())));
  EXPECT_EQ(ReadFileBytes(Dat()), ReadFileBytes(Bas()));
}

TEST_F(CommandsTest, TheMacroShowsTheChoicesWhenTheCommandIsGiven) {
  choices.chkPViews = 1;
  commands.mnuWriteClick(choices);
  EXPECT_TRUE(SameBytes(ReadGolden("initial_apply_views.bas"), ReadFileBytes(Bas())));
}

TEST_F(CommandsTest, SaveAsWritesToTheChosenPathOnlyAndNamesItExactly) {
  WriteFileBytes(Bas(), "untouched");
  dialog.nextFileName = folder.File("chosen name");  // no extension added
  commands.mnuSaveasClick(choices);
  EXPECT_EQ(dialog.filter,
            "All Files (*.*)|*.*|Macro Files (*.bas)|*.bas|Text Files (*.txt)|*.txt");
  EXPECT_EQ(dialog.filterIndex, 2);
  ExpectEndedAfter("Macro has been written to " + dialog.nextFileName, MessageIcon::Information, 0);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(dialog.nextFileName)));
  EXPECT_EQ(ReadFileBytes(Bas()), "untouched");
}

TEST_F(CommandsTest, SaveAsAnsweredNoWritesNothingAndCanBeGivenAgain) {
  dialog.nextFileName = folder.File("old.bas");
  WriteFileBytes(dialog.nextFileName, "old");
  messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
  commands.mnuSaveasClick(choices);
  EXPECT_TRUE(end.statuses.empty());
  EXPECT_EQ(ReadFileBytes(dialog.nextFileName), "old");
  EXPECT_EQ(fs::file_size(Utf8Path(Dat())), 0u);
  EXPECT_TRUE(commands.mstrSaveAsFile.path.empty());

  commands.mnuSaveasClick(choices);
  EXPECT_EQ(dialog.timesShown, 2);
  EXPECT_EQ(end.statuses, std::vector<int>{0});
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(dialog.nextFileName)));
}

TEST_F(CommandsTest, SaveAsCancelledOrFailingDoesNothingSilently) {
  dialog.nextFileName = "";
  commands.mnuSaveasClick(choices);
  dialog.failNext = true;
  dialog.nextFileName = folder.File("never.bas");
  commands.mnuSaveasClick(choices);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(end.statuses.empty());
  EXPECT_FALSE(fs::exists(Utf8Path(folder.File("never.bas"))));
  EXPECT_FALSE(commands.ended());
  // The window goes on: Write Macro still works afterwards.
  commands.mnuWriteClick(choices);
  EXPECT_EQ(end.statuses, std::vector<int>{0});
}

TEST_F(CommandsTest, GetSaveAsFileNameClearsTheChosenDestination) {
  commands.mstrSaveAsFile.path = "left over";
  dialog.nextFileName = folder.File("a.bas");
  EXPECT_EQ(commands.GetSaveAsFileName().path, folder.File("a.bas"));
  EXPECT_TRUE(commands.mstrSaveAsFile.path.empty());
}

TEST_F(CommandsTest, ExitNoSaveWritesNothing) {
  WriteFileBytes(Bas(), "kept");
  commands.mnuExitClick();
  ExpectEndedAfter("Macro has not been written!", MessageIcon::Exclamation, 0);
  EXPECT_EQ(fs::file_size(Utf8Path(Dat())), 0u);
  EXPECT_EQ(ReadFileBytes(Bas()), "kept");
}

TEST_F(CommandsTest, ClosingTheWindowEndsWithNothingWrittenOrShown) {
  commands.FormUnload();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(end.statuses, std::vector<int>{0});
  EXPECT_EQ(fs::file_size(Utf8Path(Dat())), 0u);
  EXPECT_FALSE(fs::exists(Utf8Path(Bas())));
}

TEST_F(CommandsTest, NothingIsHandledOnceTheProgramHasEnded) {
  commands.mnuExitClick();
  commands.mnuWriteClick(choices);
  commands.mnuSaveasClick(choices);
  commands.FormUnload();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(end.statuses.size(), 1u);
  EXPECT_EQ(dialog.timesShown, 0);
  EXPECT_FALSE(fs::exists(Utf8Path(Bas())));
}

TEST_F(CommandsTest, AFailedCopyIsShownAndEndsTheProgramWithoutSuccess) {
  dialog.nextFileName = folder.File("missing/x.bas");
  commands.mnuSaveasClick(choices);
  ExpectEndedAfter("Cannot write the macro to \"" + dialog.nextFileName +
                       "\": " + system_reasons::MissingFolder(),
                   MessageIcon::Critical, 1);
  // The work file keeps the complete macro, as after any delivery attempt.
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(Dat())));
}

TEST_F(CommandsTest, ADestinationReadOnlyFails) {
  WriteFileBytes(Bas(), "kept");
  fs::permissions(Utf8Path(Bas()), fs::perms(0444));
  commands.mnuWriteClick(choices);
  ExpectEndedAfter("Cannot write the macro to \"" + Bas() + "\": the file is read-only",
                   MessageIcon::Critical, 1);
  EXPECT_EQ(ReadFileBytes(Bas()), "kept");
}

// Save As onto a name that holds something: the question, then on Yes the
// file it led to when asked becomes the macro, or the failure is shown.
struct ExistingCase {
  const char* name;
  // Makes what is at the chosen name; gives the name and the file whose
  // bytes the run decides.
  std::function<std::pair<std::string, std::string>(const TempFolder&)> prepare;
  MessageAnswer answer;
  bool replaced;              // the file holds the macro afterwards, else its old bytes
  const char* failureReason;  // null: no failure
};

std::pair<std::string, std::string> Both(const std::string& path) {
  return {path, path};
}

const ExistingCase kExistingCases[] = {
    {"another_file_yes",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("old.bas"), "old");
       return Both(f.File("old.bas"));
     },
     MessageAnswer::Yes, true, nullptr},
    {"the_default_macro_yes",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("MySettings.bas"), "old");
       return Both(f.File("MySettings.bas"));
     },
     MessageAnswer::Yes, true, nullptr},
#ifndef _WIN32
    {"a_link_to_a_file_yes",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("target.bas"), "old");
       fs::create_symlink(f.File("target.bas"), f.File("link.bas"));
       return std::pair{f.File("link.bas"), f.File("target.bas")};
     },
     MessageAnswer::Yes, true, nullptr},
#endif
};

void PrintTo(const ExistingCase& c, std::ostream* out) {
  *out << c.name;
}

class SaveAsOntoAName : public CommandsTest, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(SaveAsOntoAName, AsksFirstAndYesReplacesWhatItLedTo) {
  const ExistingCase& c = GetParam();
  const auto [chosen, decided] = c.prepare(folder);
  const std::string before = fs::is_regular_file(Utf8Path(decided)) ? ReadFileBytes(decided) : "";
  dialog.nextFileName = chosen;
  messages.answers = {c.answer};
  commands.mnuSaveasClick(choices);

  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "Replace existing file?");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
  if (c.failureReason == nullptr) {
    EXPECT_EQ(messages.shown[1].text, "Macro has been written to " + chosen);
    EXPECT_EQ(end.statuses, std::vector<int>{0});
  } else {
    EXPECT_EQ(messages.shown[1].text,
              "Cannot write the macro to \"" + chosen + "\": " + c.failureReason);
    EXPECT_EQ(end.statuses, std::vector<int>{1});
  }
  if (c.replaced) {
    EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(decided)));
  } else {
    EXPECT_EQ(fs::is_regular_file(Utf8Path(decided)) ? ReadFileBytes(decided) : "", before);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveAsOntoAName, ::testing::ValuesIn(kExistingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Save As onto what is not a file, or is one of the program's own: refused
// when chosen, with its reason and no question, and the run ends as after
// any refused Save As. Nothing there changes.
struct RefusedCase {
  const char* name;
  // Makes what is at the chosen name; gives the name and what it leads to.
  std::function<std::pair<std::string, std::string>(const TempFolder&)> prepare;
  const char* reason;
};

const RefusedCase kRefusedCases[] = {
    {"the_work_file", [](const TempFolder& f) { return Both(f.File("MySettings.dat")); },
     "it is the program's work file"},
    {"a_folder",
     [](const TempFolder& f) {
       fs::create_directory(Utf8Path(f.File("sub")));
       return Both(f.File("sub"));
     },
     "it is a folder"},
#ifdef _WIN32
    // The system's device names, whatever the folder and the extension.
    {"nul_bas", [](const TempFolder& f) { return Both(f.File("nul.bas")); },
     "it is a device, not a file"},
    {"con", [](const TempFolder& f) { return Both(f.File("CON")); }, "it is a device, not a file"},
#else
    {"a_second_name_of_the_work_file",
     [](const TempFolder& f) {
       fs::create_hard_link(f.File("MySettings.dat"), f.File("second.bas"));
       return std::pair{f.File("second.bas"), f.File("MySettings.dat")};
     },
     "it is the program's work file"},
    {"a_link_to_the_work_file",
     [](const TempFolder& f) {
       fs::create_symlink(f.File("MySettings.dat"), f.File("link.bas"));
       return std::pair{f.File("link.bas"), f.File("MySettings.dat")};
     },
     "it is the program's work file"},
    {"a_device", [](const TempFolder&) { return Both("/dev/null"); }, "it is a device, not a file"},
    {"a_link_to_a_device",
     [](const TempFolder& f) {
       fs::create_symlink("/dev/null", f.File("link.bas"));
       return std::pair{f.File("link.bas"), std::string("/dev/null")};
     },
     "it is a device, not a file"},
    {"a_fifo",
     [](const TempFolder& f) {
       EXPECT_EQ(mkfifo(f.File("pipe.bas").c_str(), 0600), 0);
       return Both(f.File("pipe.bas"));
     },
     "it is a FIFO (a named pipe), not a file"},
    {"a_link_to_nothing",
     [](const TempFolder& f) {
       fs::create_symlink(f.File("missing/x.bas"), f.File("link.bas"));
       return Both(f.File("link.bas"));
     },
     "it is a link that leads to no file"},
#endif
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class SaveAsOntoNoFileOfItsOwn : public CommandsTest,
                                 public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SaveAsOntoNoFileOfItsOwn, IsRefusedBeforeTheQuestion) {
  const RefusedCase& c = GetParam();
  const auto [chosen, decided] = c.prepare(folder);
  const bool regular = fs::is_regular_file(Utf8Path(decided));
  const std::string before = regular ? ReadFileBytes(decided) : "";
  const fs::file_type kind = fs::symlink_status(Utf8Path(chosen)).type();
  dialog.nextFileName = chosen;
  messages.answers = {MessageAnswer::Yes};
  commands.mnuSaveasClick(choices);

  ExpectEndedAfter("Cannot write the macro to \"" + chosen + "\": " + c.reason,
                   MessageIcon::Critical, 1);
  EXPECT_EQ(fs::symlink_status(Utf8Path(chosen)).type(), kind);
  if (regular && decided != Dat()) {
    EXPECT_EQ(ReadFileBytes(decided), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveAsOntoNoFileOfItsOwn, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name the Save dialog gives relative to the current folder is named in
// full in the message.
TEST_F(CommandsTest, ARelativeNameIsWrittenAndNamedInFull) {
  const fs::path here = fs::current_path();
  fs::current_path(Utf8Path(folder.path()));
  dialog.nextFileName = "relative.bas";
  commands.mnuSaveasClick(choices);
  fs::current_path(here);
  ExpectEndedAfter("Macro has been written to " + folder.File("relative.bas"),
                   MessageIcon::Information, 0);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(folder.File("relative.bas"))));
}

// A line feed in a name would split the message and any list of files that
// names it: such a name is a failure of the Save step, silent as all of them.
TEST_F(CommandsTest, ANameWithAControlCharacterIsRefusedSilently) {
  for (const char* name : {"two\nlines.bas", "tab\there.bas", "bell\a.bas", "delete\x7f.bas"}) {
    dialog.nextFileName = folder.File(name);
    EXPECT_EQ(commands.GetSaveAsFileName().path, "") << name;
  }
  commands.mnuSaveasClick(choices);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(end.statuses.empty());
  EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"MySettings.dat"});
}

// The work file is not the program's own regular file: refused at load,
// before the window, and nothing is changed.
struct LoadCase {
  const char* name;
  std::function<void(const std::string& dat)> prepare;
  std::function<std::string()> reason;
};

const LoadCase kLoadCases[] = {
    {"a_folder", [](const std::string& dat) { fs::create_directory(Utf8Path(dat)); },
     [] { return std::string("it is a folder"); }},
#ifndef _WIN32
    // Once the way to fake a full disk: a link is never followed now.
    {"a_link_to_dev_full", [](const std::string& dat) { fs::create_symlink("/dev/full", dat); },
     [] { return std::string("it is a link, not a file of its own"); }},
#endif
};

void PrintTo(const LoadCase& c, std::ostream* out) {
  *out << c.name;
}

class WorkFileAtLoad : public CommandsRig, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(WorkFileAtLoad, EndsTheProgramWithTheReason) {
  const std::string dat = Dat();
  GetParam().prepare(dat);
  WriteFileBytes(Bas(), "kept");
  EXPECT_FALSE(commands.OpenWorkFile());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Cannot open the work file \"" + dat + "\": " + GetParam().reason());
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_EQ(end.statuses, std::vector<int>{1});
  EXPECT_EQ(ReadFileBytes(Bas()), "kept");
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkFileAtLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
