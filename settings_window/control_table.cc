/*
 * Keeps the settings window's controls in one constant table and answers from it which control
 * contains, names or precedes another. Entries refer to each other by name, so ContainerOf and the
 * naming functions search the table, while the orders are built by filtering and sorting pointers
 * into it. KeyboardOrder feeds FocusTargetOf, which together with AccessKeyOf gives
 * KeyboardShortcutOf its answer; CreationOrder puts frames and labels ahead of the controls they
 * belong to. Nothing changes the table, so the pointers handed out stay valid for the whole run.
 */
#include "settings_window/control_table.h"

#include <algorithm>
#include <array>

namespace {

using K = ControlKind;
using M = MacroSettings;

// A check box or push button.
constexpr ControlSpec Box(std::string_view name, K kind, std::string_view container,
                          std::string_view caption, std::string_view tooltip,
                          std::int16_t M::*member, TwipRect place, int order, bool enabled = true,
                          std::string_view names = {}) {
  // The values go in by position, so they must keep the order of ControlSpec's fields;
  // neighbouring texts that are swapped would still compile. The null stands for the item list,
  // which only a combo box has.
  return {name, kind, container, caption, tooltip, member, nullptr, enabled, place, order, names};
}

// The caption stays empty: the box gets its spoken name from the entry whose `names` holds its
// name. The table keeps the address of `list`, so a list passed here must live as long as the
// table; a temporary would leave a dangling pointer.
constexpr ControlSpec Combo(std::string_view name, std::string_view container,
                            std::string_view tooltip, std::int16_t M::*member,
                            const ComboList& list, TwipRect place, int order) {
  return {name, K::ComboBox, container, {}, tooltip, member, &list, true, place, order, {}};
}

// A frame sits directly on the window and has no setting of its own, so its container is empty and
// its member null.
constexpr ControlSpec Frame(std::string_view name, std::string_view caption, TwipRect place,
                            int order) {
  return {name, K::Frame, {}, caption, {}, nullptr, nullptr, true, place, order, {}};
}

// `names` is the name of the control that the label describes; AccessibleNameOf and CreationOrder
// find the label through it.
constexpr ControlSpec Label(std::string_view name, std::string_view caption, std::string_view names,
                            TwipRect place, int order) {
  return {name, K::Label, {}, caption, {}, nullptr, nullptr, true, place, order, names};
}

constexpr K kBox = K::CheckBox;
constexpr K kPush = K::PushButton;
constexpr std::string_view kViewTip = "Display View #";
// What a screen reader says for a view button, before the view's number.
constexpr std::string_view kViewButtonName = "View ";

// A container or `names` that is given must repeat another entry's name exactly, case included, or
// the lookups find nothing. The place of a contained control counts from its frame: chkAxis at
// 120, 300 in frmLocks at 3900, 120 stands at 4020, 420 in the window. The number after each place
// is the tab order, 0 to 55, each used once. It decides the keyboard order, not the position in
// the table: chkKeyptDiv, listed among the locks, comes at 52, after the Applications boxes.
const auto kControls = std::to_array<ControlSpec>({
    Frame("frmToggle", "Default &Toggles for View 1", {120, 120, 3615, 2595}, 0),
    Box("chkACS", kBox, "frmToggle", "ACS Triad", "Auxilliary Coord. System", &M::chkACS,
        {165, 360, 1335, 195}, 1),
    Box("chkBkgrnd", kBox, "frmToggle", "Background", "Display Background Image", &M::chkBkgrnd,
        {165, 600, 1335, 195}, 2),
    Box("chkCamera", kBox, "frmToggle", "Camera", "Camera View", &M::chkCamera,
        {165, 840, 1335, 195}, 3),
    Box("chkconstr", kBox, "frmToggle", "Constructions", "Const. Elements", &M::chkconstr,
        {165, 1080, 1335, 195}, 4),
    Box("chkdim", kBox, "frmToggle", "Dimensions", "Display Elements", &M::chkdim,
        {165, 1320, 1335, 195}, 5),
    Box("chkDynam", kBox, "frmToggle", "Dynamics", "Move an obj. you see it move", &M::chkDynam,
        {165, 1560, 1335, 195}, 6),
    Box("chkDatfield", kBox, "frmToggle", "Data Fields", {}, &M::chkDatfield,
        {165, 1800, 1335, 195}, 7),
    Box("chkFill", kBox, "frmToggle", "Fill", "Area Fill", &M::chkFill, {165, 2040, 1335, 195}, 8),
    Box("chkGridDisplay", kBox, "frmToggle", "Display Grid", {}, &M::chkGridDisplay,
        {165, 2280, 1335, 195}, 9),
    Box("chkLvlSymb", kBox, "frmToggle", "Level Symbology", {}, &M::chkLvlSymb,
        {1920, 360, 1575, 195}, 10, false),
    Box("chklinesty", kBox, "frmToggle", "Line Styles", {}, &M::chklinesty, {1920, 625, 1095, 195},
        11),
    Box("chkLineWt", kBox, "frmToggle", "Line Weights", {}, &M::chkLineWt, {1920, 890, 1455, 195},
        12),
    Box("chkPattern", kBox, "frmToggle", "Patterns", {}, &M::chkPattern, {1920, 1155, 1455, 195},
        13),
    Box("chkRefBndry", kBox, "frmToggle", "Ref Boundaries", {}, &M::chkRefBndry,
        {1920, 1420, 1455, 195}, 14),
    Box("chklTags", kBox, "frmToggle", "Tags", {}, &M::chklTags, {1920, 1685, 1455, 195}, 15),
    Box("chkText", kBox, "frmToggle", "Text", {}, &M::chkText, {1920, 1950, 1455, 195}, 16),
    Box("chkNodes", kBox, "frmToggle", "Text Nodes", {}, &M::chkNodes, {1920, 2220, 1455, 195}, 17),

    Frame("frmLocks", "&Locks", {3900, 120, 1635, 3492}, 18),
    Box("chkAxis", kBox, "frmLocks", "Axis", "Obsolete!  Use Accudraw!", &M::chkAxis,
        {120, 300, 735, 255}, 19),
    Box("chkGridlock", kBox, "frmLocks", "Grid", "Lock to grid", &M::chkGridlock,
        {120, 576, 735, 255}, 20),
    Box("chkUnit", kBox, "frmLocks", "Unit", "forces round-off to unit", &M::chkUnit,
        {120, 828, 735, 255}, 21),
    Box("chkSnap", kBox, "frmLocks", "Snap", "ability to snap to elem.", &M::chkSnap,
        {120, 1092, 1335, 255}, 22),
    Box("chkAssn", kBox, "frmLocks", "Association", "as in leaders/arrowhds", &M::chkAssn,
        {120, 1368, 1335, 255}, 23),
    Box("chkLevel", kBox, "frmLocks", "Level", "Lock to active level", &M::chkLevel,
        {120, 1632, 855, 255}, 24),
    Box("chkGrGroup", kBox, "frmLocks", "Graphic Group", {}, &M::chkGrGroup, {120, 1896, 1335, 255},
        25),
    Box("chkTxtNodelk", kBox, "frmLocks", "Text Node", "Nodes for programs", &M::chkTxtNodelk,
        {120, 2160, 1095, 255}, 26, false),
    Box("chkBoresite", kBox, "frmLocks", "Boresite", "Like the bore of a gun", &M::chkBoresite,
        {120, 2436, 975, 255}, 27),
    Box("chkDepth", kBox, "frmLocks", "Depth", "Locks active depth", &M::chkDepth,
        {120, 2700, 975, 255}, 28),
    Box("chkKeyptDiv", kBox, "frmLocks", "Snap Divisor:", "Snap Divisor", &M::chkKeyptDiv,
        {120, 2940, 855, 435}, 52, true, "cboKeyPt"),
    Combo("cboKeyPt", "frmLocks", "Set Keypoint Snap divisor", &M::cboKeyPt, combo_lists::kKeyPt,
          {1020, 3060, 495, 288}, 53),

    Frame("frmViews", "&Views On/Off", {120, 2760, 2115, 855}, 29),
    Box("chkPViews", kBox, "frmViews", "Apply to views:",
        "Toggle on to turn these views on by default.", &M::chkPViews, {120, 240, 1932, 195}, 30),
    Box("chkView1", kPush, "frmViews", "1", kViewTip, &M::chkView1, {120, 480, 210, 325}, 31),
    Box("chkView2", kPush, "frmViews", "2", kViewTip, &M::chkView2, {360, 480, 210, 325}, 32),
    Box("chkView3", kPush, "frmViews", "3", kViewTip, &M::chkView3, {600, 480, 210, 325}, 33),
    Box("chkView4", kPush, "frmViews", "4", kViewTip, &M::chkView4, {840, 480, 210, 325}, 34),
    Box("chkView5", kPush, "frmViews", "5", kViewTip, &M::chkView5, {1080, 480, 210, 325}, 35),
    Box("chkView6", kPush, "frmViews", "6", kViewTip, &M::chkView6, {1320, 480, 210, 325}, 36),
    Box("chkView7", kPush, "frmViews", "7", kViewTip, &M::chkView7, {1560, 480, 210, 325}, 37),
    Box("chkView8", kPush, "frmViews", "8", kViewTip, &M::chkView8, {1800, 480, 210, 325}, 38),

    Frame("Frame1", "&Display Mode", {2340, 2760, 1395, 855}, 39),
    Box("chkAppMode", kBox, "Frame1", "Open 2 Application Windows", "Cyclopse or Dual Head",
        &M::chkAppMode, {180, 180, 1095, 615}, 40),

    Frame("Frame2", "Applications", {120, 3720, 5355, 915}, 47),
    Box("chkAccudraw", kBox, "Frame2", "Accudraw", {}, &M::chkAccudraw, {180, 240, 1215, 255}, 48),
    Box("chkinfoSnap", kBox, "Frame2", "InfoSnap", "data follows cursor", &M::chkinfoSnap,
        {180, 600, 1215, 255}, 49),
    Box("chkRobsToys", kBox, "Frame2", "Rob's Toys", "Accudraw add-ins", &M::chkRobsToys,
        {1440, 240, 1155, 255}, 50),
    Box("chkChangeby", kBox, "Frame2", "Change By",
        "Change attributes w/o getting active attrib's.", &M::chkChangeby, {1440, 600, 1215, 255},
        51),

    Label("lblFence", "Fence Mode", "cboFenceMode", {120, 4800, 1092, 252}, 41),
    Combo("cboFenceMode", {}, "Set Default Fence Mode", &M::cboFenceMode, combo_lists::kFenceMode,
          {1380, 4740, 1455, 288}, 42),
    Label("lblSnap", "Snap Mode", "cboSnap", {120, 5160, 1092, 252}, 43),
    Combo("cboSnap", {}, "Set default Snap Mode", &M::cboSnap, combo_lists::kSnap,
          {1380, 5100, 1455, 288}, 44),
    Label("lblHiliteCo", "Hilight Color", "cboHilight", {2940, 4800, 1152, 252}, 54),
    Combo("cboHilight", {}, "Set Element Hilight Color", &M::cboHilight, combo_lists::kHilight,
          {4080, 4740, 1455, 288}, 55),
    Label("lblMeas", "Measure", "cboMeas", {2940, 5160, 852, 252}, 46),
    Combo("cboMeas", {}, "Set default Measure Mode", &M::cboMeas, combo_lists::kMeas,
          {4080, 5100, 1455, 288}, 45),
});

}  // namespace

// The span refers to the table itself, in the order written there, not in tab order.
std::span<const ControlSpec> Controls() {
  return kControls;
}

// All four sizes must be in one unit, which the result then has too. A window 6000 wide on a
// screen 15000 wide starts at 4500; one wider than the screen gets a negative start, as nothing is
// clamped.
WindowPlace CentreOnScreen(float screenWidth, float screenHeight, float windowWidth,
                           float windowHeight) {
  return {(screenWidth - windowWidth) / 2.0f, (screenHeight - windowHeight) / 2.0f};
}

// Null means that the control sits on the window itself, and also that no entry bears the
// container's name.
const ControlSpec* ContainerOf(const ControlSpec& control) {
  if (control.container.empty()) return nullptr;
  for (const ControlSpec& c : kControls) {
    if (c.name == control.container) return &c;
  }
  return nullptr;
}

namespace {

/// The controls for which `keep` holds, in the keyboard order.
template <typename Keep>
std::vector<const ControlSpec*> InKeyboardOrder(Keep keep) {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : kControls) {
    if (keep(c)) order.push_back(&c);
  }
  // Equal tab orders would keep the order of the table, so the result never depends on the sorting
  // method.
  std::stable_sort(order.begin(), order.end(), [](const ControlSpec* a, const ControlSpec* b) {
    return a->tabOrder < b->tabOrder;
  });
  return order;
}

}  // namespace

std::vector<const ControlSpec*> KeyboardOrder() {
  return InKeyboardOrder([](const ControlSpec& c) { return c.TakesFocus(); });
}

// Finds the first focusable control after the frame in tab order. The frame's container role is
// not looked at, so a frame with no focusable control of its own leads to a later one outside it;
// null when none follows.
const ControlSpec* FocusTargetOf(const ControlSpec& frame) {
  for (const ControlSpec* c : KeyboardOrder()) {
    if (c->tabOrder > frame.tabOrder) return c;
  }
  return nullptr;
}

// Only for a combo box: any other entry has no list, and a null pointer would be followed.
// shownAtStart must be a valid index, since the cast would turn -1 into a huge one.
std::string_view StartTextOf(const ControlSpec& combo) {
  return combo.combo->items[static_cast<std::size_t>(combo.combo->shownAtStart)];
}

// Every ampersand is dropped, doubled ones too, so "&Locks" becomes "Locks".
std::string CaptionShownOf(const ControlSpec& control) {
  std::string shown;
  for (char c : control.caption) {
    if (c != '&') shown += c;
  }
  return shown;
}

// A view button says "View 3", since its caption "3" alone would tell little. A combo box has no
// caption and borrows that of the first entry naming it, less a final colon: cboKeyPt gets "Snap
// Divisor" from the check box "Snap Divisor:". Without such an entry the name is empty.
std::string AccessibleNameOf(const ControlSpec& control) {
  if (control.kind == ControlKind::PushButton) {
    return std::string(kViewButtonName) + CaptionShownOf(control);
  }
  if (control.kind != ControlKind::ComboBox) return CaptionShownOf(control);
  for (const ControlSpec& c : kControls) {
    if (c.names != control.name) continue;
    std::string name = CaptionShownOf(c);
    if (name.ends_with(':')) name.pop_back();
    return name;
  }
  return {};
}

// Outside combo boxes, the name counts as derived when it equals the caption shown; a view button
// fails this, "View 1" against "1". A combo box needs a label as its namer: cboFenceMode has
// lblFence, while cboKeyPt is named by a check box and gives false.
bool AccessibleNameDerived(const ControlSpec& control) {
  if (control.kind != ControlKind::ComboBox) {
    return AccessibleNameOf(control) == CaptionShownOf(control);
  }
  bool derived = false;
  // This loop runs on to the last namer, while AccessibleNameOf stops at the first; they agree
  // because the table gives each combo box one namer.
  for (const ControlSpec& namer : kControls) {
    if (namer.names == control.name) derived = namer.kind == ControlKind::Label;
  }
  return derived;
}

// Works back from the frames, whose access keys lead to a control inside. `control` must be the
// table's own entry, as addresses are compared; a copy would get an empty text. "&Locks" at order
// 18 gives "Alt+L" to chkAxis at 19 if that takes focus, while Frame2 has no ampersand and gives
// no shortcut.
std::string KeyboardShortcutOf(const ControlSpec& control) {
  for (const ControlSpec& frame : kControls) {
    const char key = frame.kind == ControlKind::Frame ? AccessKeyOf(frame.caption) : '\0';
    if (key != 0 && FocusTargetOf(frame) == &control) return std::string("Alt+") + key;
  }
  return {};
}

// Lists each entry once, a frame before the controls in it and a label before the control it
// names. So lblMeas, at tab order 46, still precedes cboMeas at 45.
std::vector<const ControlSpec*> CreationOrder() {
  std::vector<const ControlSpec*> order;
  const auto made = [&order](const ControlSpec* c) {
    return std::find(order.begin(), order.end(), c) != order.end();
  };
  for (const ControlSpec* c :
       InKeyboardOrder([](const ControlSpec& c) { return c.HoldsChoice(); })) {
    // The check keeps a frame from being added again for its later controls, even when tab order
    // comes back to it: cboKeyPt at 53 is in frmLocks, which chkAxis at 19 shares.
    if (const ControlSpec* frame = ContainerOf(*c); frame != nullptr && !made(frame)) {
      order.push_back(frame);
    }
    for (const ControlSpec& label : kControls) {
      // No check for a repeat is needed here, since a label names one control and the names in the
      // table are unique.
      if (label.kind == ControlKind::Label && label.names == c->name) order.push_back(&label);
    }
    order.push_back(c);
  }
  // A frame that holds nothing, a label that names nothing: last.
  for (const ControlSpec& c : kControls) {
    if (!made(&c)) order.push_back(&c);
  }
  return order;
}

// Zero means no access key: no ampersand, or one at the very end with nothing after it. Only the
// first ampersand counts, and a-z become A-Z, so "&locks" and "&Locks" both give L.
char AccessKeyOf(std::string_view caption) {
  const std::size_t amp = caption.find('&');
  if (amp == std::string_view::npos || amp + 1 >= caption.size()) return 0;
  const char key = caption[amp + 1];
  return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
}
