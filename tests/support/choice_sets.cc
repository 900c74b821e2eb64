/*
 * Builds each set from a default MacroSettings and overwrites chosen fields, so whatever a
 * function leaves alone keeps its starting value. Some sets assign fields by name. The broad ones
 * walk the Controls() table and write through each row's member pointer, which covers a new row
 * without a change here. EveryBox sets the boxes first, then SetEveryCombo adjusts the lists of
 * the same value.
 */
#include "tests/support/choice_sets.h"

#include "settings_window/control_table.h"

namespace choice_sets {

namespace {

/// Each combo box at `pick(size of its list)`.
template <typename Pick>
void SetEveryCombo(MacroSettings& s, Pick pick) {
  for (const ControlSpec& row : Controls()) {
    if (row.combo == nullptr) continue;
    // For a list of 5 items the callers' picks give 4 (last), 0 (first) or 5 (past the end).
    s.*row.member = static_cast<std::int16_t>(pick(static_cast<int>(row.combo->size())));
  }
}

/// The index one past the end of `list`, which selects none of its items.
std::int16_t PastTheEnd(const ComboList& list) {
  return static_cast<std::int16_t>(list.size());
}

}  // namespace

MacroSettings Initial() {
  return MacroSettings{};
}

MacroSettings InitialApplyViews() {
  MacroSettings s;
  s.chkPViews = 1;
  return s;
}

MacroSettings ClickedAndPicked() {
  MacroSettings s;
  s.chkFill = 0;
  s.chkPViews = 1;
  s.chkView3 = 1;
  s.chkAccudraw = 0;
  s.cboHilight = 4;
  s.cboFenceMode = 2;
  return s;
}

MacroSettings EveryBox(std::int16_t value) {
  MacroSettings s;
  for (const ControlSpec& c : Controls()) {
    // Rows of other kinds are skipped, so the combo boxes stay at their defaults until
    // SetEveryCombo runs.
    if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::PushButton) s.*c.member = value;
  }
  return s;
}

MacroSettings EveryBoxCheckedLastItems() {
  MacroSettings s = EveryBox(1);
  SetEveryCombo(s, [](int size) { return size - 1; });
  return s;
}

MacroSettings EveryBoxClearFirstItems() {
  MacroSettings s = EveryBox(0);
  SetEveryCombo(s, [](int) { return 0; });
  return s;
}

MacroSettings EveryBoxGreyedPastTheLists() {
  MacroSettings s = EveryBox(2);
  SetEveryCombo(s, [](int size) { return size; });
  return s;
}

MacroSettings ModesOutOfRange() {
  MacroSettings s;
  s.cboHilight = PastTheEnd(combo_lists::kHilight);
  s.cboFenceMode = PastTheEnd(combo_lists::kFenceMode);
  s.cboMeas = PastTheEnd(combo_lists::kMeas);
  s.cboSnap = PastTheEnd(combo_lists::kSnap);
  return s;
}

MacroSettings RedVoidOverlapAllAddIns() {
  MacroSettings s;
  s.cboHilight = 4;
  s.cboFenceMode = 5;
  s.cboMeas = 3;
  s.cboSnap = 6;
  s.chkAppMode = 1;
  s.chkinfoSnap = s.chkRobsToys = s.chkChangeby = 1;
  s.chkAccudraw = 0;
  return s;
}

}  // namespace choice_sets
