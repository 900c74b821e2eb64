#include "output_files/commands.h"

#include <algorithm>
#include <stdexcept>

#include "macro_writer/write_macro.h"
#include "output_files/delivery.h"
#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/paths.h"
#include "output_files/program_folder.h"
#include "output_files/texts.h"

MacroCommands::MacroCommands(Services services) : services_(services) {}

MacroCommands::~MacroCommands() = default;

std::string MacroCommands::mstrFilePath(const std::string& fileName) const {
  return JoinFolderPath(filesFolder_.empty() ? services_.programFolder.Path() : filesFolder_,
                        fileName, kPathSeparator);
}

std::unique_ptr<WorkFile> MacroCommands::WorkFileWhereItMayBe() {
  const std::string workName(texts::kWorkFileName);
  const std::string inProgramFolder = mstrFilePath(workName);
  std::string why;
  std::unique_ptr<WorkFile> work =
      WorkFile::InProgramFolder(inProgramFolder, services_.programFolder.Held(), why);
  if (work) return work;
  const std::string dataFolder = services_.programFolder.DataFolderPath();
  if (dataFolder.empty()) throw FileError(texts::kCannotOpenWorkFile, inProgramFolder, why);
  const std::string inDataFolder = JoinFolderPath(dataFolder, workName, kPathSeparator);
  // Both folders and why neither holds the files.
  const auto neither = [&](std::string_view dataWhy) {
    return std::runtime_error(FailureText(texts::kCannotOpenWorkFile, inProgramFolder, why) +
                              std::string(texts::kNorIn) + " " + Quoted(inDataFolder) + ": " +
                              std::string(dataWhy));
  };
  std::string dataWhy;
  std::shared_ptr<const native_file::HeldFolder> held = HoldDataFolder(dataFolder, dataWhy);
  if (held == nullptr) throw neither(dataWhy);
  try {
    work = std::make_unique<WorkFile>(inDataFolder, std::move(held));
  } catch (const FileError& failure) {
    throw neither(failure.reason());
  }
  filesFolder_ = dataFolder;
  return work;
}

bool MacroCommands::OpenWorkFile() {
  if (ended_) return false;
  try {
    mintFileNum = WorkFileWhereItMayBe();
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
  Destination chosen = GetSaveAsFileName();
  if (chosen.path.empty()) return;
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

namespace {

bool HasControlCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

Destination MacroCommands::GetSaveAsFileName() {
  Destination result;
  try {
    SaveDialog& dialog = services_.saveDialog;
    dialog.SetFilter(std::string(texts::kSaveFilter));
    dialog.SetFilterIndex(texts::kSaveFilterIndex);
    dialog.ShowSave();
    std::string chosen = dialog.FileName();
    if (!chosen.empty()) {
      if (HasControlCharacter(chosen)) throw std::invalid_argument("a control character");
      // Not the name of the file the user saw, but its decoded spelling:
      // it could make a new file beside the one shown.
      if (!IsShowableName(chosen)) throw std::invalid_argument("a name that cannot be shown");
      chosen = native_file::Absolute(chosen);
      // Taken before the question, in one look at the name: the file the
      // user is asked about is the one that will be replaced, whatever is
      // put at its name meanwhile, and a name found free is never asked
      // about. A link that leads nowhere is a name that exists, and is asked
      // about.
      OwnFiles own;
      native_file::FileIdentity program;
      if (native_file::ExecutableIdentity(program)) own.program = program;
      if (mintFileNum) own.workFile = mintFileNum->identity();
      Destination found = ChosenDestination(chosen, own);
      const bool isNew = found.rule == Destination::Rule::ChosenNew;
      if (found.unknown) throw std::runtime_error("cannot be tested");
      // What may not be written is refused without a question.
      if (isNew || !found.refusal.empty() ||
          services_.messages.Show(std::string(texts::kReplaceExisting), MessageIcon::Question,
                                  MessageButtons::YesNo) == MessageAnswer::Yes) {
        result = std::move(found);
      }
    }
  } catch (...) {
    // Any failure of this step means: no destination, and nothing said.
    result = Destination{};
  }
  mstrSaveAsFile = Destination{};
  return result;
}

void MacroCommands::WriteMacroAndDeliver(const MacroSettings& choices) {
  try {
    if (!mintFileNum) throw std::logic_error("the work file is not open");
    WriteMacro(choices, *mintFileNum);
    const Destination destination =
        mstrSaveAsFile.path.empty()
            ? OwnDestination(mstrFilePath(std::string(texts::kDefaultMacroName)),
                             mintFileNum->folder())
            : mstrSaveAsFile;
    DeliverMacro(*mintFileNum, destination);
    mintFileNum.reset();
    services_.messages.Show(std::string(texts::kWrittenTo) + destination.path,
                            MessageIcon::Information, MessageButtons::Ok);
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
