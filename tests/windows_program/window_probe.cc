// window_probe PROGRAM [ARGUMENT]: starts the native Windows program, waits
// for its window and writes on standard output what its real child windows
// show, read from outside as a screen reader or a test tool would: per
// control, its id, kind, caption, tooltip, enabled, start state, list and
// rectangle in the client area; then the client area, the rule along its
// top, the ids in the order of the child windows (z-order, the first made
// first), what the system's accessibility interface says of each control
// (name, availability, focusability, keyboard shortcut), the tooltip shown
// when the mouse rests on each disabled control and on the first enabled
// control with a tooltip of each kind, and the ids in the order
// the Tab key visits them. The program is then closed. Knows nothing of
// the program's own tables.
//
// window_probe --message CAPTION: waits for a message box of that caption
// and writes its buttons, its default button and then its text, read from
// the box's own windows; the box stays open.
//
// window_probe --combo-boxes ID...: writes for each combo box of those ids in
// the window "Morvessa" a line of its id, the item it selects (-1 for none)
// and the text it shows.
// window_probe --texts CAPTION: waits for a dialog of that caption and
// writes the text of each shown window inside it; the dialog stays open.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT is carried between processes by the system.
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::string Quoted(const std::wstring& text) {
  return "\"" + Utf8(text) + "\"";
}

HWND gMain = nullptr;
DWORD gProcess = 0;

BOOL CALLBACK FindMain(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if ((gProcess == 0 || process == gProcess) && IsWindowVisible(window) &&
      TextOf(window) == L"Morvessa") {
    gMain = window;
    return FALSE;
  }
  return TRUE;
}

std::vector<HWND> gTooltips;
BOOL CALLBACK FindTooltips(HWND window, LPARAM) {
  if (ClassOf(window) == TOOLTIPS_CLASSW && GetWindow(window, GW_OWNER) == gMain) {
    gTooltips.push_back(window);
  }
  return TRUE;
}

/// The child of `parent` whose rectangle is `place`, in its client area;
/// a frame only where no other control has it.
HWND ControlAt(HWND parent, const RECT& place) {
  HWND found = nullptr;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const bool frame = (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    if (EqualRect(&r, &place) && (found == nullptr || !frame)) found = child;
  }
  return found;
}

/// Each tool's window and text, read from the tooltip controls in the
/// program's own memory. A program may give its tooltips their tools only
/// after its window shows: they are read once any has one (or after 10 s).
std::map<HWND, std::wstring> Tooltips(HANDLE process) {
  std::map<HWND, std::wstring> tips;
  for (int i = 0; i < 500; ++i) {
    gTooltips.clear();
    EnumWindows(FindTooltips, 0);
    LRESULT tools = 0;
    for (HWND tooltip : gTooltips) tools += SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    if (tools > 0) break;
    Sleep(20);
  }
  constexpr std::size_t kTextChars = 512;
  const std::size_t size = sizeof(TOOLINFOW) + kTextChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote == nullptr) return tips;
  wchar_t* remoteText = reinterpret_cast<wchar_t*>(remote + sizeof(TOOLINFOW));
  for (HWND tooltip : gTooltips) {
    const auto count = static_cast<int>(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      TOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.lpszText = remoteText;
      WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
      if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(remote))) continue;
      ReadProcessMemory(process, remote, &tool, sizeof tool, nullptr);
      const wchar_t none = L'\0';
      WriteProcessMemory(process, remoteText, &none, sizeof none, nullptr);
      tool.lpszText = remoteText;
      WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
      SendMessageW(tooltip, TTM_GETTEXTW, kTextChars, reinterpret_cast<LPARAM>(remote));
      std::wstring text(kTextChars, L'\0');
      ReadProcessMemory(process, remoteText, text.data(), kTextChars * sizeof(wchar_t), nullptr);
      text.resize(text.find(L'\0'));
      // NOLINTNEXTLINE(performance-no-int-to-ptr): a tool of a window has its handle as id.
      HWND tool_window = reinterpret_cast<HWND>(tool.uId);
      // A tool that is a place of the window stands for the control there.
      if ((tool.uFlags & TTF_IDISHWND) == 0) tool_window = ControlAt(tool.hwnd, tool.rect);
      // The text part of a combo box stands for the box.
      if (ClassOf(GetParent(tool_window)) == L"ComboBox") tool_window = GetParent(tool_window);
      tips[tool_window] = text;
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return tips;
}

std::string Kind(HWND window) {
  const std::wstring name = ClassOf(window);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if (name == L"Button") {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return "frame";
    if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
      return (style & BS_PUSHLIKE) != 0 ? "push button" : "check box";
    }
    return "button";
  }
  if (name == L"Static") {
    return (style & SS_TYPEMASK) == SS_BLACKRECT ? "line" : "label";
  }
  if (name == L"ComboBox") return "combo box";
  return Utf8(name);
}

RECT InClient(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(gMain, &origin);
  OffsetRect(&r, -origin.x, -origin.y);
  return r;
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(thread, &info)) return nullptr;
  HWND focus = info.hwndFocus;
  if (focus != nullptr && ClassOf(GetParent(focus)) == L"ComboBox") focus = GetParent(focus);
  return focus;
}

/// What the system's accessibility interface says of `window`: its name,
/// whether it is available and focusable, and its keyboard shortcut.
std::string Accessible(int id, HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible)))) {
    return "acc | " + std::to_string(id) + " | none\n";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const auto text = [](HRESULT result, BSTR value) {
    std::wstring read = SUCCEEDED(result) && value != nullptr ? value : L"";
    SysFreeString(value);
    return Quoted(read);
  };
  BSTR name = nullptr;
  const HRESULT named = accessible->get_accName(self, &name);
  const std::string spoken = text(named, name);
  BSTR keys = nullptr;
  const HRESULT keyed = accessible->get_accKeyboardShortcut(self, &keys);
  const std::string shortcut = text(keyed, keys);
  VARIANT state{};
  accessible->get_accState(self, &state);
  const LONG flags = state.vt == VT_I4 ? state.lVal : 0;
  accessible->Release();
  return "acc | " + std::to_string(id) + " | " + spoken + " | " +
         ((flags & STATE_SYSTEM_UNAVAILABLE) != 0 ? "unavailable" : "available") + " | " +
         ((flags & STATE_SYSTEM_FOCUSABLE) != 0 ? "focusable" : "not focusable") + " | " +
         shortcut + "\n";
}

/// The text of the tooltip shown while the mouse rests on `control`, empty
/// when none shows within three seconds.
std::wstring TipShownOver(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  SetCursorPos(r.left + 1, r.top + 1);
  Sleep(100);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  std::wstring shown;
  for (int wait = 0; wait < 60 && shown.empty(); ++wait) {
    Sleep(50);
    for (HWND tooltip : gTooltips) {
      if (IsWindowVisible(tooltip)) shown = TextOf(tooltip);
    }
  }
  // Away from the window, where no tooltip shows.
  SetCursorPos(0, 0);
  for (int wait = 0; wait < 60; ++wait) {
    bool visible = false;
    for (HWND tooltip : gTooltips) visible |= IsWindowVisible(tooltip) != FALSE;
    if (!visible) break;
    Sleep(50);
  }
  return shown;
}

/// The controls the mouse rests on: every disabled one, which the system
/// gives no mouse message, and the first enabled control with a tooltip of
/// each kind (of a combo box, its text part, under its middle).
std::vector<HWND> Hovered(const std::map<int, HWND>& byId,
                          const std::map<HWND, std::wstring>& tips) {
  std::vector<HWND> hovered;
  std::vector<std::string> kinds;
  for (const auto& [id, child] : byId) {
    const std::string kind = Kind(child);
    const auto tip = tips.find(child);
    if (!IsWindowEnabled(child)) {
      hovered.push_back(child);
    } else if (tip != tips.end() && !tip->second.empty() &&
               std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
      kinds.push_back(kind);
      hovered.push_back(child);
    }
  }
  return hovered;
}

/// The client area of the main window as the screen shows it: 0xRRGGBB per
/// pixel, row by row.
struct Shot {
  int width = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(LONG x, LONG y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

Shot ShotOfClient() {
  RECT client{};
  GetClientRect(gMain, &client);
  POINT origin{0, 0};
  ClientToScreen(gMain, &origin);
  Shot shot;
  shot.width = static_cast<int>(client.right);
  const int height = static_cast<int>(client.bottom);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const auto* from = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < static_cast<std::size_t>(shot.width) * height; ++i) {
    shot.pixels.push_back(from[i] & 0xFFFFFFu);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

/// Per combo box, how many pixels of the column of its left border (its
/// corners left out) show the window's face colour instead of the border.
std::string LeftBorders(const char* label) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) |
                                static_cast<std::uint32_t>(GetBValue(face));
  const Shot shot = ShotOfClient();
  std::string lines;
  for (HWND child = GetWindow(gMain, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != L"ComboBox") continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, gMain, reinterpret_cast<POINT*>(&r), 2);
    int gaps = 0;
    for (LONG y = r.top + 2; y < r.bottom - 2; ++y) gaps += shot.At(r.left, y) == faceRgb ? 1 : 0;
    lines += std::string(label) + " | " + std::to_string(GetDlgCtrlID(child)) + " | " +
             std::to_string(gaps) + "\n";
  }
  return lines;
}

/// The ids of the controls some pixel of which changes when every frame and
/// label alone paints itself anew.
std::string PaintedOverByFramesAndLabels() {
  const Shot before = ShotOfClient();
  std::vector<HWND> controls;
  for (HWND child = GetWindow(gMain, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring name = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const bool frame = name == L"Button" && (style & BS_TYPEMASK) == BS_GROUPBOX;
    const bool label = name == L"Static" && (style & SS_TYPEMASK) != SS_BLACKRECT;
    if (frame || label) {
      RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    } else if (name != L"Static") {
      controls.push_back(child);
    }
  }
  Sleep(500);
  const Shot after = ShotOfClient();
  std::string ids;
  for (HWND control : controls) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, gMain, reinterpret_cast<POINT*>(&r), 2);
    bool changed = false;
    for (LONG y = r.top; y < r.bottom; ++y) {
      for (LONG x = r.left; x < r.right; ++x) {
        changed |= before.At(x, y) != after.At(x, y);
      }
    }
    if (changed) ids += (ids.empty() ? "" : " ") + std::to_string(GetDlgCtrlID(control));
  }
  return ids;
}

/// Sends the window WM_DPICHANGED for `dpi` with `suggested` as the place
/// the system suggests, in the program's memory (and at the same address in
/// ours, wherever the system carries the rectangle itself).
void ChangeDpi(HANDLE process, int dpi, const RECT& suggested) {
  constexpr UINT kDpiChanged = 0x02E0;
  void* local = VirtualAlloc(nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  void* remote =
      VirtualAllocEx(process, local, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) {
    remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE,
                            PAGE_READWRITE);
  }
  if (local != nullptr) *static_cast<RECT*>(local) = suggested;
  WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr);
  SendMessageW(gMain, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
  Sleep(500);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  if (local != nullptr) VirtualFree(local, 0, MEM_RELEASE);
}

HWND gBox = nullptr;
std::wstring gCaption;
BOOL CALLBACK FindBox(HWND window, LPARAM) {
  if (IsWindowVisible(window) && ClassOf(window) == L"#32770" && TextOf(window) == gCaption) {
    gBox = window;
    return FALSE;
  }
  return TRUE;
}

/// Waits up to 30 s for a dialog of that caption: false if none came.
bool WaitForBox(const wchar_t* caption) {
  gCaption = caption;
  for (int i = 0; i < 1200 && gBox == nullptr; ++i) {
    EnumWindows(FindBox, 0);
    if (gBox == nullptr) Sleep(25);
  }
  if (gBox == nullptr) {
    std::fprintf(stderr, "window_probe: no dialog \"%s\"\n", Utf8(caption).c_str());
  }
  return gBox != nullptr;
}

/// The message box's buttons in their order, the default one, and its text.
int ProbeMessage(const wchar_t* caption) {
  if (!WaitForBox(caption)) return 2;
  std::string buttons;
  std::string defaultButton = "-";
  std::wstring text;
  for (HWND child = GetWindow(gBox, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
      const std::string name = Utf8(TextOf(child));
      std::string plain;
      for (char c : name) {
        if (c != '&') plain += c;
      }
      buttons += (buttons.empty() ? "" : " ") + plain;
      if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) defaultButton = plain;
    } else if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) != SS_ICON &&
               IsWindowVisible(child) && text.empty()) {
      text = TextOf(child);
    }
  }
  std::printf("buttons=%s\ndefault=%s\ntext=%s", buttons.c_str(), defaultButton.c_str(),
              Utf8(text).c_str());
  std::fflush(stdout);
  return 0;
}

/// Per combo box of the ids given, the item it selects and the text it shows.
int ProbeComboBoxes(int count, wchar_t* ids[]) {
  for (int i = 0; i < 600 && gMain == nullptr; ++i) {
    EnumWindows(FindMain, 0);
    if (gMain == nullptr) Sleep(50);
  }
  for (int i = 0; i < count; ++i) {
    HWND combo = gMain != nullptr ? GetDlgItem(gMain, _wtoi(ids[i])) : nullptr;
    if (combo == nullptr || ClassOf(combo) != L"ComboBox") {
      std::fprintf(stderr, "window_probe: no combo box %s\n", Utf8(ids[i]).c_str());
      return 2;
    }
    std::printf("%s | %d | %s\n", Utf8(ids[i]).c_str(),
                static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)),
                Quoted(TextOf(combo)).c_str());
  }
  std::fflush(stdout);
  return 0;
}

BOOL CALLBACK PrintText(HWND window, LPARAM) {
  if (IsWindowVisible(window)) {
    const std::wstring text = TextOf(window);
    if (!text.empty()) std::printf("text=%s\n", Utf8(text).c_str());
  }
  return TRUE;
}

/// Every text that the shown windows inside that dialog show, one a line:
/// what a page of an installer says.
int ProbeTexts(const wchar_t* caption) {
  if (!WaitForBox(caption)) return 2;
  EnumChildWindows(gBox, PrintText, 0);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  // Sizes and places in the pixels of the screen, as the program sees them.
  using SetProcessDPIAwareFunction = BOOL(WINAPI*)();
  if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
    if (const auto aware = reinterpret_cast<SetProcessDPIAwareFunction>(  // NOLINT
            reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware")))) {
      aware();
    }
  }
  if (argc == 3 && std::wstring(argv[1]) == L"--message") return ProbeMessage(argv[2]);
  if (argc >= 3 && std::wstring(argv[1]) == L"--combo-boxes") {
    return ProbeComboBoxes(argc - 2, argv + 2);
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (argc == 3 && std::wstring(argv[1]) == L"--texts") return ProbeTexts(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_probe PROGRAM [ARGUMENT]\n");
    return 2;
  }
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  if (argc > 2) command += L" \"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    std::fprintf(stderr, "window_probe: cannot start the program (%lu)\n", GetLastError());
    return 2;
  }
  gProcess = started.dwProcessId;
  WaitForInputIdle(started.hProcess, 30000);
  for (int i = 0; i < 600 && gMain == nullptr; ++i) {
    EnumWindows(FindMain, 0);
    if (gMain == nullptr) Sleep(50);
  }
  if (gMain == nullptr) {
    std::fprintf(stderr, "window_probe: no window \"Morvessa\"\n");
    TerminateProcess(started.hProcess, 3);
    return 2;
  }
  const DWORD thread = GetWindowThreadProcessId(gMain, nullptr);
  const std::map<HWND, std::wstring> tips = Tooltips(started.hProcess);

  std::map<int, HWND> byId;
  for (HWND child = GetWindow(gMain, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    const std::string kind = Kind(child);
    const RECT r = InClient(child);
    if (kind == "line") {
      std::printf("line | %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
      continue;
    }
    byId[id] = child;
    const bool combo = kind == "combo box";
    std::string state = "-";
    std::string list = "-";
    if (combo) {
      state = Quoted(TextOf(child));
      list.clear();
      const auto count = static_cast<int>(SendMessageW(child, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(child, CB_GETLBTEXTLEN, i, 0)) + 1,
                          L'\0');
        item.resize(static_cast<std::size_t>(
            SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        list += (i ? " " : "") + Quoted(item);
      }
    } else if (kind == "check box" || kind == "push button") {
      state = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "clear";
    }
    const auto tip = tips.find(child);
    std::printf("%d | %s | %s | %s | %s | %s | %s | %ld %ld %ld %ld\n", id, kind.c_str(),
                combo ? "-" : Quoted(TextOf(child)).c_str(),
                Quoted(tip == tips.end() ? std::wstring() : tip->second).c_str(),
                IsWindowEnabled(child) ? "enabled" : "disabled", state.c_str(), list.c_str(),
                r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  RECT client{};
  GetClientRect(gMain, &client);
  std::printf("client | %ld %ld\n", client.right, client.bottom);
  RECT outer{};
  GetWindowRect(gMain, &outer);
  std::printf("outer | %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
              outer.bottom - outer.top);
  std::printf("screen | %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

  std::string zorder;
  for (HWND child = GetWindow(gMain, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (Kind(child) != "line")
      zorder += (zorder.empty() ? "" : " ") + std::to_string(GetDlgCtrlID(child));
  }
  std::printf("zorder | %s\n", zorder.c_str());
  for (const auto& [id, child] : byId) std::printf("%s", Accessible(id, child).c_str());
  std::printf("%s", LeftBorders("border").c_str());
  std::printf("painted over | %s\n", PaintedOverByFramesAndLabels().c_str());
  const std::vector<HWND> hovered = Hovered(byId, tips);
  for (HWND child : hovered) {
    std::printf("hover | %d | %s\n", GetDlgCtrlID(child), Quoted(TipShownOver(child)).c_str());
  }
  std::fflush(stdout);

  // Moved onto a monitor of 120 dpi, to the place the system suggests.
  ChangeDpi(started.hProcess, 120, RECT{40, 30, 540, 530});
  GetClientRect(gMain, &client);
  GetWindowRect(gMain, &outer);
  std::printf("at 120 dpi | %ld %ld | %ld %ld\n", outer.left, outer.top, client.right,
              client.bottom);
  std::printf("%s", LeftBorders("border at 120 dpi").c_str());
  std::printf("painted over at 120 dpi | %s\n", PaintedOverByFramesAndLabels().c_str());
  for (HWND child : hovered) {
    std::printf("hover at 120 dpi | %d | %s\n", GetDlgCtrlID(child),
                Quoted(TipShownOver(child)).c_str());
  }
  std::fflush(stdout);

  // Tab from the control that has the focus, through the program's own
  // message loop, until the focus comes back.
  std::string order;
  HWND first = nullptr;
  for (int i = 0; i < 200 && first == nullptr; ++i) {
    first = FocusOf(thread);
    if (first == nullptr) Sleep(50);
  }
  HWND focus = first;
  for (int step = 0; step < 100 && focus != nullptr; ++step) {
    order += (step ? " " : "") + std::to_string(GetDlgCtrlID(focus));
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    HWND target = info.hwndFocus;
    PostMessageW(target, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(target, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001));
    HWND next = focus;
    for (int wait = 0; wait < 100 && next == focus; ++wait) {
      Sleep(20);
      next = FocusOf(thread);
    }
    if (next == first || next == focus) break;
    focus = next;
  }
  std::printf("tab | %s\n", order.c_str());
  std::fflush(stdout);

  PostMessageW(gMain, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(started.hProcess, 3);
  }
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  return status == 0 ? 0 : 1;
}
