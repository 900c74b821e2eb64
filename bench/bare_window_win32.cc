// The least a native Windows program with tarnwick's window can be, built
// as tarnwick.exe is: the same caption, File menu with its Ctrl keys and
// client size, but no controls. Ctrl+W shows a message like the one after
// a written macro and the program ends when it is answered. Nothing is
// written. bench/windows_program.sh runs it beside the real program.
#include "output_files/windows_headers_win32.h"
#include "settings_window/control_table.h"

namespace {

constexpr int kWrite = 1000;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a system colour stands for its brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"BareForm1";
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
  RECT outer{0, 0, TwipsToPixelsAt(kClientWidthTwips, 96), TwipsToPixelsAt(kClientHeightTwips, 96)};
  AdjustWindowRectEx(&outer, kStyle, TRUE, 0);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  HWND window = CreateWindowExW(
      0, L"BareForm1", L"Morvessa", kStyle, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, bar, instance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateAcceleratorW(window, accelerators, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
