// Tarnwick on Windows: sets MicroStation J start-up choices on one native
// window and writes the macro that applies them.
#include "app/start_arguments.h"
#include "output_files/native_file.h"
#include "output_files/paths.h"
#include "output_files/program_folder.h"
#include "output_files/win32_api.h"
#include "settings_window/win32_services.h"
#include "settings_window/win32_window.h"
#include "settings_window/windows_save_dialog.h"

int main(int argc, char* argv[]) {
#ifdef TARNWICK_AS_ON_XP
  // The test build of the program that takes every fallback of Windows XP.
  win32_api::HideNewerFunctions(true);
#endif
  // Before any DLL is loaded by name.
  win32_api::NarrowDllSearch();
  BecomeDpiAware();

  Win32MessageBoxes messages;
  // Handled before any window is shown and before the work file is touched:
  // --help, --version, or an earlier macro to start from.
  StandardOutput standardOutput;
  const StartRequest start = HandleStartArguments(native_file::ProgramArguments(argc, argv),
                                                  StartServices{messages, standardOutput});
  if (!start.openWindow) return start.status;

  WindowsSaveDialog saveDialog;
  ExecutableFolder programFolder;
  Win32ProgramEnd programEnd;
  Form1 form(Services{messages, saveDialog, programFolder, programEnd});
  messages.setOwner(form.handle());
  saveDialog.setOwner([&form] { return static_cast<void*>(form.handle()); });
  programEnd.setWindow(form.handle());
  if (start.choices) {
    form.SetChoices(*start.choices);
    // A name that cannot be shown as it is opens the dialog on its folder alone.
    saveDialog.SetInitialPath(SaveDialogStart(start.macroPath, kPathSeparator));
  }

  if (!form.Load()) return programEnd.status();
  return form.Run();
}
