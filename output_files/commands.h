#pragma once

#include <memory>
#include <string>

#include "output_files/delivery.h"
#include "output_files/services.h"
#include "output_files/work_file.h"
#include "settings_window/macro_settings.h"

/// The state and commands of the main window: opening the work file at load,
/// the three File menu commands and closing the window. The window hands the
/// choices to the commands that write, as they stand when the command is given.
///
/// A failure that nothing handles (the work file, a line of the macro, the
/// copy) is shown with its description and ends the program with status 1.
/// After the program has ended, every command does nothing.
class MacroCommands {
 public:
  explicit MacroCommands(Services services);
  ~MacroCommands();

  /// Second half of the window's load: empties and opens the work file, in
  /// the program folder when this user's files may be there (see
  /// WorkFile::InProgramFolder), else in her data folder, where both files
  /// then go. On failure the program ends and this returns false.
  bool OpenWorkFile();

  /// Write Macro: the macro of `choices` goes to MySettings.bas in the
  /// program folder.
  void mnuWriteClick(const MacroSettings& choices);
  /// Save As: choose a destination, then write the macro of `choices` there.
  void mnuSaveasClick(const MacroSettings& choices);
  /// Exit No Save: say that nothing was written, then end.
  void mnuExitClick();
  /// The window was closed through its frame: end with nothing written.
  void FormUnload();

  /// Shows the Save dialog and asks before an existing file is replaced.
  /// Returns the chosen destination, its path a full path, with what the
  /// name led to when it was asked about; its path is "" on cancel, No or any
  /// failure. A name with a control character in it, or one that cannot be
  /// shown as it is (see IsShowableName), counts as a failure.
  Destination GetSaveAsFileName();

  /// The path of `fileName` in the folder of this user's files: the program
  /// folder, or her data folder once the work file was opened there.
  std::string mstrFilePath(const std::string& fileName) const;

  bool ended() const { return ended_; }

  /// The destination chosen through Save As, as the delivery takes it; an
  /// empty path means MySettings.bas.
  Destination mstrSaveAsFile;

 private:
  std::unique_ptr<WorkFile> WorkFileWhereItMayBe();
  void WriteMacroAndDeliver(const MacroSettings& choices);
  void ReportFailure(const std::exception& failure);
  void End(int status);

  Services services_;
  std::unique_ptr<WorkFile> mintFileNum;  // the open work file
  std::string filesFolder_;               // the data folder, once the files went there
  bool ended_ = false;
};
