// The table of every control: one control per member, frames before what
// they hold, the two disabled boxes.
#include "settings_window/control_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ControlTable, EveryMemberHasExactlyOneControl) {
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

TEST(ControlTable, ContainersComeBeforeTheirControls) {
  std::set<std::string_view> frames;
  for (const ControlSpec& c : Controls()) {
    if (c.kind == ControlKind::Frame) frames.insert(c.name);
    if (!c.container.empty()) {
      EXPECT_TRUE(frames.count(c.container)) << c.name;
    }
  }
  EXPECT_EQ(frames.size(), 5u);
}

TEST(ControlTable, OnlyTheTwoNamedBoxesAreDisabled) {
  std::set<std::string_view> disabled;
  for (const ControlSpec& c : Controls()) {
    if (!c.enabled) disabled.insert(c.name);
  }
  EXPECT_EQ(disabled, (std::set<std::string_view>{"chkLvlSymb", "chkTxtNodelk"}));
}

}  // namespace
