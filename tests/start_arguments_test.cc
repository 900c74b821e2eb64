// Starting from an earlier macro: its choices or the refusal that names the
// file, and the program's arguments.
#include "app/start_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_services.h"
#include "tests/support/golden.h"
#include "tests/support/macro_bytes.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// ---- The earlier macro ------------------------------------------------------

class EarlierMacroTest : public ::testing::Test {
 protected:
  // Writes the bytes under the fixture's temporary folder and returns the full path, so one
  // expression can both create a row's file and supply the path to read.
  std::string Saved(const std::string& name, const std::string& bytes) {
    std::string path = folder.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  // GoogleTest builds a new fixture object for each test, so files saved by one test are not seen
  // by another.
  TempFolder folder;
};

TEST_F(EarlierMacroTest, GivesTheChoicesOfAMacroTheWindowCanHold) {
  MacroSettings s;
  s.chkFill = 0, s.chkPViews = 1, s.chkView3 = 1, s.cboHilight = 4, s.cboFenceMode = 2;
  const EarlierMacro earlier = ReadEarlierMacro(Saved("m.bas", MacroBytes(s)));
  // Fatal on purpose: the comparison below dereferences `choices`, which is empty after a refusal.
  // The reader's own words are printed to explain the stop.
  ASSERT_TRUE(earlier.choices) << earlier.failure;
  MacroSettings expected = s;
  // `s` leaves these two lists as MacroSettings sets them, but the reader must give back items 1
  // and 0. Every other field has to return as it was written, because the whole struct is
  // compared.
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
  const std::string atLimit = padded + std::string(kLargestEarlierMacro - padded.size(), ' ');
  padded = atLimit + " ";
  fs::create_directory(Utf8Path(folder.File("folder.bas")));
  const std::string initial = ReadGolden("initial.bas");
  std::vector<std::string> accented = SplitLines(initial);
  // Index 2 is the third line. The two bytes are one UTF-8 letter, and the refusal names the first
  // of them, 0xC3, at column 69, just past the 68 characters already there.
  accented[3 - 1] += "\xC3\xA9";
  const std::string notAMacro = "\", which is not a macro that Tarnwick writes: ";

  struct Row {
    const char* name;
    std::string path;
    std::string failure;
  };
  // The `Saved` calls run while this array is built, so the files exist before the loop starts;
  // each row needs a file name of its own. "Cannot read" covers files turned down before their
  // content is examined, "Cannot start from" those whose content is refused. The file exactly at
  // the limit gets the second wording, so the limit itself is allowed. In "cut_short", dropping 3
  // bytes from the final "End Sub" and its CR LF leaves "End Su".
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
      // The rows of the manual's table of refusals.
      {"line_feeds_alone", Saved("lf.bas", JoinLines(SplitLines(initial), "\n")),
       "Cannot start from \"" + folder.File("lf.bas") + notAMacro +
           "line 1: the line ends in LF without CR; every line of a macro ends in CR LF"},
      {"cut_short", Saved("cut.bas", initial.substr(0, initial.size() - 3)),
       "Cannot start from \"" + folder.File("cut.bas") + notAMacro +
           "line 158: the file ends inside the line 'End Su', before its CR LF"},
      {"accented_letter", Saved("accent.bas", JoinLines(accented)),
       "Cannot start from \"" + folder.File("accent.bas") + notAMacro +
           "line 3: byte 0xC3 at column 69 is not printable ASCII"},
      {"a_line_after_the_end", Saved("after.bas", initial + "End Sub\r\n"),
       "Cannot start from \"" + folder.File("after.bas") + notAMacro +
           "line 159: found 'End Sub', expected the end of the file"},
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
    // Adds the row's name to a failure message. The checks below are non-fatal, so one wrong row
    // does not hide the rows after it.
    SCOPED_TRACE(row.name);
    const EarlierMacro earlier = ReadEarlierMacro(row.path);
    EXPECT_FALSE(earlier.choices);
    EXPECT_EQ(earlier.failure, row.failure);
  }
  // Reads one refused file again after the loop, to show that reading left its bytes alone.
  EXPECT_EQ(ReadFileBytes(folder.File("lokc.bas")), damaged) << "the file read stays as it was";
}

// ---- The arguments ----------------------------------------------------------

class RecordingOutput : public TextOutput {
 public:
  // Appends rather than replaces, so text sent in several pieces is compared as one whole.
  void Write(const std::string& text) override { written += text; }
  std::string written;
};

class StartArguments : public ::testing::Test {
 protected:
  // Messages and output pile up in the fixture across calls. A test that starts more than once has
  // to clear `messages.shown` in between, because the helpers below expect exactly one message.
  StartRequest Start(const std::vector<std::string>& arguments) {
    return HandleStartArguments(arguments, StartServices{messages, output});
  }
  // The run ended with `status` after one message box with `text`.
  void ExpectRefused(const StartRequest& start, int status, const std::string& text) {
    EXPECT_FALSE(start.openWindow);
    EXPECT_EQ(start.status, status);
    // Guards the `shown[0]` reads that follow. A fatal assertion leaves only this helper, not the
    // test that called it, and it compiles only because the helper returns void.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(output.written, "");
  }
  // Said on standard output, or in an information box on Windows.
  void ExpectSaid(const StartRequest& start, const std::string& text) {
    // Also checks that the other channel stayed silent: a text both printed and shown in a box
    // fails on either platform.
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

// Begins with two line feeds, so a refusal reads as its sentence, an empty line and the usage,
// with no line feed at the end. It is a plain pointer, which is why callers wrap a literal in
// std::string before adding it.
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
  // A space and a non-ASCII letter in UTF-8 must come back unchanged in `macroPath`. A hex escape
  // runs on through any hex digit, so a name continuing with a letter from a to f right after \xA9
  // would need a split literal.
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
  // The "--" is consumed: it neither counts as a second argument nor appears in `macroPath`.
  const StartRequest start = Start({"--", path});
  EXPECT_TRUE(start.openWindow);
  EXPECT_TRUE(start.choices);
  EXPECT_EQ(start.macroPath, path);
}

TEST_F(StartArguments, HelpSaysHowToStartAndEndsWithZero) {
#ifdef _WIN32
  // Shown in a message box: no alignment by spaces.
  const std::string help =
      "Usage: tarnwick [--help | --version | MACRO]\n"
      "Sets the start-up choices of MicroStation J 7.01 on one window and writes the macro that "
      "applies them (File, Write Macro: MySettings.bas beside the program, or in your own data "
      "folder where the program's folder cannot hold your files).\n"
      "\n"
      "MACRO: a macro Tarnwick wrote earlier. The window opens with its choices, and Save As "
      "opens on that file, to write the edited macro back.\n"
      "--help: show this text and end.\n"
      "--version: show the version and end.\n";
#else
  // Standard output gets lines broken by hand and columns aligned with spaces, unlike the text for
  // a message box.
  const std::string help =
      "Usage: tarnwick [--help | --version | MACRO]\n"
      "Sets the start-up choices of MicroStation J 7.01 on one window and writes the\n"
      "macro that applies them (File, Write Macro: MySettings.bas beside the program,\n"
      "or in your own data folder where the program's folder cannot hold your files).\n"
      "\n"
      "  MACRO      a macro Tarnwick wrote earlier: the window opens with its choices,\n"
      "             and Save As opens on that file, to write the edited macro back\n"
      "  --help     show this text and end\n"
      "  --version  show the version and end\n";
#endif
  ExpectSaid(Start({"--help"}), help);
  // The same text must come from InformationAsked, which is given the arguments alone, without any
  // services.
  EXPECT_EQ(InformationAsked({"--help"}), help);
}

TEST_F(StartArguments, VersionSaysTheVersionAndEndsWithZero) {
  ExpectSaid(Start({"--version"}), "Tarnwick 1.0\n");
  // Nothing is asked for once a second argument is present, nor when the only argument is a
  // macro's name.
  EXPECT_FALSE(InformationAsked({"--version", "x"}));
  EXPECT_FALSE(InformationAsked({"x.bas"}));
}

TEST_F(StartArguments, TwoDashesAfterAnOptionEndTheOptionsAndLeaveItAsked) {
  ExpectSaid(Start({"--version", "--"}), "Tarnwick 1.0\n");
  EXPECT_EQ(InformationAsked({"--help", "--"}), InformationAsked({"--help"}));
  // Position decides: behind "--" the word is a file name and asks for nothing. In the next line
  // the option is still an option, but the name after "--" makes two arguments.
  EXPECT_FALSE(InformationAsked({"--", "--help"}));
  EXPECT_FALSE(InformationAsked({"--help", "--", "a.bas"}));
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
  // Counts two, not three: "--" is left out, and "--help" behind it is a name like "a.bas".
  ExpectRefused(
      Start({"--", "a.bas", "--help"}), 2,
      std::string("Tarnwick starts from one macro at most, but was given 2 arguments.") + kUsage);
}

TEST_F(StartArguments, AnUnknownOptionIsRefused) {
  ExpectRefused(Start({"--frob"}), 2, std::string("Unknown option \"--frob\".") + kUsage);
  // ExpectRefused wants exactly one message, so the first refusal has to go before the second
  // start.
  messages.shown.clear();
  ExpectRefused(Start({"-x"}), 2, std::string("Unknown option \"-x\".") + kUsage);
}

// What the user reads: the help's first line is the line that closes a
// refusal of the arguments, on standard output as in a message box.
TEST_F(StartArguments, HelpAndARefusalShowOneUsageLine) {
  Start({"--help"});
  // Help arrives in a message box on Windows and on standard output elsewhere; whichever was
  // filled is taken.
  const std::string help = messages.shown.empty() ? output.written : messages.shown[0].text;
  messages.shown.clear();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--frob"}, std::vector<std::string>{"a.bas", "b.bas"}}) {
    Start(arguments);
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& refusal = messages.shown[0].text;
    // Works because a refusal has no line feed at its end; with one, the last line would come out
    // empty.
    const std::string lastLine = refusal.substr(refusal.rfind('\n') + 1);
    EXPECT_EQ(help.substr(0, help.find('\n')), lastLine) << arguments[0];
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It keeps two equal but wrong lines from passing.
    EXPECT_EQ(lastLine.rfind("Usage: tarnwick ", 0), 0u) << refusal;
    messages.shown.clear();
  }
}

// The manual's rows for the arguments, each list with the one outcome it
// must have: "--" ends the options and is no argument itself, only --help
// and --version are options, and one macro at most is taken.
struct ArgumentCase {
  // Becomes part of the GoogleTest name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> arguments;
  int status;        // 2: refused as wrong arguments; 1: the macro cannot be read
  std::string text;  // the refusal, before the usage; empty: the window opens as always
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.name;
}

// Must stay above the table, which copies it: objects in one source file are initialized in the
// order they are defined.
const std::string kTwoArguments =
    "Tarnwick starts from one macro at most, but was given 2 arguments.";

// An unknown option wins over a wrong count: "--x" with two macros is refused for "--x". Only the
// first "--" ends the options, so {"--", "--", "a.bas"} holds two names, "--" and "a.bas". A lone
// "-" is a name, and "--help=yes" is not taken as "--help".
const ArgumentCase kArgumentCases[] = {
    {"nothing", {}, 0, ""},
    {"two_dashes_alone", {"--"}, 0, ""},
    {"two_macros", {"a.bas", "b.bas"}, 2, kTwoArguments},
    {"three_macros",
     {"a.bas", "b.bas", "c.bas"},
     2,
     "Tarnwick starts from one macro at most, but was given 3 arguments."},
    {"help_and_a_macro", {"--help", "a.bas"}, 2, kTwoArguments},
    {"a_macro_and_help", {"a.bas", "--help"}, 2, kTwoArguments},
    {"help_and_version", {"--help", "--version"}, 2, kTwoArguments},
    {"version_twice", {"--version", "--version"}, 2, kTwoArguments},
    {"two_macros_after_two_dashes", {"--", "a.bas", "b.bas"}, 2, kTwoArguments},
    {"two_dashes_between_two_macros", {"a.bas", "--", "b.bas"}, 2, kTwoArguments},
    {"two_dashes_twice", {"--", "--", "a.bas"}, 2, kTwoArguments},
    {"two_dashes_after_two_dashes_are_a_name", {"--", "--"}, 1, "Cannot read the macro \"--\": "},
    {"unknown_long_option", {"--x"}, 2, "Unknown option \"--x\"."},
    {"unknown_short_option", {"-x"}, 2, "Unknown option \"-x\"."},
    {"help_with_a_value", {"--help=yes"}, 2, "Unknown option \"--help=yes\"."},
    {"an_option_after_a_macro", {"a.bas", "--x"}, 2, "Unknown option \"--x\"."},
    {"an_unknown_option_before_one_too_many",
     {"--x", "a.bas", "b.bas"},
     2,
     "Unknown option \"--x\"."},
    {"single_dash_is_a_name", {"-"}, 1, "Cannot read the macro \"-\": "},
    {"an_option_after_two_dashes_is_a_name", {"--", "--x"}, 1, "Cannot read the macro \"--x\": "},
    {"help_after_two_dashes_is_a_name", {"--", "--help"}, 1, "Cannot read the macro \"--help\": "},
};

class ArgumentRows : public StartArguments, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentRows, HaveTheOutcomeOfTheirRow) {
  const ArgumentCase& c = GetParam();
  const StartRequest start = Start(c.arguments);
  // The row's text selects the check first, then its status. Status 2 refusals end with the usage
  // line, while status 1 ends with the system's reason for a missing file.
  if (c.text.empty()) {
    EXPECT_TRUE(start.openWindow);
    EXPECT_EQ(start.status, 0);
    EXPECT_FALSE(start.choices);
    EXPECT_EQ(start.macroPath, "");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(output.written, "");
  } else if (c.status == 2) {
    ExpectRefused(start, 2, c.text + kUsage);
  } else {
    // A name, not an option: the file of that name is looked for, here in
    // the current folder, which holds none.
    ExpectRefused(start, 1, c.text + system_reasons::MissingFile());
  }
}

INSTANTIATE_TEST_SUITE_P(Readme, ArgumentRows, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartArguments, AMacroThatCannotBeStartedFromIsRefusedWithOne) {
  const std::string path = folder.File("bad.bas");
  WriteFileBytes(path, "not a macro\r\n");
  // The first line expected of a macro is an apostrophe and 78 equals signs. The apostrophe added
  // on its own belongs to that line; the ones around it are the message's quotes.
  ExpectRefused(Start({path}), 1,
                "Cannot start from \"" + path +
                    "\", which is not a macro that Tarnwick writes: line 1: found 'not a macro', "
                    "expected '" +
                    "'" + std::string(78, '=') + "'");
  EXPECT_EQ(ReadFileBytes(path), "not a macro\r\n");
}

}  // namespace
