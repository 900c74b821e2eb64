// The run of either program once its toolkit has started, written once for
// both: the arguments are handled before any window is shown and before the
// work file is touched (--help, --version, or an earlier macro to start
// from); then the window opens, with the earlier macro's choices if one was
// given, and runs until the program ends.
#pragma once

#include <string>
#include <vector>

#include "app/start_arguments.h"
#include "output_files/paths.h"
#include "output_files/services.h"

/// Runs the program on `arguments` (UTF-8, without the program's name) and
/// returns its status. `Toolkit` names the toolkit's own parts:
///   Messages, Dialog, End: its MessageBoxes, SaveDialog and ProgramEnd,
///     made with no arguments; End also says `int status() const`;
///   Window: made from the Services, with SetChoices() and Load();
///   Attach(window, messages, dialog, end): ties the boxes, the dialog and
///     the end to the window;
///   Run(window): shows it and handles its events until the program ends.
template <class Toolkit>
int RunProgram(const std::vector<std::string>& arguments, const ProgramFolder& programFolder) {
  typename Toolkit::Messages messages;
  StandardOutput standardOutput;
  const StartRequest start =
      HandleStartArguments(arguments, StartServices{messages, standardOutput});
  if (!start.openWindow) return start.status;

  typename Toolkit::Dialog saveDialog;
  typename Toolkit::End programEnd;
  typename Toolkit::Window form(Services{messages, saveDialog, programFolder, programEnd});
  Toolkit::Attach(form, messages, saveDialog, programEnd);
  if (start.choices) {
    form.SetChoices(*start.choices);
    // A name that cannot be shown as it is opens the dialog on its folder alone.
    saveDialog.SetInitialPath(SaveDialogStart(start.macroPath, kPathSeparator));
  }

  if (!form.Load()) return programEnd.status();
  return Toolkit::Run(form);
}
