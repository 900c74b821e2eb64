#include "output_files/commands.h"

#include <filesystem>
#include <stdexcept>

#include "macro_writer/write_macro.h"
#include "output_files/delivery.h"
#include "output_files/paths.h"
#include "output_files/texts.h"

MacroCommands::MacroCommands(Services services) : services_(services) {}

MacroCommands::~MacroCommands() = default;

std::string MacroCommands::mstrFilePath(const std::string& fileName) const {
  return JoinFolderPath(services_.programFolder.Path(), fileName, kPathSeparator);
}

bool MacroCommands::OpenWorkFile() {
  if (ended_) return false;
  try {
    mintFileNum = std::make_unique<WorkFile>(mstrFilePath(std::string(texts::kWorkFileName)));
    return true;
  } catch (const std::exception& failure) {
    ReportFailure(failure);
    return false;
  }
}

void MacroCommands::mnuWriteClick(const MacroSettings& choices) {
  if (ended_) return;
  WriteMacroAndDeliver(choices);
}

void MacroCommands::mnuSaveasClick(const MacroSettings& choices) {
  if (ended_) return;
  std::string chosen = GetSaveAsFileName();
  if (chosen.empty()) return;
  mstrSaveAsFile = std::move(chosen);
  WriteMacroAndDeliver(choices);
}

void MacroCommands::mnuExitClick() {
  if (ended_) return;
  services_.messages.Show(std::string(texts::kNotWritten), MessageIcon::Exclamation,
                          MessageButtons::Ok);
  End(0);
}

void MacroCommands::FormUnload() {
  if (ended_) return;
  End(0);
}

std::string MacroCommands::GetSaveAsFileName() {
  std::string result;
  try {
    SaveDialog& dialog = services_.saveDialog;
    dialog.SetFilter(std::string(texts::kSaveFilter));
    dialog.SetFilterIndex(texts::kSaveFilterIndex);
    dialog.ShowSave();
    std::string chosen = dialog.FileName();
    if (!chosen.empty()) {
      const std::filesystem::path path(reinterpret_cast<const char8_t*>(chosen.c_str()));
      if (!std::filesystem::exists(path) ||
          services_.messages.Show(std::string(texts::kReplaceExisting), MessageIcon::Question,
                                  MessageButtons::YesNo) == MessageAnswer::Yes) {
        result = std::move(chosen);
      }
    }
  } catch (...) {
    // Any failure of this step means: no destination, and nothing said.
    result.clear();
  }
  mstrSaveAsFile.clear();
  return result;
}

void MacroCommands::WriteMacroAndDeliver(const MacroSettings& choices) {
  try {
    if (!mintFileNum) throw std::logic_error("the work file is not open");
    WriteMacro(choices, *mintFileNum);
    const std::string destination = mstrSaveAsFile.empty()
                                        ? mstrFilePath(std::string(texts::kDefaultMacroName))
                                        : mstrSaveAsFile;
    DeliverMacro(*mintFileNum, destination);
    mintFileNum.reset();
    services_.messages.Show(std::string(texts::kWrittenTo) + destination, MessageIcon::Information,
                            MessageButtons::Ok);
    End(0);
  } catch (const std::exception& failure) {
    ReportFailure(failure);
  }
}

void MacroCommands::ReportFailure(const std::exception& failure) {
  mintFileNum.reset();
  services_.messages.Show(failure.what(), MessageIcon::Critical, MessageButtons::Ok);
  End(1);
}

void MacroCommands::End(int status) {
  mintFileNum.reset();
  ended_ = true;
  services_.programEnd.End(status);
}
