// Every choice named alike in the four places that list the choices: the
// record (MacroSettings), the control table, the macro's line slots and the
// window's design file (tests/window/expected_window.txt). A choice added to
// some of them and forgotten in another fails here, named.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "macro_writer/macro_lines.h"
#include "settings_window/control_table.h"
#include "tests/support/design_file.h"

namespace {

using Member = std::int16_t MacroSettings::*;

/// Where `member` lies in the record, counted in members.
std::size_t PlaceOf(Member member) {
  const MacroSettings record{};
  const auto* start = reinterpret_cast<const char*>(&record);
  const auto* at = reinterpret_cast<const char*>(&(record.*member));
  return static_cast<std::size_t>(at - start) / sizeof(std::int16_t);
}

/// The record's members by their place, from the rows of the control table.
std::map<std::size_t, std::string> TableMembers() {
  std::map<std::size_t, std::string> members;
  for (const ControlSpec& row : Controls()) {
    if (row.member != nullptr) members[PlaceOf(row.member)] = std::string(row.name);
  }
  return members;
}

/// Takes the walk of the macro's lines and notes each member a slot reads;
/// every gated and optional line is walked.
class MemberSlots {
 public:
  void Fixed(std::string_view) {}
  void Fixed(std::string_view, std::string_view) {}
  template <class Build>
  void Box(Member box, Build) {
    members.insert(PlaceOf(box));
  }
  template <class Body>
  void Gate(Member box, Body body) {
    members.insert(PlaceOf(box));
    body();
  }
  template <class Build>
  bool Combo(Member combo, const ComboList&, Build) {
    members.insert(PlaceOf(combo));
    return true;
  }
  std::set<std::size_t> members;
};

/// The controls of the design file that hold a choice: its check boxes,
/// push buttons and combo boxes.
std::set<std::string> DesignedChoices() {
  std::set<std::string> names;
  for (const std::vector<std::string>& row : DesignRows()) {
    const std::string& kind = row[1];
    if (kind == "check box" || kind == "push button" || kind == "combo box") names.insert(row[0]);
  }
  return names;
}

TEST(ChoiceMembers, EveryMemberOfTheRecordHasARowOfTheControlTable) {
  const std::size_t count = sizeof(MacroSettings) / sizeof(std::int16_t);
  const std::map<std::size_t, std::string> members = TableMembers();
  for (std::size_t place = 0; place < count; ++place) {
    EXPECT_TRUE(members.count(place)) << "member " << place + 1 << " of " << count
                                      << " of MacroSettings has no row in the control table";
  }
  EXPECT_EQ(members.size(), count);
}

TEST(ChoiceMembers, EveryMemberButTheUnreadOneDecidesALineOfTheMacro) {
  MemberSlots slots;
  macro_lines::WalkMacro(slots);
  for (const auto& [place, name] : TableMembers()) {
    // The macro has no line for "Level Symbology", which the window keeps
    // disabled.
    if (name == "chkLvlSymb") {
      EXPECT_FALSE(slots.members.count(place)) << name << " has a line of the macro";
    } else {
      EXPECT_TRUE(slots.members.count(place)) << name << " decides no line of the macro";
    }
  }
}

TEST(ChoiceMembers, TheDesignFileShowsEveryChoiceOfTheControlTable) {
  std::set<std::string> table;
  for (const auto& [place, name] : TableMembers()) table.insert(name);
  const std::set<std::string> design = DesignedChoices();
  for (const std::string& name : table) {
    EXPECT_TRUE(design.count(name)) << name << " is not in the design file";
  }
  for (const std::string& name : design) {
    EXPECT_TRUE(table.count(name)) << name << " of the design file holds no member";
  }
}

}  // namespace
