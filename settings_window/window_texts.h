// Texts and measures of the main window that are not in the control table.
#pragma once

#include <string_view>

namespace window_texts {

inline constexpr std::string_view kCaption = "Morvessa";
inline constexpr std::string_view kFileMenu = "File";
inline constexpr std::string_view kWriteMacro = "Write Macro";
inline constexpr std::string_view kSaveAs = "Save As";
inline constexpr std::string_view kExitNoSave = "Exit No Save";

/// The rule along the top of the client area, from x 0 to this, in twips.
inline constexpr int kLine1Length = 5640;

/// The window's fonts: the first family of this list that the system has.
/// MS Sans Serif is narrower than the sans-serifs that stand in for it, so
/// those draw the controls a little smaller, which keeps every caption
/// whole in its box at 96 dpi.
struct FontChoice {
  const char* family;
  double controlPoints;  // check boxes, buttons, combo boxes
  double captionPoints;  // frames and labels, bold
};
inline constexpr FontChoice kFontChoices[] = {
    {"MS Sans Serif", 8.0, 7.8}, {"Microsoft Sans Serif", 8.0, 7.8}, {"Liberation Sans", 7.5, 7.8},
    {"Arial", 7.5, 7.8},         {"Nimbus Sans", 7.5, 7.8},
};

/// What a screen reader says for a view button, before the view's number.
inline constexpr std::string_view kViewButtonName = "View ";

/// Pixels between a check box's square and its caption.
inline constexpr int kCheckBoxCaptionGap = 4;

}  // namespace window_texts
