#include "output_files/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/fake_services.h"
#include "tests/support/golden.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The commands in a temporary program folder, answered by fakes; the work
// file is not open yet.
class CommandsRig : public ::testing::Test {
 protected:
  std::string Dat() const { return folder.File("MySettings.dat"); }
  std::string Bas() const { return folder.File("MySettings.bas"); }

  // Exactly one message was shown, and the program ended once with `status`.
  void ExpectEndedAfter(const std::string& text, MessageIcon icon, int status) {
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].icon, icon);
    EXPECT_EQ(end.statuses, std::vector<int>{status});
    EXPECT_TRUE(commands.ended());
  }

  TempFolder folder;
  FakeMessages messages;
  FakeSaveDialog dialog;
  FakeProgramFolder programFolder{folder.path()};
  FakeProgramEnd end;
  MacroSettings choices;
  MacroCommands commands{Services{messages, dialog, programFolder, end}};
};

// As after the window's load.
class CommandsTest : public CommandsRig {
 protected:
  void SetUp() override { ASSERT_TRUE(commands.OpenWorkFile()); }
};

using CommandsLoad = CommandsRig;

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

TEST_F(CommandsTest, SaveAsOntoAnExistingFileAsksAndYesReplacesIt) {
  dialog.nextFileName = folder.File("old.bas");
  WriteFileBytes(dialog.nextFileName, "old");
  messages.answers = {MessageAnswer::Yes};
  commands.mnuSaveasClick(choices);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "Replace existing file?");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(messages.shown[1].text, "Macro has been written to " + dialog.nextFileName);
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(dialog.nextFileName)));
}

TEST_F(CommandsTest, SaveAsAnsweredNoWritesNothingAndCanBeGivenAgain) {
  dialog.nextFileName = folder.File("old.bas");
  WriteFileBytes(dialog.nextFileName, "old");
  messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
  commands.mnuSaveasClick(choices);
  EXPECT_TRUE(end.statuses.empty());
  EXPECT_EQ(ReadFileBytes(dialog.nextFileName), "old");
  EXPECT_EQ(fs::file_size(Utf8Path(Dat())), 0u);
  EXPECT_TRUE(commands.mstrSaveAsFile.empty());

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
  commands.mstrSaveAsFile = "left over";
  dialog.nextFileName = folder.File("a.bas");
  EXPECT_EQ(commands.GetSaveAsFileName(), folder.File("a.bas"));
  EXPECT_TRUE(commands.mstrSaveAsFile.empty());
}

TEST_F(CommandsTest, SaveAsOntoTheDefaultMacroAsksFirst) {
  WriteFileBytes(Bas(), "old");
  dialog.nextFileName = Bas();
  messages.answers = {MessageAnswer::Yes};
  commands.mnuSaveasClick(choices);
  EXPECT_EQ(messages.shown.at(0).text, "Replace existing file?");
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(Bas())));
}

TEST_F(CommandsTest, SaveAsOntoTheWorkFileItselfReportsSuccessWithTheMacroIntact) {
  dialog.nextFileName = Dat();
  messages.answers = {MessageAnswer::Yes};
  commands.mnuSaveasClick(choices);
  EXPECT_EQ(messages.shown.back().text, "Macro has been written to " + Dat());
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(Dat())));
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

#ifndef _WIN32
TEST_F(CommandsLoad, AFullDiskStopsTheMacroBeforeAnyCopy) {
  fs::create_symlink("/dev/full", Dat());
  WriteFileBytes(Bas(), "kept");
  ASSERT_TRUE(commands.OpenWorkFile());
  commands.mnuWriteClick(choices);
  ExpectEndedAfter("Cannot write the work file \"" + Dat() + "\": No space left on device",
                   MessageIcon::Critical, 1);
  EXPECT_EQ(ReadFileBytes(Bas()), "kept");
}
#endif

TEST_F(CommandsLoad, AWorkFileThatCannotBeOpenedEndsTheProgram) {
  fs::create_directory(Utf8Path(Dat()));
  EXPECT_FALSE(commands.OpenWorkFile());
  ExpectEndedAfter("Cannot open the work file \"" + Dat() + "\": " + system_reasons::IsAFolder(),
                   MessageIcon::Critical, 1);
}

}  // namespace
