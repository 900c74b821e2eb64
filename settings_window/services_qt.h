// The real platform services of the program, on Qt.
#pragma once

#include <QPointer>
#include <QWidget>

#include "output_files/services.h"

class QFileDialog;

/// Modal QMessageBoxes captioned with the application title.
class QtMessageBoxes : public MessageBoxes {
 public:
  void setParent(QWidget* parent) { parent_ = parent; }
  MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override;

 private:
  QPointer<QWidget> parent_;
};

/// The Save dialog: Qt's own file dialog, the same one for the window's life.
/// It asks no overwrite question and adds no extension to a typed name.
class QtSaveDialog : public SaveDialog {
 public:
  QtSaveDialog();
  ~QtSaveDialog() override;
  void setParent(QWidget* parent) { parent_ = parent; }
  void SetFilter(const std::string& filter) override { filter_ = filter; }
  void SetFilterIndex(int index) override { filterIndex_ = index; }
  void SetInitialPath(const std::string& path) override { initialPath_ = path; }
  void ShowSave() override;
  std::string FileName() const override { return fileName_; }

  /// The dialog while it is shown, or null.
  QFileDialog* shownDialog() const;

 private:
  QPointer<QWidget> parent_;
  QPointer<QFileDialog> dialog_;  // owned by the window it belongs to
  std::string filter_;
  int filterIndex_ = 1;
  std::string initialPath_;  // taken when the dialog is first made
  std::string fileName_;
};

/// Keeps Qt's file dialog from reading or writing its history, shortcuts and
/// view state in the user's configuration (~/.config/QtProject.conf): the
/// program keeps nothing between runs. Called once, before any dialog.
void KeepNoDialogSettings();

/// "description|pattern|..." as Qt's name filters, one per type.
QStringList ToNameFilters(const std::string& filter);

/// Hides the window and leaves the event loop with the status; nothing of
/// the window is handled after that.
class QtProgramEnd : public ProgramEnd {
 public:
  void setWindow(QWidget* window) { window_ = window; }
  void End(int status) override;
  int status() const { return status_; }

 private:
  QPointer<QWidget> window_;
  int status_ = 0;
};
