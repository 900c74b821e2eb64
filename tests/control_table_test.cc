// The table of every control: one control per member, frames before what
// they hold, the two disabled boxes; the names a screen reader speaks, and
// the order in which a window makes the controls.
#include "settings_window/control_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/design_file.h"

namespace {

// The row of the control called `name`. An unknown name fails the running test but still gives the
// first row, since a reference must lead somewhere; later checks in that test then compare the
// wrong control.
const ControlSpec& Named(std::string_view name) {
  for (const ControlSpec& c : Controls()) {
    if (c.name == name) return c;
  }
  ADD_FAILURE() << "no control " << name;
  return Controls().front();
}

// A field of the names file as plain text: "-" stands for no text, and otherwise the first and
// last characters are dropped as the quotes, so a field of five characters gives three.
std::string Unquoted(const std::string& field) {
  if (field == "-") return {};
  return field.size() >= 2 ? field.substr(1, field.size() - 2) : field;
}

TEST(ControlTable, EveryMemberHasExactlyOneControl) {
  // A vector searched with std::count, because pointers to members can be compared for equality
  // but have no order for a std::set.
  std::vector<std::int16_t MacroSettings::*> seen;
  std::set<std::string_view> names;
  for (const ControlSpec& c : Controls()) {
    EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.name;
    if (c.member == nullptr) continue;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c.member), 0) << c.name;
    seen.push_back(c.member);
  }
  EXPECT_EQ(seen.size(), 47u);
  // The record has room for exactly 47 values of 16 bits, so the 47 different members seen above
  // leave none without a control.
  EXPECT_EQ(sizeof(MacroSettings), 47 * sizeof(std::int16_t));
}

TEST(ControlTable, ContainersComeBeforeTheirControls) {
  std::set<std::string_view> frames;
  for (const ControlSpec& c : Controls()) {
    // Frames are noted as their rows are met, so a control listed ahead of its frame fails here.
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

TEST(ControlTable, EveryControlSpeaksTheNameWrittenBesideTheDesign) {
  for (const std::vector<std::string>& row : AccessibleNameRows()) {
    const ControlSpec& c = Named(row[0]);
    EXPECT_EQ(AccessibleNameOf(c), Unquoted(row[1])) << row[0];
    EXPECT_EQ(KeyboardShortcutOf(c), Unquoted(row[2])) << row[0];
  }
  // The loop visits only the rows of the names file; equal counts catch a control that has no row
  // there.
  EXPECT_EQ(AccessibleNameRows().size(), Controls().size());
}

TEST(ControlTable, TheCreationOrderCarriesNamesAndFrames) {
  const std::vector<const ControlSpec*> order = CreationOrder();
  ASSERT_EQ(order.size(), Controls().size());
  std::set<std::string_view> made;
  int lastChoice = -1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ControlSpec& c = *order[i];
    EXPECT_TRUE(made.insert(c.name).second) << "twice: " << c.name;
    if (!c.container.empty()) {
      EXPECT_TRUE(made.count(c.container)) << c.name << " before its frame";
    }
    if (c.kind == ControlKind::Label) {
      ASSERT_LT(i + 1, order.size());
      EXPECT_EQ(order[i + 1]->name, c.names) << "after " << c.name;
    }
    // The control made just before a combo box must name it, and it may be of any kind but a
    // frame.
    if (c.kind == ControlKind::ComboBox) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(order[i - 1]->names, c.name) << "before " << c.name;
      EXPECT_NE(order[i - 1]->kind, ControlKind::Frame) << "before " << c.name;
    }
    if (c.HoldsChoice()) {
      // Strictly rising, so two choices sharing a tab order fail too.
      EXPECT_GT(c.tabOrder, lastChoice) << c.name << " out of the keyboard order";
      lastChoice = c.tabOrder;
    }
  }
}

TEST(ControlTable, WhatTheWindowsReadFromTheTable) {
  std::vector<std::string_view> order;
  for (const ControlSpec* c : KeyboardOrder()) order.push_back(c->name);
  // Stops the test here on a wrong count, since the fixed indexes below need the full list.
  ASSERT_EQ(order.size(), 45u);  // 47 choices, two disabled
  EXPECT_EQ(order.front(), "chkACS");
  EXPECT_EQ(order[9], "chklinesty");  // chkLvlSymb passed over
  EXPECT_EQ(order[42], "chkKeyptDiv");
  EXPECT_EQ(order.back(), "cboHilight");
  // Compares addresses: the container must be the table's own row, not a copy.
  EXPECT_EQ(ContainerOf(Named("cboKeyPt")), &Named("frmLocks"));
  EXPECT_EQ(ContainerOf(Named("cboHilight")), nullptr);
  EXPECT_EQ(StartTextOf(Named("cboHilight")), "Blue");
  EXPECT_EQ(StartTextOf(Named("cboSnap")), "Keypoint");
  EXPECT_EQ(StartTextOf(Named("cboFenceMode")), "Inside");
  EXPECT_FALSE(Named("lblSnap").HoldsChoice());
  EXPECT_FALSE(Named("Frame2").HoldsChoice());
  EXPECT_TRUE(Named("chkTxtNodelk").HoldsChoice());
  EXPECT_FALSE(Named("chkTxtNodelk").TakesFocus());
}

}  // namespace
