// Which item a combo box holds, from its text part, its selected item and
// whether the user typed: the rule that both windows follow.
#include "settings_window/combo_choice.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

// "Hilight Color": "Blue" (1) is shown at start.
constexpr std::string_view kColours[] = {"Black",   "Blue",   "Green", "Teal", "Red",
                                         "Magenta", "Yellow", "White", "Grey", "Dk. Grey"};
constexpr ComboList kHilight{kColours, 1};

// Letters beyond A-Z, whose case no locale may fold.
constexpr std::string_view kLetters[] = {
    "Stra\xC3\x9F"
    "e",
    "\xC3\xA4"
    "b",
    "Ix"};
constexpr ComboList kOthers{kLetters, 0};

struct ChoiceCase {
  const char* what;
  const ComboList* list;
  std::string text;
  int selected;
  bool typed;
  std::int16_t member;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.what;
}

class ComboChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ComboChoiceTest, HoldsWhatTheBoxShows) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ComboChoice(*c.list, {c.text, c.selected, c.typed}), c.member) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ComboChoiceTest,
    testing::Values(
        // As at start, whatever the text part shows.
        ChoiceCase{"untouched", &kHilight, "Blue", -1, false, -1},
        // Picked or stepped to: the item, while its text is shown.
        ChoiceCase{"picked", &kHilight, "Red", 4, false, 4},
        ChoiceCase{"picked the start item", &kHilight, "Blue", 1, false, 1},
        ChoiceCase{"picked, then typed back", &kHilight, "Red", 4, true, 4},
        // Typed: the item it names, A-Z of either case alike.
        ChoiceCase{"typed exactly", &kHilight, "Red", -1, true, 4},
        ChoiceCase{"typed in lower case", &kHilight, "red", -1, true, 4},
        ChoiceCase{"typed in upper case", &kHilight, "DK. GREY", -1, true, 9},
        ChoiceCase{"typed the start text", &kHilight, "Blue", -1, true, 1},
        ChoiceCase{"typed over a pick", &kHilight, "green", 4, true, 2},
        // Typed text that names no item: nothing, however close.
        ChoiceCase{"a prefix", &kHilight, "Re", -1, true, -1},
        ChoiceCase{"a space after", &kHilight, "Red ", -1, true, -1},
        ChoiceCase{"a space before", &kHilight, " Red", -1, true, -1},
        ChoiceCase{"longer", &kHilight, "Reddish", -1, true, -1},
        ChoiceCase{"emptied", &kHilight, "", -1, true, -1},
        ChoiceCase{"unknown over a pick", &kHilight, "Purple", 4, true, -1},
        // A highlight moved in the list counts only where the text shows it.
        ChoiceCase{"prefix, item highlighted", &kHilight, "Re", 4, true, -1},
        ChoiceCase{"picked, another highlighted", &kHilight, "Red", 2, false, 4},
        ChoiceCase{"untouched, another highlighted", &kHilight, "Blue", 6, false, 1},
        ChoiceCase{"a selection outside the list", &kHilight, "Teal", 10, true, 3},
        // Only A-Z: other letters match in their own case alone.
        ChoiceCase{"sharp s, A-Z folded", &kOthers,
                   "STRA\xC3\x9F"
                   "E",
                   -1, true, 0},
        ChoiceCase{"sharp s as ss", &kOthers, "STRASSE", -1, true, -1},
        ChoiceCase{"a umlaut in upper case", &kOthers,
                   "\xC3\x84"
                   "B",
                   -1, true, -1},
        ChoiceCase{"a umlaut as written", &kOthers,
                   "\xC3\xA4"
                   "B",
                   -1, true, 1},
        ChoiceCase{"dotless i is no i", &kOthers, "\xC4\xB1x", -1, true, -1},
        ChoiceCase{"i in any locale", &kOthers, "ix", -1, true, 2}),
    [](const testing::TestParamInfo<ChoiceCase>& info) {
      std::string name;
      for (const char c : std::string(info.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// Down and Up with the list closed: from the item held, from none to the first.
struct StepCase {
  const char* what;
  std::string text;
  int selected;
  bool typed;
  int step;
  int selects;
};

void PrintTo(const StepCase& c, std::ostream* out) {
  *out << c.what;
}

class ComboStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(ComboStepTest, StepsFromTheItemHeld) {
  const StepCase& c = GetParam();
  EXPECT_EQ(ComboStep(kHilight, {c.text, c.selected, c.typed}, c.step), c.selects) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ComboStepTest,
    testing::Values(StepCase{"Down at start", "Blue", -1, false, 1, 0},
                    StepCase{"Up at start", "Blue", -1, false, -1, 0},
                    StepCase{"Down from a pick", "Red", 4, false, 1, 5},
                    StepCase{"Up from a pick", "Red", 4, false, -1, 3},
                    StepCase{"Down from a typed name", "Red", -1, true, 1, 5},
                    StepCase{"Up from a typed name in another case", "rED", -1, true, -1, 3},
                    StepCase{"Down from a typed name over a pick", "teal", 7, true, 1, 4},
                    StepCase{"Down from text naming none", "Purple", -1, true, 1, 0},
                    StepCase{"Up from text naming none over a pick", "Re", 4, true, -1, 0},
                    StepCase{"Down at the last item", "Dk. Grey", 9, false, 1, 9},
                    StepCase{"Up at the first item", "Black", 0, false, -1, 0}),
    [](const testing::TestParamInfo<StepCase>& info) {
      std::string name;
      for (const char c : std::string(info.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(ComboListFollows, HighlightsTheFirstItemTheTextBegins) {
  EXPECT_EQ(ComboListFollows(kHilight, "Red"), 4);
  EXPECT_EQ(ComboListFollows(kHilight, "rE"), 4);
  EXPECT_EQ(ComboListFollows(kHilight, "G"), 2);  // Green before Grey
  EXPECT_EQ(ComboListFollows(kHilight, "Gre"), 2);
  EXPECT_EQ(ComboListFollows(kHilight, "grey"), 8);
  EXPECT_EQ(ComboListFollows(kHilight, "DK. GREY"), 9);
  EXPECT_EQ(ComboListFollows(kHilight, ""), -1);
  EXPECT_EQ(ComboListFollows(kHilight, "Reddish"), -1);
  EXPECT_EQ(ComboListFollows(kHilight, " Red"), -1);
  EXPECT_EQ(ComboListFollows(kHilight, "Purple"), -1);
}

}  // namespace
