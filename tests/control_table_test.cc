#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "settings_window/control_table.h"

namespace {

TEST(MacroSettings, StartsWithThirteenBoxesCheckedAndNoComboItemSelected) {
  const MacroSettings s;
  int boxes = 0, checked = 0, combos = 0;
  std::set<std::string> checkedNames;
  for (const ControlSpec& c : Controls()) {
    if (c.member == nullptr) continue;
    if (c.kind == ControlKind::ComboBox) {
      ++combos;
      EXPECT_EQ(s.*c.member, -1) << c.name;
      ASSERT_NE(c.combo, nullptr) << c.name;
      ASSERT_GE(c.combo->shownAtStart, 0);
      ASSERT_LT(static_cast<std::size_t>(c.combo->shownAtStart), c.combo->size()) << c.name;
    } else {
      ++boxes;
      EXPECT_TRUE(s.*c.member == 0 || s.*c.member == 1) << c.name;
      if (s.*c.member == 1) checkedNames.insert(std::string(c.name));
    }
  }
  checked = static_cast<int>(checkedNames.size());
  EXPECT_EQ(boxes, 42);
  EXPECT_EQ(combos, 5);
  EXPECT_EQ(checked, 13);
  EXPECT_EQ(checkedNames,
            (std::set<std::string>{"chkdim", "chkDynam", "chkDatfield", "chkFill", "chklinesty",
                                   "chkLineWt", "chkPattern", "chkText", "chkSnap", "chkBoresite",
                                   "chkView1", "chkView5", "chkAccudraw"}));
}

TEST(MacroSettings, EveryMemberHasExactlyOneControl) {
  std::vector<std::int16_t MacroSettings::*> seen;
  std::set<std::string_view> names;
  for (const ControlSpec& c : Controls()) {
    EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.name;
    if (c.member == nullptr) continue;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c.member), 0) << c.name;
    seen.push_back(c.member);
  }
  EXPECT_EQ(seen.size(), 47u);
  EXPECT_EQ(sizeof(MacroSettings), 47 * sizeof(std::int16_t));
}

TEST(MacroSettings, ContainersComeBeforeTheirControls) {
  std::set<std::string_view> frames;
  for (const ControlSpec& c : Controls()) {
    if (c.kind == ControlKind::Frame) frames.insert(c.name);
    if (!c.container.empty()) {
      EXPECT_TRUE(frames.count(c.container)) << c.name;
    }
  }
  EXPECT_EQ(frames.size(), 5u);
}

TEST(MacroSettings, OnlyTheTwoNamedBoxesAreDisabled) {
  std::set<std::string_view> disabled;
  for (const ControlSpec& c : Controls()) {
    if (!c.enabled) disabled.insert(c.name);
  }
  EXPECT_EQ(disabled, (std::set<std::string_view>{"chkLvlSymb", "chkTxtNodelk"}));
}

TEST(MacroSettings, OnlyValueOneIsChecked) {
  EXPECT_TRUE(IsChecked(1));
  for (const std::int16_t off : std::initializer_list<std::int16_t>{0, 2, -1, 32767}) {
    EXPECT_FALSE(IsChecked(off)) << off;
  }
}

}  // namespace
