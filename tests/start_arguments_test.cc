// Starting from an earlier macro: the safe read of the file, what the window
// can hold, and the program's arguments.
#include "output_files/start_arguments.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "macro_writer/read_macro.h"
#include "macro_writer/write_macro.h"
#include "output_files/native_file.h"
#include "settings_window/window_can_hold.h"
#include "tests/support/fake_services.h"
#include "tests/support/golden.h"
#include "tests/support/macro_bytes.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using native_file::SmallFileResult;

constexpr std::size_t kLimit = std::size_t{64} * 1024;

// ---- The file ---------------------------------------------------------------

class SmallFile : public ::testing::Test {
 protected:
  SmallFileResult Read(const std::string& path) {
    return native_file::ReadSmallRegularFile(path, kLimit, bytes);
  }
  TempFolder folder;
  std::string bytes = "left over";
};

TEST_F(SmallFile, ReadsARegularFileWholeAndAsItIs) {
  using namespace std::string_literals;
  const std::string content = "line\r\nbare\n\0 \xFF end"s;
  WriteFileBytes(folder.File("m.bas"), content);
  ASSERT_EQ(Read(folder.File("m.bas")), SmallFileResult::Read);
  EXPECT_EQ(bytes, content);
}

TEST_F(SmallFile, TakesExactlyTheLimitAndRefusesOneByteMore) {
  WriteFileBytes(folder.File("limit"), std::string(kLimit, 'x'));
  ASSERT_EQ(Read(folder.File("limit")), SmallFileResult::Read);
  EXPECT_EQ(bytes.size(), kLimit);

  WriteFileBytes(folder.File("over"), std::string(kLimit + 1, 'x'));
  EXPECT_EQ(Read(folder.File("over")), SmallFileResult::TooLarge);
  EXPECT_EQ(bytes, "");
}

TEST_F(SmallFile, AFolderIsNoRegularFile) {
  fs::create_directory(Utf8Path(folder.File("folder.bas")));
  EXPECT_EQ(Read(folder.File("folder.bas")), SmallFileResult::NotRegular);
}

TEST_F(SmallFile, AMissingFileFailsWithTheSystemsReason) {
  EXPECT_EQ(Read(folder.File("missing.bas")), SmallFileResult::Failed);
  EXPECT_EQ(native_file::LastErrorText(), system_reasons::MissingFile());
}

TEST_F(SmallFile, ANameInAnyScriptIsRead) {
  const std::string name = "Macro \xC3\xA9 \xC3\x9F \xE6\xBC\xA2.bas";
  WriteFileBytes(folder.File(name), "bytes");
  ASSERT_EQ(Read(folder.File(name)), SmallFileResult::Read);
  EXPECT_EQ(bytes, "bytes");
}

TEST_F(SmallFile, ReadingChangesNothingOfTheFile) {
  const std::string path = folder.File("m.bas");
  WriteFileBytes(path, "an earlier macro\r\n");
  const auto written = fs::last_write_time(Utf8Path(path)) - std::chrono::hours(1);
  fs::last_write_time(Utf8Path(path), written);
  ASSERT_EQ(Read(path), SmallFileResult::Read);
  EXPECT_EQ(ReadFileBytes(path), "an earlier macro\r\n");
  EXPECT_EQ(fs::last_write_time(Utf8Path(path)), written);
}

#ifdef _WIN32
TEST_F(SmallFile, ADeviceIsNoRegularFile) {
  EXPECT_EQ(Read("NUL"), SmallFileResult::NotRegular);
}
#else
TEST_F(SmallFile, ADeviceIsNoRegularFile) {
  EXPECT_EQ(Read("/dev/null"), SmallFileResult::NotRegular);
}

TEST_F(SmallFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  const std::string fifo = folder.File("fifo.bas");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { return Read(fifo); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the waiting open go, so that the test can end, and fail.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    FAIL() << "the read waited for a writer of the FIFO";
  }
  EXPECT_EQ(reading.get(), SmallFileResult::NotRegular);
}
#endif

// ---- What the window can hold -------------------------------------------------

struct HoldCase {
  const char* name;
  std::function<void(MacroSettings&)> change;  // from the initial choices
  std::size_t line;
  const char* reason;  // empty: the window holds it
};

const HoldCase kHoldCases[] = {
    {"initial", [](MacroSettings&) {}, 0, ""},
    {"every_item_and_box_it_can_show",
     [](MacroSettings& s) {
       s.chkKeyptDiv = 1, s.cboKeyPt = 5, s.cboFenceMode = 5, s.cboSnap = 6, s.cboMeas = 3;
       s.cboHilight = 9, s.chkPViews = 1, s.chkAccudraw = 0;
     },
     0, ""},
    {"no_fence_mode_line", [](MacroSettings& s) { s.cboFenceMode = 6; }, 144,
     "no line for \"Fence Mode\" (cboFenceMode), which the window cannot show: it always holds "
     "one of its items"},
    {"no_measure_lines", [](MacroSettings& s) { s.cboMeas = 4; }, 146,
     "no line for \"Measure\" (cboMeas), which the window cannot show: it always holds one of its "
     "items"},
    {"no_snap_mode_line", [](MacroSettings& s) { s.cboSnap = -2; }, 149,
     "no line for \"Snap Mode\" (cboSnap), which the window cannot show: it always holds one of "
     "its items"},
    {"no_hilight_line", [](MacroSettings& s) { s.cboHilight = 10; }, 140,
     "no line for \"Hilight Color\" (cboHilight), which the window cannot show: it always holds "
     "one of its items"},
    {"text_node_lock_checked", [](MacroSettings& s) { s.chkTxtNodelk = 1; }, 134,
     "the box \"Text Node\" (chkTxtNodelk) is checked, but the window keeps it disabled and "
     "clear"},
    {"the_earliest_line_first",
     [](MacroSettings& s) { s.cboSnap = 7, s.chkTxtNodelk = 1, s.cboHilight = 10; }, 134,
     "the box \"Text Node\" (chkTxtNodelk) is checked, but the window keeps it disabled and "
     "clear"},
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowCanHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(WindowCanHold, RefusesWhatTheWindowCannotShowAtItsLine) {
  MacroSettings s;
  GetParam().change(s);
  const MacroReading reading = ReadMacro(MacroBytes(s));
  ASSERT_TRUE(reading.ok()) << reading.failure->Text();
  const std::optional<MacroReadFailure> refusal = CheckWindowCanHold(reading);
  if (std::string(GetParam().reason).empty()) {
    EXPECT_FALSE(refusal) << refusal->Text();
  } else {
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->line, GetParam().line);
    EXPECT_EQ(refusal->reason, GetParam().reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, WindowCanHold, ::testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowCanHoldBox, ALevelSymbologyNoLineDecidesIsNamedWithoutALineAndAfterTheOthers) {
  MacroReading reading = ReadMacro(ReadGolden("initial.bas"));
  ASSERT_TRUE(reading.ok());
  reading.settings.chkLvlSymb = 2;
  std::optional<MacroReadFailure> refusal = CheckWindowCanHold(reading);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->Text(),
            "the box \"Level Symbology\" (chkLvlSymb) is greyed, but the window keeps it disabled "
            "and clear");

  reading.settings.cboFenceMode = 6;
  refusal = CheckWindowCanHold(reading);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->line, 144u);
}

// ---- The earlier macro ------------------------------------------------------

class EarlierMacroTest : public ::testing::Test {
 protected:
  std::string Saved(const std::string& name, const std::string& bytes) {
    std::string path = folder.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  TempFolder folder;
};

TEST_F(EarlierMacroTest, GivesTheChoicesOfAMacroTheWindowCanHold) {
  MacroSettings s;
  s.chkFill = 0, s.chkPViews = 1, s.chkView3 = 1, s.cboHilight = 4, s.cboFenceMode = 2;
  const EarlierMacro earlier = ReadEarlierMacro(Saved("m.bas", MacroBytes(s)));
  ASSERT_TRUE(earlier.choices) << earlier.failure;
  MacroSettings expected = s;
  expected.cboSnap = 1, expected.cboMeas = 0;  // the items shown at start
  EXPECT_EQ(*earlier.choices, expected);
  EXPECT_EQ(earlier.failure, "");
}

TEST_F(EarlierMacroTest, EachRefusalNamesTheFileAndItsReason) {
  std::string damaged = ReadGolden("initial.bas");
  damaged.replace(damaged.find("\"LOCK \""), 7, "\"LOKC \"");
  MacroSettings textNode;
  textNode.chkTxtNodelk = 1;
  std::string padded = ReadGolden("initial.bas");
  const std::string atLimit = padded + std::string(kLimit - padded.size(), ' ');
  padded = atLimit + " ";
  fs::create_directory(Utf8Path(folder.File("folder.bas")));

  struct Row {
    const char* name;
    std::string path;
    std::string failure;
  };
  const Row rows[] = {
      {"missing", folder.File("missing.bas"),
       "Cannot read the macro \"" + folder.File("missing.bas") +
           "\": " + system_reasons::MissingFile()},
      {"folder", folder.File("folder.bas"),
       "Cannot read the macro \"" + folder.File("folder.bas") + "\": it is not a regular file"},
      {"over_64_KiB", Saved("big.bas", padded),
       "Cannot read the macro \"" + folder.File("big.bas") +
           "\": it is larger than 64 KiB, which no macro of Tarnwick is"},
      {"64_KiB_is_read", Saved("limit.bas", atLimit),
       "Cannot start from \"" + folder.File("limit.bas") +
           "\", which is not a macro that Tarnwick writes: line 159: found '" +
           std::string(100, ' ') + "...', expected the end of the file"},
      {"empty", Saved("empty.bas", ""),
       "Cannot start from \"" + folder.File("empty.bas") +
           "\", which is not a macro that Tarnwick writes: the file is empty"},
      {"damaged", Saved("lokc.bas", damaged),
       "Cannot start from \"" + folder.File("lokc.bas") +
           "\", which is not a macro that Tarnwick writes: line 121: found ' MbeSendCommand "
           "\"LOKC \"', expected ' MbeSendCommand \"LOCK \"'"},
      {"disabled_box_checked", Saved("node.bas", MacroBytes(textNode)),
       "Cannot start from \"" + folder.File("node.bas") +
           "\", whose choices the window cannot show: line 134: the box \"Text Node\" "
           "(chkTxtNodelk) is checked, but the window keeps it disabled and clear"},
      {"mode_lines_missing", Saved("modes.bas", ReadGolden("modes_out_of_range.bas")),
       "Cannot start from \"" + folder.File("modes.bas") +
           "\", whose choices the window cannot show: line 140: no line for \"Hilight Color\" "
           "(cboHilight), which the window cannot show: it always holds one of its items"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const EarlierMacro earlier = ReadEarlierMacro(row.path);
    EXPECT_FALSE(earlier.choices);
    EXPECT_EQ(earlier.failure, row.failure);
  }
  EXPECT_EQ(ReadFileBytes(folder.File("lokc.bas")), damaged) << "the file read stays as it was";
}

// ---- The arguments ----------------------------------------------------------

class RecordingOutput : public TextOutput {
 public:
  void Write(const std::string& text) override { written += text; }
  std::string written;
};

class StartArguments : public ::testing::Test {
 protected:
  StartRequest Start(const std::vector<std::string>& arguments) {
    return HandleStartArguments(arguments, StartServices{messages, output});
  }
  // The run ended with `status` after one message box with `text`.
  void ExpectRefused(const StartRequest& start, int status, const std::string& text) {
    EXPECT_FALSE(start.openWindow);
    EXPECT_EQ(start.status, status);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(output.written, "");
  }
  // Said on standard output, or in an information box on Windows.
  void ExpectSaid(const StartRequest& start, const std::string& text) {
    EXPECT_FALSE(start.openWindow);
    EXPECT_EQ(start.status, 0);
#ifdef _WIN32
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(output.written, "");
#else
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(output.written, text);
#endif
  }
  TempFolder folder;
  FakeMessages messages;
  RecordingOutput output;
};

const char* const kUsage = "\n\nUsage: tarnwick [--help | --version | MACRO]";

TEST_F(StartArguments, NoArgumentOpensTheWindowAsAlways) {
  const StartRequest start = Start({});
  EXPECT_TRUE(start.openWindow);
  EXPECT_FALSE(start.choices);
  EXPECT_EQ(start.macroPath, "");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(output.written, "");
}

TEST_F(StartArguments, AMacroOpensTheWindowWithItsChoicesAndPath) {
  MacroSettings s;
  s.chkAxis = 1, s.cboSnap = 3;
  const std::string path = folder.File("earlier \xC3\xA9.bas");
  WriteFileBytes(path, MacroBytes(s));
  const StartRequest start = Start({path});
  EXPECT_TRUE(start.openWindow);
  ASSERT_TRUE(start.choices);
  EXPECT_EQ(start.choices->chkAxis, 1);
  EXPECT_EQ(start.choices->cboSnap, 3);
  EXPECT_EQ(start.macroPath, path);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartArguments, TwoDashesLetANameStartWithADash) {
  const std::string path = folder.File("-macro.bas");
  WriteFileBytes(path, ReadGolden("initial.bas"));
  const StartRequest start = Start({"--", path});
  EXPECT_TRUE(start.openWindow);
  EXPECT_TRUE(start.choices);
  EXPECT_EQ(start.macroPath, path);
}

TEST_F(StartArguments, HelpSaysHowToStartAndEndsWithZero) {
#ifdef _WIN32
  // Shown in a message box: no alignment by spaces.
  const std::string help =
      "Usage: tarnwick [MACRO]\n"
      "Sets the start-up choices of MicroStation J 7.01 on one window and writes the macro that "
      "applies them (File, Write Macro: MySettings.bas beside the program).\n"
      "\n"
      "MACRO: a macro Tarnwick wrote earlier. The window opens with its choices, and Save As "
      "opens on that file, to write the edited macro back.\n"
      "--help: show this text and end.\n"
      "--version: show the version and end.\n";
#else
  const std::string help =
      "Usage: tarnwick [MACRO]\n"
      "Sets the start-up choices of MicroStation J 7.01 on one window and writes the\n"
      "macro that applies them (File, Write Macro: MySettings.bas beside the program).\n"
      "\n"
      "  MACRO      a macro Tarnwick wrote earlier: the window opens with its choices,\n"
      "             and Save As opens on that file, to write the edited macro back\n"
      "  --help     show this text and end\n"
      "  --version  show the version and end\n";
#endif
  ExpectSaid(Start({"--help"}), help);
  EXPECT_EQ(InformationAsked({"--help"}), help);
}

TEST_F(StartArguments, VersionSaysTheVersionAndEndsWithZero) {
  ExpectSaid(Start({"--version"}), "Tarnwick 1.0\n");
  EXPECT_FALSE(InformationAsked({"--version", "x"}));
  EXPECT_FALSE(InformationAsked({"x.bas"}));
}

TEST_F(StartArguments, MoreThanOneArgumentIsRefused) {
  ExpectRefused(
      Start({"a.bas", "b.bas"}), 2,
      std::string("Tarnwick starts from one macro at most, but was given 2 arguments.") + kUsage);
}

TEST_F(StartArguments, HelpWithMoreIsRefusedToo) {
  ExpectRefused(
      Start({"--help", "a.bas"}), 2,
      std::string("Tarnwick starts from one macro at most, but was given 2 arguments.") + kUsage);
}

TEST_F(StartArguments, TwoMacrosAfterTwoDashesAreRefused) {
  ExpectRefused(
      Start({"--", "a.bas", "--help"}), 2,
      std::string("Tarnwick starts from one macro at most, but was given 2 arguments.") + kUsage);
}

TEST_F(StartArguments, AnUnknownOptionIsRefused) {
  ExpectRefused(Start({"--frob"}), 2, std::string("Unknown option \"--frob\".") + kUsage);
  messages.shown.clear();
  ExpectRefused(Start({"-x"}), 2, std::string("Unknown option \"-x\".") + kUsage);
}

TEST_F(StartArguments, AMacroThatCannotBeStartedFromIsRefusedWithOne) {
  const std::string path = folder.File("bad.bas");
  WriteFileBytes(path, "not a macro\r\n");
  ExpectRefused(Start({path}), 1,
                "Cannot start from \"" + path +
                    "\", which is not a macro that Tarnwick writes: line 1: found 'not a macro', "
                    "expected '" +
                    "'" + std::string(78, '=') + "'");
  EXPECT_EQ(ReadFileBytes(path), "not a macro\r\n");
}

}  // namespace
