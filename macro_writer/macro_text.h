// Every fixed text of the macro, as tables of rows that the writer walks in
// the order the lines are written. The rows of a combo box's lines follow its
// list (combo_lists in the record's header): one row per item, in order.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "settings_window/macro_settings.h"

namespace macro_text {

/// The comment block that opens every macro, with the empty line after it.
/// Lines 2, 4 and 14 end in a space; line 2 is that space alone.
inline constexpr std::string_view kHeader[] = {
    "'==============================================================================",
    " ",
    "'This version is only for use with MicroStation J version 7.01.xx.xx",
    "' ",
    "'                         DISCLAIMER",
    "' Use of this program acknowledges this disclaimer of warranty:",
    "' without limitation, the warranties of merchantability and of fitness",
    "' of this program for any purpose.  Quennick Engineering Inc., assume",
    "' no liability for damages direct, indirect, or consequential, which may result",
    "' from the use of this programs.  We repeat Quennick Engineering Inc.",
    "' does not warrant this program.",
    "' Use this program at your own risk.",
    "'",
    "' Select case sub for toggling on/off attributes for view one only ",
    "",
};

/// ViewAttribsOnOff from its head line to "    Select Case attribVal".
/// The empty fourth line and the single space of the eleventh differ on purpose.
inline constexpr std::string_view kSubroutineOpening[] = {
    "Sub ViewAttribsOnOff(attribVal As Integer, viewNumber As Integer, toggle As Integer)",
    "    Dim invertToggle As Integer",
    "    Dim viewNum As String",
    "",
    "    viewNum = CStr(viewNumber - 1)",
    "    If toggle = 0 Then",
    "        invertToggle = 1",
    "    Else",
    "        invertToggle = 0",
    "    End If",
    " ",
    "    Select Case attribVal",
};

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
inline constexpr std::string_view kCaseIndent = "            ";
inline constexpr std::string_view k3DCaseIndent = "                ";
inline constexpr std::string_view kCommentMark = "' ";
inline constexpr std::string_view kExpressionCall = "stat = MbeCExpressionLong(\"";
inline constexpr std::string_view kIf3D = "            If MbeDgnInfo.dgn3D = 1 Then";
inline constexpr std::string_view kEndIf = "            End If";
inline constexpr std::string_view kToggleValue = "\" + CStr(toggle))";
inline constexpr std::string_view kInvertedValue = "\" + CStr(invertToggle))";

inline constexpr std::string_view kViewPiece = "+ viewNum +";
inline constexpr std::string_view kExt = "tcb->ext_viewflags";
inline constexpr std::string_view kTcbView = "tcb->view";

using enum ToggleValue;
inline constexpr AttributeCase kAttributeCases[] = {
    {"        Case 1", "ACS Triad", kExt, kViewPiece, ".auxDisplay=", Toggle, false},
    {"         Case 2", "Background", kExt, "+ viewNum + ", ".background=", Toggle, false},
    {"        Case 3", "Constructions", kTcbView, kViewPiece, ".flags.constructs=", Toggle, false},
    {"        Case 4", "Dimensions", kTcbView, kViewPiece, ".flags.dimens=", Toggle, false},
    {"        Case 5", "Dynamics", kExt, kViewPiece, ".inhibitDynamics=", Inverted, false},
    {"        Case 6", "Data Fields", kTcbView, kViewPiece, ".flags.ed_fields=", Toggle, false},
    {"        Case 7", "Fast Cells", kTcbView, kViewPiece, ".flags.fast_cell=", Toggle, false},
    {"        Case 8", "Fast Curves", kTcbView, kViewPiece, ".flags.fast_curve=", Toggle, false},
    {"        Case 9", "Fast Font", kTcbView, kViewPiece, ".flags.fast_font=", Inverted, false},
    {"        Case 10", "Fast Ref Clipping", kExt, kViewPiece, ".fastBoundaryClip=", Toggle, false},
    {"        Case 11", "Fill", kExt, kViewPiece, ".fill=", Toggle, false},
    {"        Case 12", "Grid", kTcbView, kViewPiece, ".flags.grid=", Toggle, false},
    {"        Case 13", "Level Symbology", kTcbView, kViewPiece, ".flags.lev_symb=", Toggle, false},
    {"        Case 14", "Line Styles", kExt, kViewPiece, ".inhibitLineStyles=", Inverted, false},
    {"        Case 15", "Line Weights", kTcbView, kViewPiece, ".flags.line_wghts=", Toggle, false},
    {"        Case 16", "Patterns", kTcbView, kViewPiece, ".flags.patterns=", Toggle, false},
    {"        Case 17", "Ref Boundaries", kExt, kViewPiece, ".refBoundaryDisplay=", Toggle, false},
    {"        Case 18", "Tags", kExt, kViewPiece, ".tagsOff=", Inverted, false},
    {"        Case 19", "Text", kTcbView, kViewPiece, ".flags.fast_text=", Inverted, false},
    {"        Case 20", "Text Nodes", kTcbView, kViewPiece, ".flags.text_nodes=", Toggle, false},
    {"        Case 21", "Camera", kExt, kViewPiece, ".camera=", Toggle, true},
};

inline constexpr std::string_view kSubroutineClosing[] = {"    End Select", "End Sub"};

/// Main procedure, first half.
inline constexpr std::string_view kMainOpening[] = {
    "Sub Main",
    "Dim startPoint As MbePoint",
    "Dim point As MbePoint, point2 As MbePoint",
};

/// A call of ViewAttribsOnOff for view 1; a row without a box is always off.
struct AttributeCall {
  int attribute;
  std::int16_t MacroSettings::*box;
};
inline constexpr std::string_view kCallPrefix = " ViewAttribsOnOff ";
inline constexpr std::string_view kCallOn = ",1,1";
inline constexpr std::string_view kCallOff = ",1,0";
// Attribute 13, level symbology, has no call; 7 to 10 have no box.
inline constexpr AttributeCall kAttributeCalls[] = {
    {1, &MacroSettings::chkACS},
    {2, &MacroSettings::chkBkgrnd},
    {3, &MacroSettings::chkconstr},
    {4, &MacroSettings::chkdim},
    {5, &MacroSettings::chkDynam},
    {6, &MacroSettings::chkDatfield},
    {7, nullptr},
    {8, nullptr},
    {9, nullptr},
    {10, nullptr},
    {11, &MacroSettings::chkFill},
    {12, &MacroSettings::chkGridDisplay},
    {14, &MacroSettings::chklinesty},
    {15, &MacroSettings::chkLineWt},
    {16, &MacroSettings::chkPattern},
    {17, &MacroSettings::chkRefBndry},
    {18, &MacroSettings::chklTags},
    {19, &MacroSettings::chkText},
    {20, &MacroSettings::chkNodes},
    {21, &MacroSettings::chkCamera},
};

inline constexpr std::string_view kViewsComment = "'-------------Views Section";
struct ViewRow {
  std::int16_t MacroSettings::*box;
  std::string_view onText;
  std::string_view offText;
};
/// View 8 down to view 1.
inline constexpr ViewRow kViews[] = {
    {&MacroSettings::chkView8, "VIEW ON 8 ", "VIEW OFF 8 "},
    {&MacroSettings::chkView7, "VIEW ON 7 ", "VIEW OFF 7 "},
    {&MacroSettings::chkView6, "VIEW ON 6 ", "VIEW OFF 6 "},
    {&MacroSettings::chkView5, "VIEW ON 5 ", "VIEW OFF 5 "},
    {&MacroSettings::chkView4, "VIEW ON 4 ", "VIEW OFF 4 "},
    {&MacroSettings::chkView3, "VIEW ON 3 ", "VIEW OFF 3 "},
    {&MacroSettings::chkView2, "VIEW ON 2 ", "VIEW OFF 2 "},
    {&MacroSettings::chkView1, "VIEW ON 1 ", "VIEW OFF 1 "},
};

inline constexpr std::string_view kLocksComment = "'-----------Locks Section--------";
struct LockRow {
  std::int16_t MacroSettings::*box;
  std::string_view expression;
};
// The grid lock stands second in its frame but is written seventh.
inline constexpr LockRow kLocks[] = {
    {&MacroSettings::chkAxis, "tcb->ext_locks.axis_lock"},
    {&MacroSettings::chkUnit, "tcb->control.unit_lock"},
    {&MacroSettings::chkSnap, "tcb->fbfdcn.snaplk"},
    {&MacroSettings::chkAssn, "tcb->ext_locks.association"},
    {&MacroSettings::chkLevel, "tcb->fbfdcn.levellk"},
    {&MacroSettings::chkGrGroup, "tcb->fbfdcn.gglk"},
    {&MacroSettings::chkGridlock, "tcb->control.grid_lock"},
    {&MacroSettings::chkTxtNodelk, "tcb->fbfdcn.txnodelk"},
    {&MacroSettings::chkBoresite, "tcb->cntrl1.boresite"},
    {&MacroSettings::chkDepth, "tcb->ext_locks.depthLock"},
};
inline constexpr std::string_view kLockKeyin = "LOCK ";

/// Divisor key-ins, one per item of cboKeyPt's list.
inline constexpr std::string_view kDivisors[] = {"KY=1", "KY=2", "KY=3", "KY=4", "KY=5", "KY=6"};
static_assert(std::size(kDivisors) == combo_lists::kKeyPt.size());

/// Main procedure, second half.
inline constexpr std::string_view kHilightApp = "DGNSET";
inline constexpr std::string_view kHilightVariable = "dgnSet.hiliteColor";
/// Value pieces, one per item of cboHilight's list.
inline constexpr std::string_view kHilightValues[] = {", 0&", ", 1&", ", 2&", ", 3&", ", 4&",
                                                      ", 5&", ", 6&", ", 7&", ", 8&", ", 9&"};
static_assert(std::size(kHilightValues) == combo_lists::kHilight.size());

inline constexpr std::string_view kDisplayModeComment =
    "'-----------Display Mode Section--------    ";
inline constexpr std::string_view kDisplayModeApp = "USERPREF";
inline constexpr std::string_view kDisplayModeSeparator = ",";
inline constexpr std::string_view kDisplayModeVariable = "savePrefs.extFlags.twoOverallWindows";

inline constexpr std::string_view kFenceComment = "'-----------Fence Mode Section--------";
/// Key-ins, one per item of cboFenceMode's list.
inline constexpr std::string_view kFenceKeyins[] = {
    "LOCK FENCE INSIDE", "LOCK FENCE OVERLAP",   "LOCK FENCE CLIP",
    "LOCK FENCE VOID",   "LOCK FENCE VOID CLIP", "LOCK FENCE VOID OVERLAP",
};
static_assert(std::size(kFenceKeyins) == combo_lists::kFenceMode.size());

inline constexpr std::string_view kMeasureComment = "'-----------Measure Mode Section--------";
inline constexpr std::string_view kMeasureApp = " MEASURE";
inline constexpr std::string_view kMeasureVariable = "msToolSettings.measureDistance.mode";
/// Value pieces, one per item of cboMeas's list.
inline constexpr std::string_view kMeasureValues[] = {", 0&", ", 1&", ", 2&", ", 3&"};
static_assert(std::size(kMeasureValues) == combo_lists::kMeas.size());
inline constexpr std::string_view kMeasureToolPrefix = "    MbeSendCommand ";
inline constexpr std::string_view kMeasureToolKeyin = " MEASURE DISTANCE ICON ";

inline constexpr std::string_view kSnapComment = "'-----------Snap Mode Section--------";
inline constexpr std::string_view kSnapApp = "MGDSHOOK";
inline constexpr std::string_view kSnapVariable = "tcb->defaultSnapMode";
/// Value pieces, one per item of cboSnap's list: the snap mode number is the
/// list index plus one.
inline constexpr std::string_view kSnapValues[] = {
    ", 1&, 255&", ", 2&, 255&", ", 3&, 255&", ", 4&, 255&",
    ", 5&, 255&", ", 6&, 255&", ", 7&, 255&",
};
static_assert(std::size(kSnapValues) == combo_lists::kSnap.size());

inline constexpr std::string_view kApplicationComment = "'-----------Application Section--------";
inline constexpr std::string_view kAccudrawOn = "Accudraw Activate ";
inline constexpr std::string_view kAccudrawOff = "Accudraw Quit ";
struct AddInRow {
  std::int16_t MacroSettings::*box;
  std::string_view keyin;
};
inline constexpr AddInRow kAddIns[] = {
    {&MacroSettings::chkinfoSnap, "MDL Load Infosnap"},
    {&MacroSettings::chkRobsToys, "MDL Load Robstoys"},
    {&MacroSettings::chkChangeby, "MDL Load changeby"},
};

/// The closing lines, from the Predefined comment to the last "End Sub".
inline constexpr std::string_view kClosing[] = {
    "'-----------Predefined Section--------",
    "'-----------Set Tentative Point mode to Locate--------",
    " MbeSendCommand \"set tpmode locate\"",
    "'-----------Set Active Scale and Angle--------",
    " MbeSendCommand \"aa=0\"",
    " MbeSendCommand \"as=1\"",
    "End Sub",
};

/// Pieces of the two statement shapes of the main procedure.
inline constexpr std::string_view kSetAppVariable = " MbeSetAppVariable ";
inline constexpr std::string_view kSendCommand = " MbeSendCommand ";
inline constexpr std::string_view kSeparator = ", ";
inline constexpr std::string_view kLockApp = "MGDSHOOK";
inline constexpr std::string_view kOn = ", 1&";
inline constexpr std::string_view kOff = ", 0&";

}  // namespace macro_text
