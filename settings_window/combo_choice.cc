/*
 * Turns what a combo box shows into an index in its list. ComboChoice uses the selection only
 * while it agrees with the text, and otherwise searches by text; ComboStep starts from that
 * answer, and ComboListFollows matches beginnings. Comparisons that ignore case go through
 * NamesItem.
 */
#include "settings_window/combo_choice.h"

#include <algorithm>

namespace {

/// Only A-Z: no locale decides what else counts as a letter of another case.
constexpr char FoldCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool NamesItem(std::string_view typed, std::string_view item) {
  if (typed.size() != item.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (FoldCase(typed[i]) != FoldCase(item[i])) return false;
  }
  return true;
}

std::int16_t ComboChoice(const ComboList& list, const ComboShown& shown) {
  const bool listed = shown.selected >= 0 && static_cast<std::size_t>(shown.selected) < list.size();
  if (listed && shown.text == list.items[static_cast<std::size_t>(shown.selected)]) {
    return static_cast<std::int16_t>(shown.selected);
  }
  // The text part may show an item's text already at start; without this line the search would
  // find that item.
  if (shown.selected == -1 && !shown.typed) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (NamesItem(shown.text, list.items[i])) return static_cast<std::int16_t>(i);
  }
  return -1;
}

int ComboStep(const ComboList& list, const ComboShown& shown, int step) {
  const int held = ComboChoice(list, shown);
  if (held < 0) return list.size() == 0 ? -1 : 0;
  // With three items and 2 held, a step of 1 gives 3, held back to 2.
  return std::clamp(held + step, 0, static_cast<int>(list.size()) - 1);
}

int ComboListFollows(const ComboList& list, std::string_view text) {
  if (text.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view item = list.items[i];
    if (item.size() >= text.size() && NamesItem(text, item.substr(0, text.size()))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}
