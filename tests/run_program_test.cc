// The program's run from its arguments to the end of its window, on a
// toolkit made of fakes: what is made, in which order, with what, and the
// status the program ends with.
#include "app/run_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_services.h"
#include "tests/support/macro_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

/// What the fake toolkit saw during one run, and how it answers.
struct ToolkitRecord {
  std::vector<std::string> steps;
  std::vector<ShownMessage> shown;
  std::string windowFolder;  // the program folder the window was given
  std::optional<MacroSettings> choices;
  std::string initialPath = "(none)";
  bool loads = true;  // what the window's Load answers
  int endStatus = 0;  // what a Load that fails ends the program with
  int runStatus = 0;  // what the window's events end with
};
ToolkitRecord gRecord;

struct FakeToolkit {
  struct Messages : FakeMessages {
    Messages() = default;
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
    ~Messages() override { gRecord.shown = shown; }
  };
  struct Dialog : FakeSaveDialog {
    void SetInitialPath(const std::string& path) override {
      gRecord.steps.emplace_back("initial path");
      gRecord.initialPath = path;
    }
  };
  struct End : FakeProgramEnd {
    int status() const { return statuses.empty() ? 0 : statuses.back(); }
  };
  class Window {
   public:
    explicit Window(const Services& services) : services_(services) {
      gRecord.steps.emplace_back("window");
      gRecord.windowFolder = services.programFolder.Path();
    }
    void SetChoices(const MacroSettings& choices) {
      gRecord.steps.emplace_back("choices");
      gRecord.choices = choices;
    }
    bool Load() {
      gRecord.steps.emplace_back("load");
      if (!gRecord.loads) services_.programEnd.End(gRecord.endStatus);
      return gRecord.loads;
    }

   private:
    Services services_;
  };
  static void Attach(Window& /*window*/, Messages& /*messages*/, Dialog& /*dialog*/, End& /*end*/) {
    gRecord.steps.emplace_back("attach");
  }
  static int Run(Window& /*window*/) {
    gRecord.steps.emplace_back("run");
    return gRecord.runStatus;
  }
};

using Steps = std::vector<std::string>;

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { gRecord = ToolkitRecord{}; }
  int Run(const std::vector<std::string>& arguments) {
    return RunProgram<FakeToolkit>(arguments, programFolder);
  }
  TempFolder folder;
  FakeProgramFolder programFolder{folder.File("program")};
};

TEST_F(RunProgramTest, WithoutArgumentsTheWindowOpensAsAlways) {
  gRecord.runStatus = 7;
  EXPECT_EQ(Run({}), 7);
  EXPECT_EQ(gRecord.steps, (Steps{"window", "attach", "load", "run"}));
  EXPECT_EQ(gRecord.windowFolder, folder.File("program"));
  EXPECT_FALSE(gRecord.choices);
  EXPECT_EQ(gRecord.initialPath, "(none)");
  EXPECT_TRUE(gRecord.shown.empty());
}

TEST_F(RunProgramTest, AnEarlierMacroGivesTheWindowItsChoicesAndTheDialogItsPath) {
  MacroSettings s;
  s.chkAxis = 1, s.cboSnap = 3;
  const std::string path = folder.File("earlier.bas");
  WriteFileBytes(path, MacroBytes(s));
  EXPECT_EQ(Run({path}), 0);
  EXPECT_EQ(gRecord.steps, (Steps{"window", "attach", "choices", "initial path", "load", "run"}));
  ASSERT_TRUE(gRecord.choices);
  EXPECT_EQ(gRecord.choices->chkAxis, 1);
  EXPECT_EQ(gRecord.choices->cboSnap, 3);
  EXPECT_EQ(gRecord.initialPath, path);
  EXPECT_TRUE(gRecord.shown.empty());
}

#ifndef _WIN32
TEST_F(RunProgramTest, AMacroWhoseNameCannotBeShownOpensTheDialogOnItsFolder) {
  const std::string path = folder.File("earlier \xFF.bas");
  WriteFileBytes(path, MacroBytes(MacroSettings{}));
  EXPECT_EQ(Run({path}), 0);
  EXPECT_TRUE(gRecord.choices);
  EXPECT_EQ(gRecord.initialPath, folder.path() + "/");
}
#endif

// Refused before any window is made, so before the work file is touched.
TEST_F(RunProgramTest, RefusedArgumentsEndTheRunBeforeTheWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {"two_macros", {"a.bas", "b.bas"}, 2},
      {"unknown_option", {"--frob"}, 2},
      {"missing_macro", {folder.File("missing.bas")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gRecord = ToolkitRecord{};
    EXPECT_EQ(Run(c.arguments), c.status);
    EXPECT_TRUE(gRecord.steps.empty());
    ASSERT_EQ(gRecord.shown.size(), 1u);
    EXPECT_EQ(gRecord.shown[0].icon, MessageIcon::Critical);
  }
}

TEST_F(RunProgramTest, AWindowThatCannotLoadEndsTheProgramWithItsStatus) {
  gRecord.loads = false;
  gRecord.endStatus = 1;
  gRecord.runStatus = 7;
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(gRecord.steps, (Steps{"window", "attach", "load"}));
}

}  // namespace
