// window_probe PROGRAM [ARGUMENT]: starts the native Windows program, waits
// for its window and writes on standard output what its real child windows
// show, read from outside as a screen reader or a test tool would: per
// control, its id, kind, caption, tooltip, enabled, start state, list and
// rectangle in the client area; then the client area, the rule along its
// top and the ids in the order the Tab key visits them. The program is
// then closed. Knows nothing of the program's own tables.
//
// window_probe --message CAPTION: waits for a message box of that caption
// and writes its buttons, its default button and then its text, read from
// the box's own windows; the box stays open.
//
// window_probe --texts CAPTION: waits for a dialog of that caption and
// writes the text of each shown window inside it; the dialog stays open.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h:
#include <commctrl.h>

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
  if (process == gProcess && IsWindowVisible(window) && TextOf(window) == L"Morvessa") {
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
