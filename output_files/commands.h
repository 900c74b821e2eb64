#pragma once

#include <functional>
#include <memory>
#include <string>

#include "output_files/services.h"
#include "output_files/work_file.h"
#include "settings_window/macro_settings.h"

/// The state and commands of the main window: opening the work file at load,
/// the three File menu commands and closing the window. The window maps its
/// controls to MacroSettings; everything else happens here.
///
/// A failure that nothing handles (the work file, a line of the macro, the
/// copy) is shown with its description and ends the program with status 1.
/// After the program has ended, every command does nothing.
class MacroCommands {
 public:
  /// `readChoices` gives the choices as the window holds them.
  MacroCommands(Services services, std::function<MacroSettings()> readChoices);
  ~MacroCommands();

  /// Second half of the window's load: empties and opens the work file. On
  /// failure the program ends and this returns false.
  bool OpenWorkFile();

  /// Write Macro: the macro goes to MySettings.bas in the program folder.
  void mnuWriteClick();
  /// Save As: choose a destination, then write the macro there.
  void mnuSaveasClick();
  /// Exit No Save: say that nothing was written, then end.
  void mnuExitClick();
  /// The window was closed through its frame: end with nothing written.
  void FormUnload();

  /// Shows the Save dialog and asks before an existing file is replaced.
  /// Returns the chosen path, or "" on cancel, No or any failure.
  std::string GetSaveAsFileName();

  /// The path of `fileName` in the program folder.
  std::string mstrFilePath(const std::string& fileName) const;

  bool ended() const { return ended_; }

  /// The destination chosen through Save As; empty means MySettings.bas.
  std::string mstrSaveAsFile;

 private:
  void WriteMacroAndDeliver();
  void ReportFailure(const std::exception& failure);
  void End(int status);

  Services services_;
  std::function<MacroSettings()> readChoices_;
  std::unique_ptr<WorkFile> mintFileNum;  // the open work file
  bool ended_ = false;
};
