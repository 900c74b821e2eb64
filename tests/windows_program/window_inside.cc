// window_inside: makes the native window in this process, hidden, and writes
// on standard output what only the process that made the window can read:
// each control's font (face, height, weight) by its id, and each combo box's
// parts (its text part, the heights it answers, its list dropped); first at
// the pixel density the window starts at, then after each move onto a
// monitor of 120, 144 and 96 dpi (WM_DPICHANGED).
#include <cstdio>
#include <string>

#include "output_files/program_folder.h"
#include "settings_window/form1_win32.h"
#include "settings_window/save_dialog_win32.h"
#include "settings_window/services_win32.h"

namespace {

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  return text;
}

void PrintFonts(HWND window, const char* density) {
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a control answers with its font's handle.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    LOGFONTW read{};
    if (font == nullptr || GetObjectW(font, sizeof read, &read) != sizeof read) continue;
    std::printf("%s | %d | %s | %ld | %ld\n", density, GetDlgCtrlID(child),
                Utf8(read.lfFaceName).c_str(), read.lfHeight, read.lfWeight);
  }
}

/// Each combo box's parts, in pixels: the box; its text part within it;
/// the heights it answers for its text part and for an item; the rectangle
/// it gives for itself dropped; its list as it drops, within the box, and
/// whether the list has a scroll bar.
void PrintComboBoxes(HWND window, const char* density) {
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(child, &info)) continue;
    RECT box{};
    GetWindowRect(child, &box);
    RECT text{};
    GetWindowRect(info.hwndItem, &text);
    RECT dropped{};
    SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    SendMessageW(child, CB_SHOWDROPDOWN, TRUE, 0);
    RECT list{};
    GetWindowRect(info.hwndList, &list);
    const bool scrolls = (GetWindowLongPtrW(info.hwndList, GWL_STYLE) & WS_VSCROLL) != 0;
    SendMessageW(child, CB_SHOWDROPDOWN, FALSE, 0);
    std::printf(
        "combo | %s | %d | box %ld %ld | text %ld %ld %ld %ld | heights %d %d | dropped %ld "
        "%ld | list %ld %ld %ld %ld%s\n",
        density, GetDlgCtrlID(child), box.right - box.left, box.bottom - box.top,
        text.left - box.left, text.top - box.top, text.right - text.left, text.bottom - text.top,
        static_cast<int>(SendMessageW(child, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)),
        static_cast<int>(SendMessageW(child, CB_GETITEMHEIGHT, 0, 0)), dropped.right - dropped.left,
        dropped.bottom - dropped.top, list.left - box.left, list.top - box.top,
        list.right - list.left, list.bottom - list.top, scrolls ? " | scroll bar" : "");
  }
}

}  // namespace

int main() {
  BecomeDpiAware();
  Win32MessageBoxes messages;
  WindowsSaveDialog saveDialog;
  ExecutableFolder programFolder;
  Win32ProgramEnd programEnd;
  Form1 form(Services{messages, saveDialog, programFolder, programEnd});
  PrintFonts(form.handle(), "start");
  PrintComboBoxes(form.handle(), "start");
  for (const int dpi : {120, 144, 96}) {
    RECT suggested{0, 0, 100, 100};
    SendMessageW(form.handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    PrintFonts(form.handle(), std::to_string(dpi).c_str());
    PrintComboBoxes(form.handle(), std::to_string(dpi).c_str());
  }
  std::fflush(stdout);
  return 0;
}
