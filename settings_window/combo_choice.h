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
