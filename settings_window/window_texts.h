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

/// The sizes of the design's fonts, in points: check boxes, buttons and
/// combo boxes; frames and labels (bold).
inline constexpr double kControlPoints = 8.0;
inline constexpr double kCaptionPoints = 7.8;

/// The native window's face: the bitmap MS Sans Serif at the two pixel
/// densities it has sizes for, its TrueType form at any other.
inline constexpr const char* kBitmapFace = "MS Sans Serif";
inline constexpr int kBitmapFaceDpis[] = {96, 120};
inline constexpr const char* kScalableFace = "Microsoft Sans Serif";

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
    {kBitmapFace, kControlPoints, kCaptionPoints}, {kScalableFace, kControlPoints, kCaptionPoints},
    {"Liberation Sans", 7.5, kCaptionPoints},      {"Arial", 7.5, kCaptionPoints},
    {"Nimbus Sans", 7.5, kCaptionPoints},
};

/// Pixels between a check box's square and its caption.
inline constexpr int kCheckBoxCaptionGap = 4;

}  // namespace window_texts
