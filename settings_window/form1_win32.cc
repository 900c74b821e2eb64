#include "settings_window/form1_win32.h"

#include <commctrl.h>
#include <objbase.h>
// The identifiers of the accessibility interfaces, defined here.
#include <initguid.h>
// After initguid.h:
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "output_files/wide_text.h"
#include "settings_window/combo_choice.h"
#include "settings_window/menu_commands.h"
#include "settings_window/window_api_win32.h"
#include "settings_window/window_texts.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TarnwickForm1";
// A fixed layout: the frame neither resizes nor maximises.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
// A control's id is this plus its place in the keyboard order; a menu
// command's is kMenuIdBase plus its place in the menu; a frame's access key
// sends kAccessKeyIdBase plus the frame's place in the keyboard order.
constexpr int kControlIdBase = 100;
constexpr int kMenuIdBase = 1000;
constexpr int kAccessKeyIdBase = 2000;
constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later
constexpr UINT kAddTooltipsMessage = WM_APP;
// What a combo box's frame adds to the height of its text part, two pixels
// above and two below, where the system adds no more.
constexpr int kComboFrame = 4;

// A text that is no UTF-8 shows as empty.
std::wstring Wide(std::string_view utf8) {
  return wide_text::ToWide(utf8).value_or(std::wstring());
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ItemText(HWND combo, WPARAM index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == CB_ERR ? 0 : static_cast<std::size_t>(got));
  return text;
}

HFONT MakeFont(double points, bool bold, int dpi) {
  const bool bitmapSize =
      std::find(std::begin(window_texts::kBitmapFaceDpis), std::end(window_texts::kBitmapFaceDpis),
                dpi) != std::end(window_texts::kBitmapFaceDpis);
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  const std::wstring face =
      Wide(bitmapSize ? window_texts::kBitmapFace : window_texts::kScalableFace);
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

/// A pointer that the system hands out as an integer.
template <typename T>
T* PointerOf(LONG_PTR value) {
  return reinterpret_cast<T*>(value);  // NOLINT(performance-no-int-to-ptr)
}

/// The text part of a combo box, a window of its own.
HWND TextPartOf(HWND combo) {
  return GetWindow(combo, GW_CHILD);
}

/// No item selected, and the text of the item shown at start.
void ShowStartText(HWND combo, const ControlSpec& row) {
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowTextW(combo, Wide(StartTextOf(row)).c_str());
  SendMessageW(TextPartOf(combo), EM_SETMODIFY, FALSE, 0);  // as if nothing was typed
}

/// What the box shows; its text lives as long as the answer.
struct ComboShownNow {
  std::string text;
  int selected;
  bool typed;
  operator ComboShown() const {
    return {text, selected, typed};
  }  // NOLINT(google-explicit-constructor)
};

ComboShownNow ComboShownOf(HWND combo) {
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return {wide_text::ToUtf8(TextOf(combo)), selected == CB_ERR ? -1 : static_cast<int>(selected),
          SendMessageW(TextPartOf(combo), EM_GETMODIFY, 0, 0) != 0};
}

std::int16_t ComboValue(HWND combo, const ComboList& list) {
  return ComboChoice(list, ComboShownOf(combo));
}

/// The item that the box holds shown as its own text, selected; typed text
/// that names none stays as it is. The value the box holds, as before.
std::int16_t CommitComboBox(HWND combo, const ComboList& list) {
  const std::int16_t value = ComboValue(combo, list);
  if (value < 0) return value;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
  const std::wstring item = ItemText(combo, static_cast<WPARAM>(value));
  if (TextOf(combo) != item) SetWindowTextW(combo, item.c_str());
  SendMessageW(TextPartOf(combo), EM_SETMODIFY, FALSE, 0);
  return value;
}

void AddTooltip(HWND tooltips, HWND owner, HWND control, std::wstring& text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;  // the window's loop relays the mouse to it
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();  // copied by the tooltip control
  SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

/// The procedure of a frame or label: the system's own, but painting only
/// inside the window's region. Their classes paint with the clipping of
/// the parent (CS_PARENTDC), which the region alone does not limit.
LRESULT CALLBACK PaintInsideRegion(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the procedure it had, kept as an integer.
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_PAINT && wParam == 0) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(window, region) != ERROR) ExtSelectClipRgn(dc, region, RGN_AND);
    DeleteObject(region);
    // A control of the system paints into the device context it is given.
    CallWindowProcW(original, window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    EndPaint(window, &paint);
    return 0;
  }
  return CallWindowProcW(original, window, message, wParam, lParam);
}

}  // namespace

int DpiOf(HWND window) {
  if (const auto dpiForWindow = window_api::GetDpiForWindow(); dpiForWindow && window) {
    const UINT dpi = dpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

void BecomeDpiAware() {
  if (const auto perMonitor = window_api::SetProcessDpiAwarenessContext()) {
    if (perMonitor(window_api::PerMonitorAwareV2())) return;
  }
  if (const auto systemWide = window_api::SetProcessDPIAware()) systemWide();
}

Form1::Form1(Services services, ReaderAnnotations* annotations)
    : commands_(services), annotations_(annotations) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  static const ATOM registered = [instance] {
    // The tooltips, from the common controls.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    if (const auto initialize = window_api::InitCommonControlsEx()) initialize(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"IDI_ICON1");
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a system colour stands for its brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  (void)registered;
  // Made on the primary monitor, whose pixel density the layout starts from,
  // with its menu, so that its frame is worked out once.
  CreateWindowExW(kExStyle, kWindowClass, Wide(window_texts::kCaption).c_str(), kStyle, 0, 0, 100,
                  100, nullptr, CreateMenus(), instance, this);
  dpi_ = DpiOf(window_);
  MakeFonts(dpi_);
  CreateControls();
  SizeWindow();
  SetChoices(MacroSettings{});
  // The window's thread is a single-threaded apartment, as the Save dialog
  // and the accessibility services want it.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comStarted_ = SUCCEEDED(com);
  if (annotations_ == nullptr && comStarted_) {
    systemAnnotations_ = SystemReaderAnnotations();
    annotations_ = systemAnnotations_.get();
  }
  if (annotations_ != nullptr) AnnotateForScreenReaders();
}

Form1::~Form1() {
  if (window_ != nullptr) DestroyWindow(window_);
  ClearAnnotations();
  systemAnnotations_.reset();  // before COM ends
  if (comStarted_) CoUninitialize();
  if (keys_ != nullptr) DestroyAcceleratorTable(keys_);
  if (controlFont_ != nullptr) DeleteObject(controlFont_);
  if (captionFont_ != nullptr) DeleteObject(captionFont_);
}

HMENU Form1::CreateMenus() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  std::vector<ACCEL> keys;
  int id = kMenuIdBase;
  for (const MenuItem& item : kMenuItems) {
    const std::wstring caption = Wide(item.caption) + L"\tCtrl+" + wchar_t(item.ctrlKey);
    AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(id), caption.c_str());
    keys.push_back({FVIRTKEY | FCONTROL, static_cast<WORD>(item.ctrlKey), static_cast<WORD>(id)});
    ++id;
  }
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file),
              Wide(window_texts::kFileMenu).c_str());
  // Alt with a frame's access key, taken before any control sees it.
  for (const ControlSpec& row : Controls()) {
    if (row.kind != ControlKind::Frame) continue;
    const char key = AccessKeyOf(row.caption);
    if (key == 0) continue;
    keys.push_back({FVIRTKEY | FALT, static_cast<WORD>(key),
                    static_cast<WORD>(kAccessKeyIdBase + row.tabOrder)});
  }
  keys_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
  return bar;
}

void Form1::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  // The dialog keys walk the controls in the order their windows are made,
  // which is also where a screen reader finds what names a control and the
  // frame around it: each frame directly before the first control it holds,
  // each label directly before its box. Frames, labels and disabled boxes
  // have no tab stop.
  const std::vector<const ControlSpec*> order = CreationOrder();
  for (const ControlSpec* next : order) {
    const ControlSpec& row = *next;
    const wchar_t* kind = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | (row.enabled ? 0 : WS_DISABLED);
    switch (row.kind) {
      case ControlKind::Frame:
        style |= BS_GROUPBOX;  // draws its border and caption, nothing over what it holds
        break;
      case ControlKind::Label:
        kind = L"STATIC";
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case ControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX | BS_MULTILINE | (row.TakesFocus() ? WS_TABSTOP : 0);
        break;
      case ControlKind::PushButton:
        style |= BS_AUTOCHECKBOX | BS_PUSHLIKE | (row.TakesFocus() ? WS_TABSTOP : 0);
        break;
      case ControlKind::ComboBox:
        kind = L"COMBOBOX";
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
        break;
    }
    const RECT place = PlaceOf(row, dpi_);
    HWND window = CreateWindowExW(
        0, kind, Wide(row.caption).c_str(), style, place.left, place.top, place.right - place.left,
        place.bottom - place.top, window_,
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a child window takes its id as a menu.
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIdBase + row.tabOrder)), instance,
        nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
    if (row.combo != nullptr) {
      for (std::string_view item : row.combo->items) {
        SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      }
      FitComboBox(window, row);
    }
    if (!row.HoldsChoice()) {
      SetWindowLongPtrW(window, GWLP_USERDATA, GetWindowLongPtrW(window, GWLP_WNDPROC));
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintInsideRegion));
    }
    controls_.push_back({&row, window});
  }
  for (const Control& c : controls_) {
    if (!c.row->HoldsChoice()) ClipAroundControls(c);
  }
  line1_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0,
                           TwipsToPixelsAt(window_texts::kLine1Length, dpi_), 1, window_, nullptr,
                           instance, nullptr);
}

void Form1::AddTooltips() {
  PlaceDisabledTooltips(TTM_ADDTOOLW);
  for (const Control& c : controls_) {
    if (c.row->tooltip.empty() || !c.row->enabled) continue;
    std::wstring tip = Wide(c.row->tooltip);
    AddTooltip(tooltips_, window_, c.window, tip);
    // The text part of a combo box is a window of its own.
    if (HWND edit = c.row->combo ? GetWindow(c.window, GW_CHILD) : nullptr) {
      AddTooltip(tooltips_, window_, edit, tip);
    }
  }
}

void Form1::PlaceDisabledTooltips(UINT message) {
  for (const Control& c : controls_) {
    if (c.row->tooltip.empty() || c.row->enabled) continue;
    std::wstring tip = Wide(c.row->tooltip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = 0;  // the window's loop relays the mouse to it
    tool.hwnd = window_;
    tool.uId = static_cast<UINT_PTR>(kControlIdBase) + static_cast<UINT_PTR>(c.row->tabOrder);
    tool.rect = PlaceOf(*c.row, dpi_);
    tool.lpszText = tip.data();  // copied by the tooltip control
    SendMessageW(tooltips_, message, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void Form1::ClipAroundControls(const Control& c) const {
  const RECT place = PlaceOf(*c.row, dpi_);
  HRGN region = CreateRectRgn(0, 0, place.right - place.left, place.bottom - place.top);
  for (const Control& other : controls_) {
    RECT shared{};
    const RECT theirs = PlaceOf(*other.row, dpi_);
    if (!other.row->HoldsChoice() || !IntersectRect(&shared, &place, &theirs)) continue;
    OffsetRect(&shared, -place.left, -place.top);
    HRGN cut = CreateRectRgnIndirect(&shared);
    CombineRgn(region, region, cut, RGN_DIFF);
    DeleteObject(cut);
  }
  SetWindowRgn(c.window, region, TRUE);  // the system owns the region from here
}

void Form1::AnnotateForScreenReaders() {
  using Property = ReaderAnnotations::Property;
  for (const Control& c : controls_) {
    const std::string name = AccessibleNameOf(*c.row);
    const bool derived = AccessibleNameDerived(*c.row);
    const std::string shortcut = KeyboardShortcutOf(*c.row);
    bool done = false;
    if (!derived) done |= annotations_->Set(c.window, Property::Name, Wide(name));
    if (!shortcut.empty()) {
      done |= annotations_->Set(c.window, Property::KeyboardShortcut, Wide(shortcut));
    }
    if (!c.row->tooltip.empty()) {
      done |= annotations_->Set(c.window, Property::Description, Wide(c.row->tooltip));
      if (c.row->combo != nullptr &&
          annotations_->Set(TextPartOf(c.window), Property::Description, Wide(c.row->tooltip))) {
        annotated_.push_back(TextPartOf(c.window));
      }
    }
    if (done) annotated_.push_back(c.window);
  }
}

void Form1::ClearAnnotations() {
  if (annotations_ == nullptr) return;
  for (HWND window : annotated_) annotations_->Clear(window);
  annotated_.clear();
  annotations_ = nullptr;
}

namespace {

class AccPropAnnotations : public ReaderAnnotations {
 public:
  explicit AccPropAnnotations(IAccPropServices* services) : services_(services) {}
  ~AccPropAnnotations() override { services_->Release(); }
  AccPropAnnotations(const AccPropAnnotations&) = delete;
  AccPropAnnotations& operator=(const AccPropAnnotations&) = delete;

  bool Set(HWND window, Property property, const std::wstring& text) override {
    return SUCCEEDED(services_->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT),
                                               CHILDID_SELF, PropertyId(property), text.c_str()));
  }

  void Clear(HWND window) override {
    const MSAAPROPID props[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION,
                                PROPID_ACC_KEYBOARDSHORTCUT};
    services_->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, props,
                              static_cast<int>(std::size(props)));
  }

 private:
  static MSAAPROPID PropertyId(Property property) {
    switch (property) {
      case Property::Name:
        return PROPID_ACC_NAME;
      case Property::Description:
        return PROPID_ACC_DESCRIPTION;
      case Property::KeyboardShortcut:
        break;
    }
    return PROPID_ACC_KEYBOARDSHORTCUT;
  }

  IAccPropServices* services_;
};

}  // namespace

std::unique_ptr<ReaderAnnotations> SystemReaderAnnotations() {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return nullptr;  // no names added, nothing else changes
  }
  return std::make_unique<AccPropAnnotations>(services);
}

RECT Form1::PlaceOf(const ControlSpec& row, int dpi) {
  // Each number of the design on its own, a frame's from the window and
  // what it holds from the frame.
  const auto px = [dpi](int twips) { return TwipsToPixelsAt(twips, dpi); };
  int left = px(row.place.left);
  int top = px(row.place.top);
  if (const ControlSpec* frame = ContainerOf(row)) {
    left += px(frame->place.left);
    top += px(frame->place.top);
  }
  return {left, top, left + px(row.place.width), top + px(row.place.height)};
}

HFONT Form1::FontOf(const ControlSpec& row) const {
  return row.HoldsChoice() ? controlFont_ : captionFont_;
}

void Form1::MakeFonts(int dpi) {
  if (controlFont_ != nullptr) DeleteObject(controlFont_);
  if (captionFont_ != nullptr) DeleteObject(captionFont_);
  controlFont_ = MakeFont(window_texts::kControlPoints, false, dpi);
  captionFont_ = MakeFont(window_texts::kCaptionPoints, true, dpi);
}

void Form1::FitComboBox(HWND combo, const ControlSpec& row) {
  // A combo box is as high as its text part and frame; its list drops
  // below it with the room that its last move gave beyond the height the
  // box kept. The first box of a height at this density finds the frame:
  // its text part is set at the design's height less the frame expected,
  // it moves to its height with its list, and where the height it keeps is
  // another (the system adds more frame) its text part is set once more by
  // what was missing. The other boxes of that height and font have the
  // same frame: each moves at once, at the height it has, with the room
  // the first got, and sets its text part once, after the move (a move
  // gives the text part at least the font's own height, which can be more
  // than the design's).
  const RECT place = PlaceOf(row, dpi_);
  const int height = static_cast<int>(place.bottom - place.top);
  const int field = std::max(1, height - kComboFrame);
  const auto item = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  const int list = item * static_cast<int>(row.combo->size()) + 2;
  const auto move = [&](int to) {
    SetWindowPos(combo, nullptr, place.left, place.top, place.right - place.left, to,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const auto heightOf = [combo] {
    RECT now{};
    GetWindowRect(combo, &now);
    return static_cast<int>(now.bottom - now.top);
  };
  if (comboFit_.height != height) {
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    move(height + list);
    comboFit_ = {height, heightOf()};
    if (comboFit_.moved == height) return;
  } else {
    move(heightOf() + height + list - comboFit_.moved);
  }
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
               std::max(1, field + height - comboFit_.moved));
}

void Form1::Layout(int dpi) {
  // Moved to a monitor of another density: every control anew.
  dpi_ = dpi;
  MakeFonts(dpi);
  comboFit_ = {};  // found anew with the new fonts
  for (const Control& c : controls_) {
    SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(*c.row)), FALSE);
    const RECT place = PlaceOf(*c.row, dpi);
    SetWindowPos(c.window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.row->combo != nullptr) FitComboBox(c.window, *c.row);
    if (!c.row->HoldsChoice()) ClipAroundControls(c);
  }
  PlaceDisabledTooltips(TTM_NEWTOOLRECTW);
  SetWindowPos(line1_, nullptr, 0, 0, TwipsToPixelsAt(window_texts::kLine1Length, dpi), 1,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SizeWindow();
  InvalidateRect(window_, nullptr, TRUE);
}

void Form1::SizeWindow() {
  const int dpi = dpi_;
  const auto px = [dpi](int twips) { return TwipsToPixelsAt(twips, dpi); };
  // The outer size that gives the client area of the design, whatever the
  // frame and the menu bar take; then corrected by what the system made.
  const int clientWidth = px(kClientWidthTwips);
  const int clientHeight = px(kClientHeightTwips);
  RECT outer{0, 0, clientWidth, clientHeight};
  if (const auto adjustForDpi = window_api::AdjustWindowRectExForDpi()) {
    adjustForDpi(&outer, kStyle, TRUE, kExStyle, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&outer, kStyle, TRUE, kExStyle);
  }
  int outerWidth = static_cast<int>(outer.right - outer.left);
  int outerHeight = static_cast<int>(outer.bottom - outer.top);
  constexpr UINT kSize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(window_, nullptr, 0, 0, outerWidth, outerHeight, kSize);
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right != clientWidth || client.bottom != clientHeight) {
    outerWidth += clientWidth - static_cast<int>(client.right);
    outerHeight += clientHeight - static_cast<int>(client.bottom);
    SetWindowPos(window_, nullptr, 0, 0, outerWidth, outerHeight, kSize);
  }
}

bool Form1::Load() {
  // Centred from the outer size of the window, frame and menu bar included,
  // on the whole of the primary screen, in twips and single precision.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT outer{};
  GetWindowRect(window_, &outer);
  const float twipsPerPixel = 1440.0f / static_cast<float>(dpi_);
  const auto twips = [twipsPerPixel](LONG pixels) {
    return static_cast<float>(pixels) * twipsPerPixel;
  };
  const WindowPlace place =
      CentreOnScreen(twips(monitor.rcMonitor.right - monitor.rcMonitor.left),
                     twips(monitor.rcMonitor.bottom - monitor.rcMonitor.top),
                     twips(outer.right - outer.left), twips(outer.bottom - outer.top));
  const auto pixels = [twipsPerPixel](float value) {
    return static_cast<int>(std::lround(value / twipsPerPixel));
  };
  SetWindowPos(window_, nullptr, monitor.rcMonitor.left + pixels(place.left),
               monitor.rcMonitor.top + pixels(place.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return commands_.OpenWorkFile();
}

int Form1::Run() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  // Once the window is there, as the first event: the tooltips take about
  // as long to set up as the window to show.
  PostMessageW(window_, kAddTooltipsMessage, 0, 0);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) HandleMessage(message);
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
}

void Form1::HandleMessage(MSG& message) {
  // The mouse's moves and clicks over the window are shown to the tooltips
  // first, as a tooltip that subclassed each control would see them; the
  // tooltips keep their tools by window and place, so no control asks for
  // its tooltip's data on each of its messages.
  if (tooltips_ != nullptr && message.message >= WM_MOUSEMOVE && message.message <= WM_MBUTTONUP &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    SendMessageW(tooltips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
  }
  if (window_ != nullptr && ComboBoxKey(message)) return;
  // The menu's keys first, also in a combo box's text; then the dialog
  // keys: Tab, Shift+Tab, Space.
  if (window_ != nullptr && TranslateAcceleratorW(window_, keys_, &message)) return;
  if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

MacroSettings Form1::Choices() const {
  MacroSettings choices;
  for (const Control& c : controls_) {
    if (!c.row->HoldsChoice()) continue;
    if (c.row->combo != nullptr) {
      choices.*c.row->member = ComboValue(c.window, *c.row->combo);
    } else {
      choices.*c.row->member = c.checked ? 1 : 0;
    }
  }
  return choices;
}

void Form1::SetChoices(const MacroSettings& choices) {
  for (Control& c : controls_) {
    if (!c.row->HoldsChoice()) continue;
    const std::int16_t value = choices.*c.row->member;
    if (c.row->combo != nullptr) {
      if (value >= 0 && static_cast<std::size_t>(value) < c.row->combo->size()) {
        SendMessageW(c.window, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
      } else {
        ShowStartText(c.window, *c.row);
      }
    } else {
      c.checked = IsChecked(value);
      SendMessageW(c.window, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

bool Form1::ComboBoxKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const Control* box = nullptr;
  for (const Control& c : controls_) {
    if (c.row->combo != nullptr && (message.hwnd == c.window || IsChild(c.window, message.hwnd))) {
      box = &c;
    }
  }
  if (box == nullptr) return false;
  const bool dropped = SendMessageW(box->window, CB_GETDROPPEDSTATE, 0, 0) != 0;
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  if (message.wParam == VK_RETURN && !dropped) {
    CommitComboBox(box->window, *box->row->combo);
    return true;
  }
  // Enter in a dropped list takes the item it highlights (which follows the
  // text typed), as a click does; with none highlighted the text stays.
  if (message.wParam == VK_RETURN) {
    const LRESULT highlighted = SendMessageW(box->window, CB_GETCURSEL, 0, 0);
    SendMessageW(box->window, CB_SHOWDROPDOWN, FALSE, 0);
    if (highlighted != CB_ERR) {
      SendMessageW(box->window, CB_SETCURSEL, static_cast<WPARAM>(highlighted), 0);
      SendMessageW(TextPartOf(box->window), EM_SETMODIFY, FALSE, 0);
    }
    return true;
  }
  // Down and Up with the list closed step from the item the box holds, from
  // none to the first (Alt+Down drops the list, as the system has it).
  if ((message.wParam == VK_DOWN || message.wParam == VK_UP) && !dropped && !down(VK_MENU) &&
      !down(VK_CONTROL) && !down(VK_SHIFT)) {
    const int item =
        ComboStep(*box->row->combo, ComboShownOf(box->window), message.wParam == VK_DOWN ? 1 : -1);
    if (item >= 0) {
      SendMessageW(box->window, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
      SendMessageW(TextPartOf(box->window), EM_SETMODIFY, FALSE, 0);
    }
    return true;
  }
  // A menu key while the list is dropped: the list closes as Esc closes
  // it, then the key goes on to the menu (which the list's hold on the
  // mouse would keep from it). AltGr, which is Ctrl and Alt, is no Ctrl.
  if (dropped && down(VK_CONTROL) && !down(VK_MENU)) {
    for (const MenuItem& item : kMenuItems) {
      if (message.wParam == static_cast<WPARAM>(item.ctrlKey)) {
        SendMessageW(box->window, CB_SHOWDROPDOWN, FALSE, 0);
      }
    }
  }
  return false;
}

MacroSettings Form1::CommitComboBoxes() {
  MacroSettings choices;
  for (const Control& c : controls_) {
    if (!c.row->HoldsChoice()) continue;
    if (c.row->combo != nullptr) {
      choices.*c.row->member = CommitComboBox(c.window, *c.row->combo);
    } else {
      choices.*c.row->member = c.checked ? 1 : 0;
    }
  }
  return choices;
}

HWND Form1::control(std::string_view name) const {
  for (const Control& c : controls_) {
    if (c.row->name == name) return c.window;
  }
  return nullptr;
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form1*>(PointerOf<CREATESTRUCTW>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = PointerOf<Form1>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    form->window_ = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return form->Handle(message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  switch (message) {
    case WM_COMMAND:
      // From the menu or its keys; of the controls' own notifications a
      // combo box's losing the focus, when it shows what it holds, and a
      // box's click (by the mouse, Space or a reader), after which its
      // state is kept here.
      if (lParam == 0) {
        Command(LOWORD(wParam));
      } else if (HIWORD(wParam) == BN_CLICKED) {
        for (Control& c : controls_) {
          if (c.row->combo == nullptr && c.row->HoldsChoice() &&
              c.window == PointerOf<HWND__>(lParam)) {
            c.checked = SendMessageW(c.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
          }
        }
      } else if (HIWORD(wParam) == CBN_KILLFOCUS) {
        for (const Control& c : controls_) {
          if (c.row->combo != nullptr && c.window == PointerOf<HWND__>(lParam)) {
            CommitComboBox(c.window, *c.row->combo);
          }
        }
      }
      return 0;
    case WM_CLOSE:
      commands_.FormUnload();
      return 0;
    case WM_DESTROY:
      ClearAnnotations();
      return 0;
    case kAddTooltipsMessage:
      AddTooltips();
      return 0;
    case WM_ACTIVATE:
      // The focus leaves with the window and comes back to the same control.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) lastFocus_ = focus;
      } else {
        HWND focus = lastFocus_ != nullptr && IsWindow(lastFocus_)
                         ? lastFocus_
                         : GetNextDlgTabItem(window, nullptr, FALSE);
        if (focus != nullptr) SetFocus(focus);
      }
      return 0;
    case kDpiChangedMessage: {
      // Moved onto a monitor of another density: laid out anew for it, at
      // the place the system suggests.
      const RECT* suggested = PointerOf<const RECT>(lParam);
      Layout(HIWORD(wParam));
      SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void Form1::Command(int id) {
  const std::span<const MenuItem> menu = kMenuItems;
  if (id >= kMenuIdBase && id < kMenuIdBase + static_cast<int>(menu.size())) {
    menu[static_cast<std::size_t>(id - kMenuIdBase)].run(commands_, CommitComboBoxes());
    return;
  }
  for (const Control& frame : controls_) {
    if (frame.row->kind != ControlKind::Frame || id != kAccessKeyIdBase + frame.row->tabOrder) {
      continue;
    }
    if (const ControlSpec* target = FocusTargetOf(*frame.row)) SetFocus(control(target->name));
  }
}
