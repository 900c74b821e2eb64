// Every fixed text of the macro, as tables of rows that the writer walks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "settings_window/macro_settings.h"

namespace macro_text {

/// The comment block that opens every macro, with the empty line after it.
extern const std::span<const std::string_view> kHeader;

/// ViewAttribsOnOff from its head line to "    Select Case attribVal".
extern const std::span<const std::string_view> kSubroutineOpening;

enum class ToggleValue { Toggle, Inverted };

/// One case of the subroutine's Select Case. Its statement line is written in
/// two pieces: everything up to "]", then the member text and the value.
struct AttributeCase {
  std::string_view caseLine;
  std::string_view name;
  std::string_view structure;
  std::string_view viewPiece;  // case 2 alone carries one more space
  std::string_view member;
  ToggleValue value;
  bool needs3D;  // camera: only inside "If MbeDgnInfo.dgn3D = 1 Then"
};
extern const std::span<const AttributeCase> kAttributeCases;
inline constexpr std::string_view kCaseIndent = "            ";
inline constexpr std::string_view k3DCaseIndent = "                ";
inline constexpr std::string_view kCommentMark = "' ";
inline constexpr std::string_view kExpressionCall = "stat = MbeCExpressionLong(\"";
inline constexpr std::string_view kIf3D = "            If MbeDgnInfo.dgn3D = 1 Then";
inline constexpr std::string_view kEndIf = "            End If";
inline constexpr std::string_view kToggleValue = "\" + CStr(toggle))";
inline constexpr std::string_view kInvertedValue = "\" + CStr(invertToggle))";
extern const std::span<const std::string_view> kSubroutineClosing;

/// Main procedure, first half.
extern const std::span<const std::string_view> kMainOpening;

/// A call of ViewAttribsOnOff for view 1; a row without a box is always off.
struct AttributeCall {
  int attribute;
  std::int16_t MacroSettings::*box;
};
extern const std::span<const AttributeCall> kAttributeCalls;
inline constexpr std::string_view kCallPrefix = " ViewAttribsOnOff ";
inline constexpr std::string_view kCallOn = ",1,1";
inline constexpr std::string_view kCallOff = ",1,0";

inline constexpr std::string_view kViewsComment = "'-------------Views Section";
struct ViewRow {
  std::int16_t MacroSettings::*box;
  std::string_view onText;
  std::string_view offText;
};
extern const std::span<const ViewRow> kViews;  // view 8 down to view 1

inline constexpr std::string_view kLocksComment = "'-----------Locks Section--------";
struct LockRow {
  std::int16_t MacroSettings::*box;
  std::string_view expression;
};
inline constexpr std::size_t kLockCount = 10;
extern const std::span<const LockRow, kLockCount> kLocks;  // in the order written
inline constexpr std::string_view kLockKeyin = "LOCK ";

/// Divisor key-ins for cboKeyPt indexes 0 to 5; -1 writes the first.
extern const std::span<const std::string_view> kDivisors;

/// Main procedure, second half.
inline constexpr std::string_view kHilightApp = "DGNSET";
inline constexpr std::string_view kHilightVariable = "dgnSet.hiliteColor";
extern const std::span<const std::string_view> kHilightValues;  // cboHilight 0 to 9
inline constexpr int kHilightShownAtStart = 1;

inline constexpr std::string_view kDisplayModeComment =
    "'-----------Display Mode Section--------    ";
inline constexpr std::string_view kDisplayModeApp = "USERPREF";
inline constexpr std::string_view kDisplayModeSeparator = ",";
inline constexpr std::string_view kDisplayModeVariable = "savePrefs.extFlags.twoOverallWindows";

inline constexpr std::string_view kFenceComment = "'-----------Fence Mode Section--------";
extern const std::span<const std::string_view> kFenceKeyins;  // cboFenceMode 0 to 5
inline constexpr int kFenceShownAtStart = 0;

inline constexpr std::string_view kMeasureComment = "'-----------Measure Mode Section--------";
inline constexpr std::string_view kMeasureApp = " MEASURE";
inline constexpr std::string_view kMeasureVariable = "msToolSettings.measureDistance.mode";
extern const std::span<const std::string_view> kMeasureValues;  // cboMeas 0 to 3
inline constexpr int kMeasureShownAtStart = 0;
inline constexpr std::string_view kMeasureToolPrefix = "    MbeSendCommand ";
inline constexpr std::string_view kMeasureToolKeyin = " MEASURE DISTANCE ICON ";

inline constexpr std::string_view kSnapComment = "'-----------Snap Mode Section--------";
inline constexpr std::string_view kSnapApp = "MGDSHOOK";
inline constexpr std::string_view kSnapVariable = "tcb->defaultSnapMode";
extern const std::span<const std::string_view> kSnapValues;  // cboSnap 0 to 6
inline constexpr int kSnapShownAtStart = 1;

inline constexpr std::string_view kApplicationComment = "'-----------Application Section--------";
inline constexpr std::string_view kAccudrawOn = "Accudraw Activate ";
inline constexpr std::string_view kAccudrawOff = "Accudraw Quit ";
struct AddInRow {
  std::int16_t MacroSettings::*box;
  std::string_view keyin;
};
extern const std::span<const AddInRow> kAddIns;

/// The closing lines, from the Predefined comment to the last "End Sub".
extern const std::span<const std::string_view> kClosing;

/// Pieces of the two statement shapes of the main procedure.
inline constexpr std::string_view kSetAppVariable = " MbeSetAppVariable ";
inline constexpr std::string_view kSendCommand = " MbeSendCommand ";
inline constexpr std::string_view kSeparator = ", ";
inline constexpr std::string_view kLockApp = "MGDSHOOK";
inline constexpr std::string_view kOn = ", 1&";
inline constexpr std::string_view kOff = ", 0&";

}  // namespace macro_text
