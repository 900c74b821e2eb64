/*
 * Finds system functions at run time and returns them as typed pointers, or null. Functions of the
 * two libraries loaded here go through a module handle kept in a static, those of user32 through a
 * lookup by library name. Callers test each pointer separately before calling it.
 */
#include "settings_window/window_api_win32.h"

#include "output_files/api_win32.h"

namespace window_api {
namespace {

HMODULE CommonDialogs() {
  // Loaded on first use and not freed here, so pointers found in it stay usable. A failed load is
  // kept as null and not tried again.
  static HMODULE const loaded = win32_api::LoadFromSystemFolder(L"comdlg32.dll");
  return loaded;
}

}  // namespace

InitCommonControlsExFunction InitCommonControlsEx() {
  // By its name alone, so that the manifest's version 6 is taken from the
  // system's side-by-side store.
  static HMODULE const loaded = LoadLibraryW(L"comctl32.dll");
  return win32_api::FindIn<InitCommonControlsExFunction>(loaded, "InitCommonControlsEx");
}

GetSaveFileNameWFunction GetSaveFileNameW() {
  return win32_api::FindIn<GetSaveFileNameWFunction>(CommonDialogs(), "GetSaveFileNameW");
}

CommDlgExtendedErrorFunction CommDlgExtendedError() {
  return win32_api::FindIn<CommDlgExtendedErrorFunction>(CommonDialogs(), "CommDlgExtendedError");
}

GetDpiForWindowFunction GetDpiForWindow() {
  // The name is a plain string, so the compiler cannot check it against the type: both must be
  // changed together.
  return win32_api::FindNewer<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
}

AdjustWindowRectExForDpiFunction AdjustWindowRectExForDpi() {
  return win32_api::FindNewer<AdjustWindowRectExForDpiFunction>(L"user32.dll",
                                                                "AdjustWindowRectExForDpi");
}

SetProcessDpiAwarenessContextFunction SetProcessDpiAwarenessContext() {
  return win32_api::FindNewer<SetProcessDpiAwarenessContextFunction>(
      L"user32.dll", "SetProcessDpiAwarenessContext");
}

SetProcessDPIAwareFunction SetProcessDPIAware() {
  return win32_api::FindNewer<SetProcessDPIAwareFunction>(L"user32.dll", "SetProcessDPIAware");
}

}  // namespace window_api
