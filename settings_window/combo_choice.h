// Which item a combo box holds, decided from what its control shows: one
// rule, followed by every window, so that the macro gets what the box shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings_window/macro_settings.h"

/// What the control of a combo box shows now, as a window reads it.
struct ComboShown {
  std::string_view text;  // its text part, in UTF-8
  int selected;           // the item its list has selected, -1 for none
  bool typed;             // typed into since the window last set its text
};

/// The member that the box holds:
/// - the selected item while the text part shows that item's own text
///   (picked from the list, stepped to with Up or Down, or committed);
/// - -1 while the box is as at start: nothing selected, nothing typed;
/// - otherwise the item whose text the text part holds, the letters A-Z
///   alike in either case and nothing trimmed; -1 when it names none.
std::int16_t ComboChoice(const ComboList& list, const ComboShown& shown);

/// Whether `typed` names `item`: equal, but for the case of A-Z.
bool NamesItem(std::string_view typed, std::string_view item);

/// The item that Down (`step` 1) or Up (-1) selects while the list is
/// closed: one step on from the item the box holds (ComboChoice), so that a
/// typed text that names an item counts as that item; the list's first item
/// when the box holds none; never past either end of the list.
int ComboStep(const ComboList& list, const ComboShown& shown, int step);

/// The item that a dropped list highlights while the user types into the
/// text part: the first whose text begins with `text`, the letters A-Z alike
/// in either case; -1 when none does or the text is empty. Enter or a click
/// in the list then takes the item highlighted.
int ComboListFollows(const ComboList& list, std::string_view text);
