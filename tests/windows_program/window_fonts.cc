// window_fonts: makes the native window in this process, hidden, and writes
// on standard output each control's font (face, height, weight) by its id:
// first at the pixel density the window starts at, then after each move
// onto a monitor of 120, 144 and 96 dpi (WM_DPICHANGED). The fonts are the
// window's own, read through the system, which reads them only in the
// process that made them.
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

}  // namespace

int main() {
  BecomeDpiAware();
  Win32MessageBoxes messages;
  WindowsSaveDialog saveDialog;
  ExecutableFolder programFolder;
  Win32ProgramEnd programEnd;
  Form1 form(Services{messages, saveDialog, programFolder, programEnd});
  PrintFonts(form.handle(), "start");
  for (const int dpi : {120, 144, 96}) {
    RECT suggested{0, 0, 100, 100};
    SendMessageW(form.handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    PrintFonts(form.handle(), std::to_string(dpi).c_str());
  }
  std::fflush(stdout);
  return 0;
}
