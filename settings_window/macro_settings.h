// The record of every choice on the main window, and the table that
// describes each control: caption, tooltip, list, place and keyboard order.
//
// A check-box member holds 0 (clear), 1 (checked) or 2 (greyed); only 1 is on.
// A combo-box member holds the selected list index, or -1 when no item is
// selected, which is how every combo box starts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct MacroSettings {
  // Frame "Default &Toggles for View 1".
  std::int16_t chkACS = 0;
  std::int16_t chkBkgrnd = 0;
  std::int16_t chkCamera = 0;
  std::int16_t chkconstr = 0;
  std::int16_t chkdim = 1;
  std::int16_t chkDynam = 1;
  std::int16_t chkDatfield = 1;
  std::int16_t chkFill = 1;
  std::int16_t chkGridDisplay = 0;
  std::int16_t chkLvlSymb = 0;  // disabled; no line of the macro reads it
  std::int16_t chklinesty = 1;
  std::int16_t chkLineWt = 1;
  std::int16_t chkPattern = 1;
  std::int16_t chkRefBndry = 0;
  std::int16_t chklTags = 0;
  std::int16_t chkText = 1;
  std::int16_t chkNodes = 0;
  // Frame "&Locks".
  std::int16_t chkAxis = 0;
  std::int16_t chkGridlock = 0;
  std::int16_t chkUnit = 0;
  std::int16_t chkSnap = 1;
  std::int16_t chkAssn = 0;
  std::int16_t chkLevel = 0;
  std::int16_t chkGrGroup = 0;
  std::int16_t chkTxtNodelk = 0;  // disabled, still read by the locks section
  std::int16_t chkBoresite = 1;
  std::int16_t chkDepth = 0;
  std::int16_t chkKeyptDiv = 0;
  std::int16_t cboKeyPt = -1;
  // Frame "&Views On/Off"; chkView1 to chkView8 are drawn as push buttons.
  std::int16_t chkPViews = 0;
  std::int16_t chkView1 = 1;
  std::int16_t chkView2 = 0;
  std::int16_t chkView3 = 0;
  std::int16_t chkView4 = 0;
  std::int16_t chkView5 = 1;
  std::int16_t chkView6 = 0;
  std::int16_t chkView7 = 0;
  std::int16_t chkView8 = 0;
  // Frame "&Display Mode".
  std::int16_t chkAppMode = 0;
  // Frame "Applications".
  std::int16_t chkAccudraw = 1;
  std::int16_t chkinfoSnap = 0;
  std::int16_t chkRobsToys = 0;
  std::int16_t chkChangeby = 0;
  // Combo boxes on the window itself.
  std::int16_t cboFenceMode = -1;
  std::int16_t cboSnap = -1;
  std::int16_t cboMeas = -1;
  std::int16_t cboHilight = -1;

  bool operator==(const MacroSettings&) const = default;
};

/// True only for a check-box value of exactly 1; clear (0) and greyed (2) are off.
constexpr bool IsChecked(std::int16_t value) {
  return value == 1;
}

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
  std::span<const std::string_view> list;  // combo boxes only
  int shownAtStart;                        // list item whose text a combo shows at start
  bool enabled;
  TwipRect place;
  int tabOrder;
  std::string_view names;  // the combo box this label (or box) names
};

/// Every frame, label, check box and combo box of the main window, in the
/// order in which they are created (containers before what they hold).
std::span<const ControlSpec> Controls();

/// The row named `name`, or null.
const ControlSpec* FindControl(std::string_view name);

/// Client area of the main window below its menu bar, in twips.
inline constexpr int kClientWidthTwips = 5628;
inline constexpr int kClientHeightTwips = 5460;
inline constexpr int kTwipsPerPixel = 15;  // at 96 pixels per inch
