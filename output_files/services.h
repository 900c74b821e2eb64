// Platform services the commands call. The program supplies the real ones;
// tests answer them without a person.
#pragma once

#include <memory>
#include <string>

namespace native_file {
class HeldFolder;
}

enum class MessageIcon { Information, Exclamation, Question, Critical };
enum class MessageButtons { Ok, YesNo };  // Yes is the default of YesNo
enum class MessageAnswer { Ok, Yes, No };

/// Modal message boxes, captioned with the application title.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) = 0;
};

/// The Save dialog, one for the window's whole life. The caller sets the file
/// types and the preselected one, shows it, then reads the chosen full path
/// (empty when nothing was chosen). Any member may throw to report a failure.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  /// Types as "description|pattern|description|pattern...".
  virtual void SetFilter(const std::string& filter) = 0;
  /// Counted from 1.
  virtual void SetFilterIndex(int index) = 0;
  /// Where the dialog first opens: the folder of `path`, with its name
  /// filled in. Set before the first ShowSave; later shows keep the user's
  /// last choice.
  virtual void SetInitialPath(const std::string& path) = 0;
  /// Shows the dialog modally; asks no overwrite question and adds no extension.
  virtual void ShowSave() = 0;
  virtual std::string FileName() const = 0;
};

/// The folder that holds the program's executable.
class ProgramFolder {
 public:
  virtual ~ProgramFolder() = default;
  virtual std::string Path() const = 0;
  /// The folder itself, held since it was found; null when it is to be
  /// opened at Path() when the work file is.
  virtual std::shared_ptr<const native_file::HeldFolder> Held() const { return nullptr; }
  /// The user's own folder for the program's files, used when the program's
  /// folder cannot hold them for her alone; "" when there is none.
  virtual std::string DataFolderPath() const { return {}; }
};

/// Ends the program at once with `status`: no further event is handled.
class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  virtual void End(int status) = 0;
};

struct Services {
  MessageBoxes& messages;
  SaveDialog& saveDialog;
  const ProgramFolder& programFolder;
  ProgramEnd& programEnd;
};
