// The settings record: its initial values, and which value of a box is on.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "settings_window/control_table.h"

namespace {

TEST(MacroSettings, StartsWithThirteenBoxesCheckedAndNoComboItemSelected) {
  const MacroSettings s;
  int boxes = 0, checked = 0, combos = 0;
  std::set<std::string> checkedNames;
  for (const ControlSpec& c : Controls()) {
    // Rows without a member hold no setting, and applying a null member pointer to the record
    // would be undefined behaviour.
    if (c.member == nullptr) continue;
    if (c.kind == ControlKind::ComboBox) {
      ++combos;
      EXPECT_EQ(s.*c.member, -1) << c.name;
      // These three stop the test on failure, because the following steps dereference the list and
      // convert the index to an unsigned type, where -1 would become a huge number.
      ASSERT_NE(c.combo, nullptr) << c.name;
      ASSERT_GE(c.combo->shownAtStart, 0);
      ASSERT_LT(static_cast<std::size_t>(c.combo->shownAtStart), c.combo->size()) << c.name;
    } else {
      ++boxes;
      EXPECT_TRUE(s.*c.member == 0 || s.*c.member == 1) << c.name;
      if (s.*c.member == 1) checkedNames.insert(std::string(c.name));
    }
  }
  // The count comes from the set, so two checked rows that shared a name would count once.
  checked = static_cast<int>(checkedNames.size());
  EXPECT_EQ(boxes, 42);
  EXPECT_EQ(combos, 5);
  EXPECT_EQ(checked, 13);
  EXPECT_EQ(checkedNames,
            (std::set<std::string>{"chkdim", "chkDynam", "chkDatfield", "chkFill", "chklinesty",
                                   "chkLineWt", "chkPattern", "chkText", "chkSnap", "chkBoresite",
                                   "chkView1", "chkView5", "chkAccudraw"}));
}

TEST(MacroSettings, OnlyValueOneIsChecked) {
  EXPECT_TRUE(IsChecked(1));
  // The rule is not zero against nonzero: 2, the value the macro tests call greyed, is off, and so
  // is -1.
  for (const std::int16_t off : std::initializer_list<std::int16_t>{0, 2, -1, 32767}) {
    EXPECT_FALSE(IsChecked(off)) << off;
  }
}

}  // namespace
