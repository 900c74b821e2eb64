// The table of every control of the main window: kind, caption, tooltip,
// the member it holds, place and keyboard order. The window is built from it.
#pragma once

#include <string_view>

#include "settings_window/macro_settings.h"

enum class ControlKind { Frame, Label, CheckBox, PushButton, ComboBox };

/// Place and size in twips; a control in a frame is placed from the frame's
/// outer top left corner, any other from the window's client area.
struct TwipRect {
  int left;
  int top;
  int width;
  int height;
};

/// One control of the main window. Frames and labels hold no choice: their
/// `member` is null and they take no focus.
struct ControlSpec {
  std::string_view name;
  ControlKind kind;
  std::string_view container;  // empty: the window; otherwise the frame's name
  std::string_view caption;    // '&' marks a frame's access key
  std::string_view tooltip;
  std::int16_t MacroSettings::*member;
  const ComboList* combo;  // combo boxes only: the list and the item shown at start
  bool enabled;
  TwipRect place;
  int tabOrder;
  std::string_view names;  // the combo box this label (or box) names

  /// Whether the keyboard order stops here: frames, labels and disabled
  /// boxes are passed over.
  constexpr bool TakesFocus() const {
    return enabled && kind != ControlKind::Frame && kind != ControlKind::Label;
  }
};

/// Every frame, label, check box and combo box of the main window, in the
/// order in which they are created (containers before what they hold).
std::span<const ControlSpec> Controls();

/// Client area of the main window below its menu bar, in twips.
inline constexpr int kClientWidthTwips = 5628;
inline constexpr int kClientHeightTwips = 5460;
inline constexpr int kTwipsPerPixel = 15;  // at 96 pixels per inch
