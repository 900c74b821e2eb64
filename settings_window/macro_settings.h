// The record of every choice on the main window, and the values its combo
// boxes can take.
//
// A check-box member holds 0 (clear), 1 (checked) or 2 (greyed); only 1 is on.
// A combo-box member holds the selected list index, or -1 when no item is
// selected, which is how every combo box starts.
#pragma once

#include <cstddef>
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

/// The list of a combo box and the item it shows at start. A member of the
/// box holds an index of `items`, or -1 for no selection, which stands for
/// `shownAtStart`; the window shows these items and the macro has a line for
/// each of them.
struct ComboList {
  std::span<const std::string_view> items;
  int shownAtStart;

  constexpr std::size_t size() const { return items.size(); }
  /// The item that `index` selects: -1 gives the one shown at start; an
  /// index outside the list selects none and gives -1.
  constexpr int Resolve(std::int16_t index) const {
    if (index == -1) return shownAtStart;
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return -1;
    return index;
  }
};

namespace combo_lists {

inline constexpr std::string_view kKeyPtItems[] = {"1", "2", "3", "4", "5", "6"};
inline constexpr std::string_view kFenceModeItems[] = {"Inside", "Overlap",   "Clip",
                                                       "Void",   "Void Clip", "Void Overlap"};
inline constexpr std::string_view kSnapItems[] = {"Nearest", "Keypoint", "Midpoint",    "Center",
                                                  "Origin",  "Bisector", "Intersection"};
inline constexpr std::string_view kMeasItems[] = {"Between Points", "Along Element",
                                                  "Perpendicular", "Minimum Between"};
inline constexpr std::string_view kHilightItems[] = {
    "Black", "Blue", "Green", "Teal", "Red", "Magenta", "Yellow", "White", "Grey", "Dk. Grey"};

inline constexpr ComboList kKeyPt{kKeyPtItems, 0};
inline constexpr ComboList kFenceMode{kFenceModeItems, 0};
inline constexpr ComboList kSnap{kSnapItems, 1};
inline constexpr ComboList kMeas{kMeasItems, 0};
inline constexpr ComboList kHilight{kHilightItems, 1};

}  // namespace combo_lists
