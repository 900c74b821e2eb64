/*
 * Holds the macro's wording as constant tables and hands each one out as a span. The walk in
 * macro_lines.h takes the rows from first to last, so row order is line order, and the same rows
 * serve writing a macro and recognising one. Some rows are whole lines, others are pieces that the
 * walk joins with quotes and separators, so a space at either end of a piece counts. Rows that
 * depend on a choice either carry a pointer to the MacroSettings member that decides or are picked
 * by the item number of a combo box.
 */
#include "macro_writer/macro_text.h"

#include <array>

namespace macro_text {
namespace {

using M = MacroSettings;
using enum ToggleValue;

// Lines 2, 4 and 14 end in a space; line 2 is that space alone.
constexpr std::string_view kHeaderLines[] = {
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

// The empty fourth line and the single space of the eleventh differ on purpose.
constexpr std::string_view kSubroutineOpeningLines[] = {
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

// Stands between two quote marks that the walk adds, so in the macro it is BASIC code joining two
// strings, not part of a string. Since viewNum is viewNumber - 1, view 1 gives the index [0].
constexpr std::string_view kView = "+ viewNum +";
constexpr std::string_view kExt = "tcb->ext_viewflags";
constexpr std::string_view kTcbView = "tcb->view";

// Row 1 becomes: stat = MbeCExpressionLong("tcb->ext_viewflags["+ viewNum +"].auxDisplay=" +
// CStr(toggle)). Inverted rows pass invertToggle instead, as for inhibitDynamics, where switching
// Dynamics on must store 0. The last field wraps the statement in an If block, so the camera row
// yields five lines and the others three. The extra spaces in case 2 are part of the text, and
// evening them out would change the bytes.
constexpr AttributeCase kCases[] = {
    {"        Case 1", "ACS Triad", kExt, kView, ".auxDisplay=", Toggle, false},
    {"         Case 2", "Background", kExt, "+ viewNum + ", ".background=", Toggle, false},
    {"        Case 3", "Constructions", kTcbView, kView, ".flags.constructs=", Toggle, false},
    {"        Case 4", "Dimensions", kTcbView, kView, ".flags.dimens=", Toggle, false},
    {"        Case 5", "Dynamics", kExt, kView, ".inhibitDynamics=", Inverted, false},
    {"        Case 6", "Data Fields", kTcbView, kView, ".flags.ed_fields=", Toggle, false},
    {"        Case 7", "Fast Cells", kTcbView, kView, ".flags.fast_cell=", Toggle, false},
    {"        Case 8", "Fast Curves", kTcbView, kView, ".flags.fast_curve=", Toggle, false},
    {"        Case 9", "Fast Font", kTcbView, kView, ".flags.fast_font=", Inverted, false},
    {"        Case 10", "Fast Ref Clipping", kExt, kView, ".fastBoundaryClip=", Toggle, false},
    {"        Case 11", "Fill", kExt, kView, ".fill=", Toggle, false},
    {"        Case 12", "Grid", kTcbView, kView, ".flags.grid=", Toggle, false},
    {"        Case 13", "Level Symbology", kTcbView, kView, ".flags.lev_symb=", Toggle, false},
    {"        Case 14", "Line Styles", kExt, kView, ".inhibitLineStyles=", Inverted, false},
    {"        Case 15", "Line Weights", kTcbView, kView, ".flags.line_wghts=", Toggle, false},
    {"        Case 16", "Patterns", kTcbView, kView, ".flags.patterns=", Toggle, false},
    {"        Case 17", "Ref Boundaries", kExt, kView, ".refBoundaryDisplay=", Toggle, false},
    {"        Case 18", "Tags", kExt, kView, ".tagsOff=", Inverted, false},
    {"        Case 19", "Text", kTcbView, kView, ".flags.fast_text=", Inverted, false},
    {"        Case 20", "Text Nodes", kTcbView, kView, ".flags.text_nodes=", Toggle, false},
    {"        Case 21", "Camera", kExt, kView, ".camera=", Toggle, true},
};

// Closes the Select Case and the Sub that the subroutine's opening lines leave open, so it has to
// follow the last case.
constexpr std::string_view kSubroutineClosingLines[] = {"    End Select", "End Sub"};

// Sub Main stays open from here until the "End Sub" that ends the closing lines.
constexpr std::string_view kMainOpeningLines[] = {
    "Sub Main",
    "Dim startPoint As MbePoint",
    "Dim point As MbePoint, point2 As MbePoint",
};

// Attribute 13, level symbology, has no call; 7 to 10 have no box.
constexpr AttributeCall kCalls[] = {
    {1, &M::chkACS},      {2, &M::chkBkgrnd},   {3, &M::chkconstr},   {4, &M::chkdim},
    {5, &M::chkDynam},    {6, &M::chkDatfield}, {7, nullptr},         {8, nullptr},
    {9, nullptr},         {10, nullptr},        {11, &M::chkFill},    {12, &M::chkGridDisplay},
    {14, &M::chklinesty}, {15, &M::chkLineWt},  {16, &M::chkPattern}, {17, &M::chkRefBndry},
    {18, &M::chklTags},   {19, &M::chkText},    {20, &M::chkNodes},   {21, &M::chkCamera},
};

// The trailing space ends up inside the quotes, as in MbeSendCommand "VIEW ON 8 ". With chkPViews
// checked, each row writes a line, on or off; with it clear, none does.
constexpr ViewRow kViewRows[] = {
    {&M::chkView8, "VIEW ON 8 ", "VIEW OFF 8 "}, {&M::chkView7, "VIEW ON 7 ", "VIEW OFF 7 "},
    {&M::chkView6, "VIEW ON 6 ", "VIEW OFF 6 "}, {&M::chkView5, "VIEW ON 5 ", "VIEW OFF 5 "},
    {&M::chkView4, "VIEW ON 4 ", "VIEW OFF 4 "}, {&M::chkView3, "VIEW ON 3 ", "VIEW OFF 3 "},
    {&M::chkView2, "VIEW ON 2 ", "VIEW OFF 2 "}, {&M::chkView1, "VIEW ON 1 ", "VIEW OFF 1 "},
};

// The grid lock stands second in its frame but is written seventh.
constexpr LockRow kLockRows[] = {
    {&M::chkAxis, "tcb->ext_locks.axis_lock"},   {&M::chkUnit, "tcb->control.unit_lock"},
    {&M::chkSnap, "tcb->fbfdcn.snaplk"},         {&M::chkAssn, "tcb->ext_locks.association"},
    {&M::chkLevel, "tcb->fbfdcn.levellk"},       {&M::chkGrGroup, "tcb->fbfdcn.gglk"},
    {&M::chkGridlock, "tcb->control.grid_lock"}, {&M::chkTxtNodelk, "tcb->fbfdcn.txnodelk"},
    {&M::chkBoresite, "tcb->cntrl1.boresite"},   {&M::chkDepth, "tcb->ext_locks.depthLock"},
};

// Picked by item number, counted from 0: item 2 gives KY=3. The line also needs chkKeyptDiv to be
// checked.
constexpr std::string_view kDivisorTexts[] = {"KY=1", "KY=2", "KY=3", "KY=4", "KY=5", "KY=6"};

// Each piece brings its own leading comma, because VariableLine puts nothing between the
// variable's closing quote and the value. Item 3 ends the line with "dgnSet.hiliteColor", 3&.
constexpr std::string_view kHilightPieces[] = {", 0&", ", 1&", ", 2&", ", 3&", ", 4&",
                                               ", 5&", ", 6&", ", 7&", ", 8&", ", 9&"};

// Overlap comes before clip in the plain modes but after it in the void modes. Reordering the rows
// to match would make items select the wrong key-in.
constexpr std::string_view kFenceTexts[] = {
    "LOCK FENCE INSIDE", "LOCK FENCE OVERLAP",   "LOCK FENCE CLIP",
    "LOCK FENCE VOID",   "LOCK FENCE VOID CLIP", "LOCK FENCE VOID OVERLAP",
};

// A selected item also brings a second line, the key-in of the measure tool; with no selection
// neither is written.
constexpr std::string_view kMeasurePieces[] = {", 0&", ", 1&", ", 2&", ", 3&"};

// The snap mode number is the list index plus one.
constexpr std::string_view kSnapPieces[] = {
    ", 1&, 255&", ", 2&, 255&", ", 3&, 255&", ", 4&, 255&",
    ", 5&, 255&", ", 6&, 255&", ", 7&, 255&",
};

// A clear box leaves its line out altogether, unlike the views and locks, which have a text for
// off as well.
constexpr AddInRow kAddInRows[] = {
    {&M::chkinfoSnap, "MDL Load Infosnap"},
    {&M::chkRobsToys, "MDL Load Robstoys"},
    {&M::chkChangeby, "MDL Load changeby"},
};

// Whole lines with their quotes already in place, written whatever the choices are.
constexpr std::string_view kClosingLines[] = {
    "'-----------Predefined Section--------",
    "'-----------Set Tentative Point mode to Locate--------",
    " MbeSendCommand \"set tpmode locate\"",
    "'-----------Set Active Scale and Angle--------",
    " MbeSendCommand \"aa=0\"",
    " MbeSendCommand \"as=1\"",
    "End Sub",
};

}  // namespace

// The spans own nothing: they point into the arrays above, which last as long as the program.
const std::span<const std::string_view> kHeader = kHeaderLines;
const std::span<const std::string_view> kSubroutineOpening = kSubroutineOpeningLines;
const std::span<const AttributeCase> kAttributeCases = kCases;
const std::span<const std::string_view> kSubroutineClosing = kSubroutineClosingLines;
const std::span<const std::string_view> kMainOpening = kMainOpeningLines;
const std::span<const AttributeCall> kAttributeCalls = kCalls;
const std::span<const ViewRow> kViews = kViewRows;
// The extent is part of this type, so a lock row added or removed without changing kLockCount does
// not compile.
const std::span<const LockRow, kLockCount> kLocks = kLockRows;
// Indexing a span checks no bounds, so this table and the other combo tables need a row for each
// item of their list.
const std::span<const std::string_view> kDivisors = kDivisorTexts;
const std::span<const std::string_view> kHilightValues = kHilightPieces;
const std::span<const std::string_view> kFenceKeyins = kFenceTexts;
const std::span<const std::string_view> kMeasureValues = kMeasurePieces;
const std::span<const std::string_view> kSnapValues = kSnapPieces;
const std::span<const AddInRow> kAddIns = kAddInRows;
const std::span<const std::string_view> kClosing = kClosingLines;

}  // namespace macro_text
