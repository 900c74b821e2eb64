// The least a native Windows program with tarnwick's controls can be: the
// bare window (bench/bare_window_win32.cc) with every control of the
// control table made once, in its place and font, and one tooltip window
// that holds their tooltips, set up as the first event after the window is
// shown, and what a screen reader needs beyond the controls (the names it
// cannot derive, the tooltips as descriptions, the access keys as
// shortcuts), as the real window gives it. Nothing is read, corrected or
// written: no keyboard order, access keys, clipping or work file. Ctrl+W shows a
// message like the one after a written macro, and the program ends when it
// is answered. bench/windows_program.sh runs it beside the real program.
#include "output_files/windows_headers_win32.h"
// After windows.h:
#include <commctrl.h>
#include <objbase.h>
// The identifiers of the accessibility interfaces, defined here.
#include <initguid.h>
// After initguid.h:
#include <oleacc.h>

#include <cmath>
#include <string>
#include <string_view>

#include "settings_window/control_table.h"
#include "settings_window/window_texts.h"

namespace {

constexpr int kWrite = 1000;
constexpr UINT kAddTooltipsMessage = WM_APP;
constexpr int kDpi = 96;
HWND tooltips = nullptr;

std::wstring Wide(std::string_view text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

HFONT MakeFont(double points, bool bold) {
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::lround(points * kDpi / 72.0));
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  Wide(window_texts::kBitmapFace).copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

RECT PlaceOf(const ControlSpec& row) {
  int left = TwipsToPixelsAt(row.place.left, kDpi);
  int top = TwipsToPixelsAt(row.place.top, kDpi);
  if (const ControlSpec* frame = ContainerOf(row)) {
    left += TwipsToPixelsAt(frame->place.left, kDpi);
    top += TwipsToPixelsAt(frame->place.top, kDpi);
  }
  return {left, top, left + TwipsToPixelsAt(row.place.width, kDpi),
          top + TwipsToPixelsAt(row.place.height, kDpi)};
}

void MakeControls(HWND window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HFONT controlFont = MakeFont(window_texts::kControlPoints, false);
  HFONT captionFont = MakeFont(window_texts::kCaptionPoints, true);
  tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
  int id = 100;
  for (const ControlSpec* control : CreationOrder()) {
    const ControlSpec& row = *control;
    const wchar_t* kind = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | (row.enabled ? 0 : WS_DISABLED);
    RECT place = PlaceOf(row);
    switch (row.kind) {
      case ControlKind::Frame:
        style |= BS_GROUPBOX;
        break;
      case ControlKind::Label:
        kind = L"STATIC";
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case ControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP;
        break;
      case ControlKind::PushButton:
        style |= BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP;
        break;
      case ControlKind::ComboBox:
        kind = L"COMBOBOX";
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
        // Made once, high enough for its list dropped: the system sets the
        // closed height from the font.
        place.bottom += (place.bottom - place.top) * static_cast<LONG>(row.combo->size());
        break;
    }
    HWND made = CreateWindowExW(
        0, kind, Wide(row.caption).c_str(), style, place.left, place.top, place.right - place.left,
        place.bottom - place.top, window,
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a child window takes its id as a menu.
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
    SendMessageW(made, WM_SETFONT,
                 reinterpret_cast<WPARAM>(row.HoldsChoice() ? controlFont : captionFont), FALSE);
    if (row.combo != nullptr) {
      for (std::string_view item : row.combo->items) {
        SendMessageW(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      }
      SetWindowTextW(made, Wide(StartTextOf(row)).c_str());
    }
    SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&row));
  }
}

void AddTooltip(HWND owner, HWND control, const ControlSpec& row) {
  std::wstring text = Wide(row.tooltip);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = owner;
  if (row.enabled) {
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
  } else {
    // A disabled window gets no mouse messages: its place, on the owner.
    tool.uFlags = TTF_SUBCLASS;
    tool.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    tool.rect = PlaceOf(row);
  }
  tool.lpszText = text.data();  // copied by the tooltip control
  SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void SetReaderText(IAccPropServices* services, HWND window, const MSAAPROPID& property,
                   std::string_view text) {
  services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                           Wide(text).c_str());
}

BOOL CALLBACK AnnotateOne(HWND control, LPARAM servicesValue) {
  auto* services = reinterpret_cast<IAccPropServices*>(servicesValue);  // NOLINT
  const auto* row = reinterpret_cast<const ControlSpec*>(  // NOLINT(performance-no-int-to-ptr)
      GetWindowLongPtrW(control, GWLP_USERDATA));
  if (row == nullptr) return TRUE;
  if (!AccessibleNameDerived(*row)) {
    SetReaderText(services, control, PROPID_ACC_NAME, AccessibleNameOf(*row));
  }
  if (const std::string shortcut = KeyboardShortcutOf(*row); !shortcut.empty()) {
    SetReaderText(services, control, PROPID_ACC_KEYBOARDSHORTCUT, shortcut);
  }
  if (!row->tooltip.empty()) {
    SetReaderText(services, control, PROPID_ACC_DESCRIPTION, row->tooltip);
    if (row->combo != nullptr) {
      SetReaderText(services, GetWindow(control, GW_CHILD), PROPID_ACC_DESCRIPTION, row->tooltip);
    }
  }
  return TRUE;
}

/// The annotations for a screen reader, through the system's
/// accessibility services, on a single-threaded apartment.
void AnnotateForScreenReaders(HWND window) {
  IAccPropServices* services = nullptr;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ||
      FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return;
  }
  EnumChildWindows(window, AnnotateOne, reinterpret_cast<LPARAM>(services));
  services->Release();
}

BOOL CALLBACK AddTooltipOf(HWND control, LPARAM owner) {
  const auto* row = reinterpret_cast<const ControlSpec*>(  // NOLINT(performance-no-int-to-ptr)
      GetWindowLongPtrW(control, GWLP_USERDATA));
  if (row == nullptr || GetParent(control) != reinterpret_cast<HWND>(owner) ||  // NOLINT
      row->tooltip.empty()) {
    return TRUE;
  }
  AddTooltip(GetParent(control), control, *row);
  // The text part of a combo box is a window of its own.
  if (HWND edit = row->combo != nullptr && row->enabled ? GetWindow(control, GW_CHILD) : nullptr) {
    AddTooltip(GetParent(control), edit, *row);
  }
  return TRUE;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAddTooltipsMessage) {
    EnumChildWindows(window, AddTooltipOf, reinterpret_cast<LPARAM>(window));
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kWrite) {
    MessageBoxW(window, L"Macro has been written to MySettings.bas", L"Tarnwick",
                MB_OK | MB_ICONINFORMATION);
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a system colour stands for its brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"SameControlsForm1";
  RegisterClassExW(&windowClass);

  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kWrite, L"Write Macro\tCtrl+W");
  AppendMenuW(file, MF_STRING, kWrite + 1, L"Save As\tCtrl+S");
  AppendMenuW(file, MF_STRING, kWrite + 2, L"Exit No Save\tCtrl+X");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'W', kWrite}};
  HACCEL accelerators = CreateAcceleratorTableW(keys, 1);

  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT outer{0, 0, TwipsToPixelsAt(kClientWidthTwips, kDpi),
             TwipsToPixelsAt(kClientHeightTwips, kDpi)};
  AdjustWindowRectEx(&outer, kStyle, TRUE, 0);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  HWND window = CreateWindowExW(
      0, L"SameControlsForm1", L"Morvessa", kStyle, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, bar, instance, nullptr);
  MakeControls(window);
  AnnotateForScreenReaders(window);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  PostMessageW(window, kAddTooltipsMessage, 0, 0);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateAcceleratorW(window, accelerators, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
