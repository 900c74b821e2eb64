// The native window in this process, on the fakes of the platform services
// and Wine's null display: every control against the design file, the keys
// as the window's own message loop handles them, the commands, the combo
// boxes' rule and what the window tells a screen reader.
#include "settings_window/form1_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "output_files/wide_text.h"
#include "settings_window/control_table.h"
#include "tests/support/design_file.h"
#include "tests/support/fake_services.h"
#include "tests/support/golden.h"

namespace {

using Property = ReaderAnnotations::Property;

/// What the window gave a screen reader, by window and property.
class RecordingAnnotations : public ReaderAnnotations {
 public:
  bool Set(HWND window, Property property, const std::wstring& text) override {
    given[{window, property}] = text;
    return true;
  }
  void Clear(HWND window) override { cleared.push_back(window); }

  std::wstring Given(HWND window, Property property) const {
    const auto found = given.find({window, property});
    return found == given.end() ? std::wstring() : found->second;
  }

  std::map<std::pair<HWND, Property>, std::wstring> given;
  std::vector<HWND> cleared;
};

/// A text of the design file without its double quotes, as the system's.
std::wstring Unquoted(const std::string& field) {
  return wide_text::ToWide(field.substr(1, field.size() - 2)).value_or(L"?");
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class NativeWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<Form1>(platform.services(), &annotations);
    ASSERT_TRUE(form->Load());
    ShowWindow(form->handle(), SW_SHOWNORMAL);
    SetForegroundWindow(form->handle());
    SetFocus(Control("chkACS"));
    Pump();
  }

  void TearDown() override {
    SetModifiers(false, false, false);
    form.reset();
  }

  HWND Control(const char* name) const {
    HWND window = form->control(name);
    EXPECT_NE(window, nullptr) << name;
    return window;
  }

  /// Every message waiting, through the window's own handling.
  void Pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) form->HandleMessage(message);
  }

  /// The keys held down with the next ones, as the system's key state.
  static void SetModifiers(bool ctrl, bool alt, bool shift) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_MENU] = keys[VK_LMENU] = alt ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
  }

  /// A key pressed and let go where the focus is, as a person's.
  void Key(WORD key, bool ctrl = false, bool alt = false, bool shift = false) {
    SetModifiers(ctrl, alt, shift);
    HWND focus = GetFocus();
    const UINT downMessage = alt && !ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT upMessage = alt && !ctrl ? WM_SYSKEYUP : WM_KEYUP;
    const LPARAM altBit = alt ? (1 << 29) : 0;
    PostMessageW(focus, downMessage, key, 1 | altBit);
    Pump();
    PostMessageW(GetFocus(), upMessage, key, static_cast<LPARAM>(0xC0000001u) | altBit);
    Pump();
    SetModifiers(false, false, false);
  }

  /// Characters typed where the focus is.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) {
      PostMessageW(GetFocus(), WM_CHAR, c, 1);
      Pump();
    }
  }

  /// The name of the control with the focus (the combo box of a text part).
  std::string FocusName() const {
    HWND focus = GetFocus();
    for (const std::vector<std::string>& row : DesignRows()) {
      HWND window = form->control(row[0]);
      if (window != nullptr && (window == focus || IsChild(window, focus))) return row[0];
    }
    return "<none>";
  }

  /// The rectangle of `window` in its container's pixels, as the design
  /// file writes it: left top width height.
  std::string PlaceOf(HWND window, const std::string& container) const {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, form->handle(), reinterpret_cast<POINT*>(&r), 2);
    if (container != "window") {
      RECT frame{};
      GetWindowRect(form->control(container), &frame);
      MapWindowPoints(nullptr, form->handle(), reinterpret_cast<POINT*>(&frame), 2);
      OffsetRect(&r, -frame.left, -frame.top);
    }
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
  }

  FakePlatform platform;
  RecordingAnnotations annotations;
  std::unique_ptr<Form1> form;
};

TEST_F(NativeWindowTest, EveryControlIsAsDesigned) {
  EXPECT_EQ(TextOf(form->handle()), L"Morvessa");
  RECT client{};
  GetClientRect(form->handle(), &client);
  EXPECT_EQ(client.right, 375);  // 5628 x 5460 twips
  EXPECT_EQ(client.bottom, 364);
  for (const std::vector<std::string>& row : DesignRows()) {
    SCOPED_TRACE(row[0]);
    HWND window = Control(row[0].c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PlaceOf(window, row[2]), row[8]);
    EXPECT_EQ(IsWindowEnabled(window) != FALSE, row[5] == "enabled");
    const std::string& kind = row[1];
    // A tab stop only where the Tab key stops: never at a disabled box.
    const bool stops = row[5] == "enabled" && kind != "frame" && kind != "label";
    EXPECT_EQ((GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) != 0, stops);
    if (kind == "combo box") {
      EXPECT_EQ(TextOf(window), Unquoted(row[6]));
      EXPECT_EQ(SendMessageW(window, CB_GETCURSEL, 0, 0), CB_ERR);  // nothing selected at start
      for (const ControlSpec& control : Controls()) {
        if (control.name == row[0]) {
          EXPECT_EQ(form->Choices().*control.member, -1);
        }
      }
    } else {
      EXPECT_EQ(TextOf(window), Unquoted(row[3]));
    }
    if (kind == "check box" || kind == "push button") {
      EXPECT_EQ(SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED, row[6] == "checked");
    }
  }
  EXPECT_TRUE(form->Choices() == MacroSettings{});
}

TEST_F(NativeWindowTest, TabWalksTheKeyboardOrder) {
  std::vector<std::pair<int, std::string>> stops;
  for (const std::vector<std::string>& row : DesignRows()) {
    if (row[5] == "enabled" && row[1] != "frame" && row[1] != "label") {
      stops.emplace_back(std::stoi(row[9]), row[0]);
    }
  }
  std::sort(stops.begin(), stops.end());
  std::vector<std::string> walked{FocusName()};
  walked.reserve(stops.size() + 1);
  for (std::size_t i = 1; i <= stops.size(); ++i) {
    Key(VK_TAB);
    walked.push_back(FocusName());
  }
  std::vector<std::string> expected;
  expected.reserve(stops.size() + 1);
  for (const auto& stop : stops) expected.push_back(stop.second);
  expected.push_back(stops.front().second);  // round again
  EXPECT_EQ(walked, expected);
  Key(VK_TAB, false, false, true);
  EXPECT_EQ(FocusName(), stops.back().second);
}

TEST_F(NativeWindowTest, AccessKeysLeadToTheFirstControlOfTheirFrame) {
  for (const auto& [key, target] : std::vector<std::pair<WORD, std::string>>{
           {'T', "chkACS"}, {'L', "chkAxis"}, {'V', "chkPViews"}, {'D', "chkAppMode"}}) {
    SetFocus(Control("cboHilight"));
    Key(key, false, true);
    EXPECT_EQ(FocusName(), target) << "Alt+" << static_cast<char>(key);
  }
}

TEST_F(NativeWindowTest, SpaceTogglesTheBoxWithTheFocus) {
  SetFocus(Control("chkFill"));
  Key(VK_SPACE);
  EXPECT_EQ(form->Choices().chkFill, 0);
  SetFocus(Control("chkView2"));
  Key(VK_SPACE);
  EXPECT_EQ(form->Choices().chkView2, 1);
}

// A reader's default action clicks a box as the mouse does: every box
// clicked clear, the macro written is that of every box clear.
TEST_F(NativeWindowTest, TheBoxesAsClickedAreWhatTheMacroGets) {
  for (const ControlSpec& row : Controls()) {
    if (row.kind != ControlKind::CheckBox && row.kind != ControlKind::PushButton) continue;
    HWND box = form->control(row.name);
    EnableWindow(box, TRUE);  // a disabled box is clicked as the others
    if (SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ(form->Choices().*row.member, 0) << row.name;
  }
  Key('W', true);
  ASSERT_EQ(platform.end.statuses, std::vector<int>{0});
  EXPECT_TRUE(SameBytes(ReadGolden("all_clear.bas"), ReadFileBytes(platform.Bas())));
}

// The menu's keys from the text part of a combo box, which would take them.
TEST_F(NativeWindowTest, CtrlWInAComboTextWritesTheMacro) {
  SetFocus(Control("cboSnap"));
  Key('W', true);
  EXPECT_EQ(platform.end.statuses, std::vector<int>{0});
  ASSERT_EQ(platform.messages.shown.size(), 1u);
  EXPECT_EQ(platform.messages.shown[0].text, "Macro has been written to " + platform.Bas());
  EXPECT_TRUE(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(platform.Bas())));
}

TEST_F(NativeWindowTest, CtrlSInAComboTextOpensTheSaveDialog) {
  SetFocus(Control("cboMeas"));
  Key('S', true);
  EXPECT_EQ(platform.dialog.timesShown, 1);
  EXPECT_TRUE(platform.end.statuses.empty());  // cancelled: the window goes on
}

TEST_F(NativeWindowTest, CtrlXInAComboTextExitsWithoutCutting) {
  SetFocus(Control("cboFenceMode"));
  SendMessageW(Control("cboFenceMode"), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  Key('X', true);
  EXPECT_EQ(platform.end.statuses, std::vector<int>{0});
  ASSERT_EQ(platform.messages.shown.size(), 1u);
  EXPECT_EQ(platform.messages.shown[0].text, "Macro has not been written!");
  EXPECT_EQ(TextOf(Control("cboFenceMode")), L"Inside");
}

// Key sequences in "Hilight Color" (Blue shown at start, Red 4, Magenta 5),
// from its text selected: the text shown and the item held at the end, as
// the Qt window's tests have them. `^W` ends a row with Write Macro.
struct KeyRow {
  const char* name;
  std::vector<std::wstring> steps;
  std::wstring shown;
  int member;
};

void PrintTo(const KeyRow& row, std::ostream* out) {
  *out << row.name;
}

class NativeKeySequenceTest : public NativeWindowTest,
                              public testing::WithParamInterface<KeyRow> {};

TEST_P(NativeKeySequenceTest, FollowsOneRule) {
  const KeyRow& row = GetParam();
  HWND combo = Control("cboHilight");
  SetFocus(combo);
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  const std::map<std::wstring, WORD> keys = {
      {L"F4", VK_F4}, {L"Esc", VK_ESCAPE},   {L"Tab", VK_TAB}, {L"Down", VK_DOWN},
      {L"Up", VK_UP}, {L"Enter", VK_RETURN}, {L"AltGr+W", 'W'}};
  for (const std::wstring& step : row.steps) {
    if (step == L"^W") {
      Key('W', true);
    } else if (step == L"Shift+Tab") {
      Key(VK_TAB, false, false, true);
      SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    } else if (const auto key = keys.find(step); key != keys.end()) {
      const bool altGr = step == L"AltGr+W";
      Key(key->second, altGr, altGr);
    } else {
      Type(step);
    }
  }
  EXPECT_EQ(TextOf(combo), row.shown);
  if (row.steps.back() != L"^W") {
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(form->Choices().cboHilight, row.member);
    EXPECT_TRUE(platform.end.statuses.empty());
    return;
  }
  ASSERT_EQ(platform.end.statuses, std::vector<int>{0});
  std::string expected = ReadGolden("initial.bas");
  const std::string blue = " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&\r\n";
  const std::size_t at = expected.find(blue);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, blue.size(),
                   " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", " +
                       std::to_string(row.member < 0 ? 1 : row.member) + "&\r\n");
  EXPECT_TRUE(SameBytes(expected, ReadFileBytes(platform.Bas())));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, NativeKeySequenceTest,
    testing::Values(
        // Typed with the list dropped: into the text part, the list following.
        KeyRow{"F4_Red_CtrlW", {L"F4", L"Red", L"^W"}, L"Red", 4},
        KeyRow{"F4_red_F4_Tab", {L"F4", L"red", L"F4", L"Tab"}, L"Red", 4},
        KeyRow{"F4_red_Esc_Tab", {L"F4", L"red", L"Esc", L"Tab"}, L"Red", 4},
        KeyRow{"F4_Purple_Esc_Tab", {L"F4", L"Purple", L"Esc", L"Tab"}, L"Purple", -1},
        KeyRow{"F4_Re_Esc_Tab", {L"F4", L"Re", L"Esc", L"Tab"}, L"Re", -1},
        // Enter in a dropped list takes the item highlighted.
        KeyRow{"F4_Re_Enter", {L"F4", L"Re", L"Enter"}, L"Red", 4},
        KeyRow{"F4_red_Down_Enter", {L"F4", L"red", L"Down", L"Enter"}, L"Magenta", 5},
        // AltGr is no Ctrl: the list stays dropped, and F4 closes it.
        KeyRow{"F4_Red_AltGrW_F4", {L"F4", L"Red", L"AltGr+W", L"F4"}, L"Red", 4},
        // Down and Up from the item held, from none to the first.
        KeyRow{"Red_Down_Tab", {L"Red", L"Down", L"Tab"}, L"Magenta", 5},
        KeyRow{"rED_Up_Tab", {L"rED", L"Up", L"Tab"}, L"Teal", 3},
        KeyRow{"Down_at_start", {L"Down"}, L"Black", 0},
        KeyRow{"Up_at_start", {L"Up"}, L"Black", 0},
        KeyRow{"Purple_Up", {L"Purple", L"Up"}, L"Black", 0},
        KeyRow{"Down_Down_Up", {L"Down", L"Down", L"Up"}, L"Black", 0},
        // Committed to the item it already held: shown in the item's own case.
        KeyRow{"Red_Tab_rED_Tab", {L"Red", L"Tab", L"Shift+Tab", L"rED", L"Tab"}, L"Red", 4},
        KeyRow{"Red_Tab_rED_CtrlW", {L"Red", L"Tab", L"Shift+Tab", L"rED", L"^W"}, L"Red", 4}),
    [](const testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

// What a screen reader hears beyond what the system derives, against the
// table of names beside the design file and the design's tooltips.
TEST_F(NativeWindowTest, ScreenReadersGetTheTableOfNames) {
  std::map<std::string, std::vector<std::string>> design;
  for (const std::vector<std::string>& row : DesignRows()) design[row[0]] = row;
  for (const std::vector<std::string>& row : AccessibleNameRows()) {
    SCOPED_TRACE(row[0]);
    const std::vector<std::string>& drawn = design.at(row[0]);
    HWND window = Control(row[0].c_str());
    // The shortcut only where it leads.
    EXPECT_EQ(annotations.Given(window, Property::KeyboardShortcut),
              row[2] == "-" ? std::wstring() : Unquoted(row[2]));
    // The tooltip as the description, of a combo box on its text part too.
    const std::wstring tooltip = Unquoted(drawn[4]);
    EXPECT_EQ(annotations.Given(window, Property::Description), tooltip);
    if (drawn[1] == "combo box") {
      EXPECT_EQ(annotations.Given(GetWindow(window, GW_CHILD), Property::Description), tooltip);
    }
    // The name, where the system would not derive it from the caption or
    // the label made directly before the box.
    const std::wstring name = annotations.Given(window, Property::Name);
    if (!name.empty()) {
      EXPECT_EQ(name, Unquoted(row[1]));
    } else if (drawn[1] == "combo box") {
      HWND before = GetWindow(window, GW_HWNDPREV);
      EXPECT_EQ(TextOf(before), Unquoted(row[1]));
      wchar_t kind[16]{};
      GetClassNameW(before, kind, 16);
      EXPECT_EQ(std::wstring(kind), L"Static");
    } else {
      std::wstring caption = TextOf(window);
      caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
      EXPECT_EQ(caption, Unquoted(row[1]));
    }
  }
  // Taken back when the window goes.
  const std::size_t annotated = annotations.given.size();
  EXPECT_GT(annotated, 0u);
  form.reset();
  EXPECT_FALSE(annotations.cleared.empty());
}

// A frame or label never paints over a control: its region leaves out what
// it shares with each control that holds a choice, and keeps the rest, its
// own border and caption with it.
TEST_F(NativeWindowTest, FramesAndLabelsKeepTheirPlaceAroundTheControls) {
  const auto& rows = DesignRows();
  for (const std::vector<std::string>& row : rows) {
    if (row[1] != "frame" && row[1] != "label") continue;
    SCOPED_TRACE(row[0]);
    HWND window = Control(row[0].c_str());
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, region), ERROR);
    RECT own{};
    GetWindowRect(window, &own);
    int inside = 0;
    int kept = 0;
    for (LONG y = own.top; y < own.bottom; ++y) {
      for (LONG x = own.left; x < own.right; ++x) {
        bool underControl = false;
        for (const std::vector<std::string>& other : rows) {
          if (other[1] == "frame" || other[1] == "label") continue;
          RECT theirs{};
          GetWindowRect(form->control(other[0]), &theirs);
          if (PtInRect(&theirs, POINT{x, y})) underControl = true;
        }
        const bool in = PtInRegion(region, x - own.left, y - own.top) != FALSE;
        if (underControl) {
          EXPECT_FALSE(in) << "paints over a control at " << x - own.left << "," << y - own.top;
          if (in) return;
        } else {
          ++inside;
          kept += in ? 1 : 0;
        }
      }
    }
    DeleteObject(region);
    EXPECT_EQ(kept, inside) << "cut where no control is";
  }
}

}  // namespace
