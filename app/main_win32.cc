// Tarnwick on Windows: sets MicroStation J start-up choices on one native
// window and writes the macro that applies them.
#include "app/run_program.h"
#include "output_files/api_win32.h"
#include "output_files/native_file.h"
#include "output_files/program_folder.h"
#include "settings_window/form1_win32.h"
#include "settings_window/save_dialog_win32.h"
#include "settings_window/services_win32.h"

int main(int argc, char* argv[]) {
#ifdef TARNWICK_AS_ON_XP
  // The test build of the program that takes every fallback of Windows XP.
  win32_api::HideNewerFunctions(true);
#endif
  // Before any DLL is loaded by name.
  win32_api::NarrowDllSearch();
  BecomeDpiAware();

  // The native window and its services, as RunProgram takes them.
  struct Win32Toolkit {
    using Messages = Win32MessageBoxes;
    using Dialog = WindowsSaveDialog;
    using End = Win32ProgramEnd;
    using Window = Form1;
    // The boxes and the dialog are owned by the window, whose end is the program's.
    static void Attach(Window& form, Messages& messages, Dialog& saveDialog, End& programEnd) {
      messages.setOwner(form.handle());
      saveDialog.setOwner([&form] { return static_cast<void*>(form.handle()); });
      programEnd.setWindow(form.handle());
    }
    static int Run(Window& form) { return form.Run(); }
  };
  ExecutableFolder programFolder;
  return RunProgram<Win32Toolkit>(native_file::ProgramArguments(argc, argv), programFolder);
}
