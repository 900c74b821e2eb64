// The Save dialog on Windows: the system's common Save dialog itself, called
// directly, so that a name typed without an extension keeps none and the
// only question before a file is replaced is the command's own.
#pragma once

#include <functional>
#include <string>

#include "output_files/services.h"

/// GetSaveFileNameW with the window as owner, one for the window's life; it
/// starts on the name chosen last, or first on the initial path.
class WindowsSaveDialog : public SaveDialog {
 public:
  /// The window that owns the dialog (an HWND), asked when it is shown.
  void setOwner(std::function<void*()> owner) { owner_ = std::move(owner); }
  void SetFilter(const std::string& filter) override { filter_ = filter; }
  void SetFilterIndex(int index) override { filterIndex_ = index; }
  /// The common dialog opens on the folder of the name it is given.
  void SetInitialPath(const std::string& path) override;
  /// Throws when the dialog reports a failure; a cancel leaves FileName empty.
  void ShowSave() override;
  std::string FileName() const override { return fileName_; }

 private:
  std::function<void*()> owner_;
  std::string filter_;
  int filterIndex_ = 1;
  std::string fileName_;
  std::wstring lastChosen_;
};

/// "description|pattern|..." (UTF-8) as the common dialog's list of types:
/// every part ended by a NUL, the whole list by one more.
std::wstring ToCommonDialogFilter(const std::string& filter);
