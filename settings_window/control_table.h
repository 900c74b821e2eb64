// The table of every control of the main window: kind, caption, tooltip,
// the member it holds, place and keyboard order. The window is built from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

  /// Whether it holds a choice of MacroSettings: frames and labels do not.
  constexpr bool HoldsChoice() const { return member != nullptr; }

  /// Whether the keyboard order stops here: frames, labels and disabled
  /// boxes are passed over.
  constexpr bool TakesFocus() const { return enabled && HoldsChoice(); }
};

/// Every frame, label, check box and combo box of the main window, in the
/// order in which they are created (containers before what they hold).
std::span<const ControlSpec> Controls();

/// Where the top left corner of a window of `window` size goes to centre it
/// on `screen`, in twips and single precision, unrounded. A screen smaller
/// than the window gives negative values, which are kept.
struct WindowPlace {
  float left;
  float top;
};
WindowPlace CentreOnScreen(float screenWidth, float screenHeight, float windowWidth,
                           float windowHeight);

/// The frame that holds `control`, or null for a control on the window.
const ControlSpec* ContainerOf(const ControlSpec& control);

/// The controls that take the focus, in the keyboard order.
std::vector<const ControlSpec*> KeyboardOrder();

/// The control that the access key of `frame` leads to: the first after it
/// in the keyboard order that takes the focus; null if none does.
const ControlSpec* FocusTargetOf(const ControlSpec& frame);

/// The text a combo box shows at start, with no item selected.
std::string_view StartTextOf(const ControlSpec& combo);

/// The caption as the control shows it, without the '&' of an access key.
std::string CaptionShownOf(const ControlSpec& control);

/// What a screen reader speaks for `control`: its caption without the '&';
/// a combo box, the caption of the label or box that names it, without a
/// closing ':'; a view button, the view it stands for ("View 1").
std::string AccessibleNameOf(const ControlSpec& control);

/// Whether a system that names a control by what it shows gives `control`
/// its accessible name by itself: a box, frame or label by its caption
/// without the '&', a combo box by a label made directly before it.
bool AccessibleNameDerived(const ControlSpec& control);

/// The keys that move the focus to `control`, such as "Alt+T" for the first
/// control of a frame with an access key; empty for any other.
std::string KeyboardShortcutOf(const ControlSpec& control);

/// Every control in the order in which a window makes its controls, from
/// which the system derives names and groups: the controls that hold a
/// choice in the keyboard order (a disabled one at its place in it), each
/// frame directly before the first of them that it holds, each label
/// directly before the box it names.
std::vector<const ControlSpec*> CreationOrder();

/// The letter after the '&' of `caption` (upper case), or 0 when it has none.
char AccessKeyOf(std::string_view caption);

/// `twips` in pixels at `dpi` pixels per inch, rounded to the nearest.
constexpr int TwipsToPixelsAt(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

/// Client area of the main window below its menu bar, in twips.
inline constexpr int kClientWidthTwips = 5628;
inline constexpr int kClientHeightTwips = 5460;
inline constexpr int kTwipsPerPixel = 15;  // at 96 pixels per inch
