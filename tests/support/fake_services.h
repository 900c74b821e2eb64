// Platform services answered by the test instead of a person.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "output_files/services.h"
#include "tests/support/temp_folder.h"

// One call of FakeMessages::Show, kept so a test can check wording, icon and buttons afterwards.
struct ShownMessage {
  std::string text;
  MessageIcon icon;
  MessageButtons buttons;
};

// Records every message in call order and answers questions from a queue that the test fills
// beforehand.
class FakeMessages : public MessageBoxes {
 public:
  MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override {
    shown.push_back({text, icon, buttons});
    // A plain notice takes nothing from the queue, so tests queue answers for questions alone.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // The message is already in `shown` when this throws, so an unplanned question can still be
    // inspected.
    if (answers.empty()) throw std::logic_error("unexpected question: " + text);
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<ShownMessage> shown;
  std::deque<MessageAnswer> answers;  // for Yes/No questions, in order
};

// Keeps what the caller sets up and copies the test's planned pick into `fileName` when shown.
class FakeSaveDialog : public SaveDialog {
 public:
  void SetFilter(const std::string& value) override { filter = value; }
  void SetFilterIndex(int index) override { filterIndex = index; }
  void SetInitialPath(const std::string& path) override { initialPath = path; }
  void ShowSave() override {
    ++timesShown;
    // The attempt is counted before the throw, and `fileName` keeps its earlier value. `failNext`
    // stays set until the test clears it.
    if (failNext) throw std::runtime_error("the dialog cannot be shown");
    // An empty pick overwrites an earlier one, so cancelling a second showing leaves no stale name
    // behind.
    fileName = nextFileName;
  }
  std::string FileName() const override { return fileName; }

  std::string nextFileName;  // what the user picks; empty means cancel
  bool failNext = false;
  std::string filter;
  int filterIndex = 0;
  std::string initialPath;
  int timesShown = 0;
  std::string fileName;
};

class FakeProgramFolder : public ProgramFolder {
 public:
  /// `dataFolder`: the user's data folder; "" for none.
  explicit FakeProgramFolder(std::string folder, std::string dataFolder = {})
      : folder_(std::move(folder)), dataFolder_(std::move(dataFolder)) {}
  std::string Path() const override { return folder_; }
  std::string DataFolderPath() const override { return dataFolder_; }

 private:
  std::string folder_;
  std::string dataFolder_;
};

class FakeProgramEnd : public ProgramEnd {
 public:
  // Returns to the caller instead of ending the process, so the code after the call still runs
  // under test.
  void End(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

/// A program folder of its own and a fake of every platform service, as the
/// commands and the window take them.
struct FakePlatform {
  Services services() { return Services{messages, dialog, programFolder, end}; }
  std::string Dat() const { return folder.File("MySettings.dat"); }
  std::string Bas() const { return folder.File("MySettings.bas"); }

  TempFolder folder;
  FakeMessages messages;
  FakeSaveDialog dialog;
  // Members are initialized in declaration order, so `folder` must stay declared above this one,
  // which reads its path.
  FakeProgramFolder programFolder{folder.path()};
  FakeProgramEnd end;
};
