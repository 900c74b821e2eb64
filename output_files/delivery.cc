#include "output_files/delivery.h"

#include <optional>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"

namespace {

[[noreturn]] void FailCopy(const std::string& destination, std::string_view reason) {
  throw FileError(texts::kCannotWriteMacro, destination, reason);
}

// What the last look at the destination's name found.
struct LastLook {
  bool workFile = false;                           // the work file itself, which holds the macro
  std::optional<native_file::FileIdentity> found;  // none: a free name
};

// What is at the destination's name now still is what the destination
// allows to replace, in the folder it was chosen in. For the program's own
// file, `earlier` is what stood at its name when its permissions were
// chosen, if anything.
LastLook CheckTarget(const Destination& destination, const WorkFile& work,
                     const native_file::FileFacts* earlier = nullptr) {
  const native_file::HeldFolder& folder = *destination.folder;
  if (!folder.StillAtItsPath()) FailCopy(destination.path, texts::kFolderMoved);
  native_file::FileFacts facts;
  if (!folder.FactsAt(destination.name, facts)) {
    FailCopy(destination.path, native_file::LastErrorText());
  }
  using native_file::FileKind;
  switch (destination.rule) {
    case Destination::Rule::OwnFile:
      if (facts.kind == FileKind::Regular && facts.identity == work.identity()) return {true, {}};
      if (facts.kind != FileKind::Regular && facts.kind != FileKind::Link &&
          facts.kind != FileKind::Missing) {
        FailCopy(destination.path, NotAFileReason(facts.kind));
      }
      if (earlier != nullptr &&
          (facts.kind != earlier->kind || facts.identity != earlier->identity)) {
        FailCopy(destination.path, texts::kNotTheChosenFile);
      }
      break;
    case Destination::Rule::ChosenExisting:
      if (facts.kind != FileKind::Regular || facts.identity != destination.file->facts().identity) {
        FailCopy(destination.path, texts::kNotTheChosenFile);
      }
      if (facts.identity == work.identity()) return {true, {}};
      break;
    case Destination::Rule::ChosenNew:
      if (facts.kind != FileKind::Missing) FailCopy(destination.path, texts::kTakenSinceChosen);
      break;
  }
  // A name found free is given in one step that never replaces: whatever is
  // put there since, read-only or not, is one put there after the choice.
  if (facts.kind == FileKind::Missing) return {};
  if (native_file::IsReadOnlyFile(folder, destination.name)) {
    FailCopy(destination.path, texts::kReadOnly);
  }
  return {false, facts.identity};
}

// Writes the macro into a new file in the destination's folder and moves it
// into place.
void ReplaceFile(const std::string& macro, const Destination& destination, const WorkFile& work) {
  native_file::NewFile file(*destination.folder);
  if (!file.created()) FailCopy(destination.path, native_file::LastErrorText());
  if (!native_file::Write(file.stream(), macro)) {
    FailCopy(destination.path, native_file::LastErrorText());
  }
  if (!file.Sync()) FailCopy(destination.path, native_file::LastErrorText());
  // Only now, with the macro in it and on the disk, may others get what the
  // final permissions give them.
  std::optional<native_file::HeldFile> held;
  std::optional<native_file::FileFacts> earlier;
  switch (destination.rule) {
    case Destination::Rule::ChosenExisting:
      file.TakePermissionsOf(*destination.file);
      break;
    case Destination::Rule::OwnFile:
      held.emplace(*destination.folder, destination.name);
      if (held->opened()) earlier = held->facts();
      if (earlier && earlier->kind == native_file::FileKind::Regular) {
        file.TakePermissionsOf(*held);
      } else {
        // Only a file is held on: a system may refuse to replace a name
        // whose end is open (Wine, for what a link leads to).
        held.reset();
        file.TakeNewFilePermissions();
      }
      break;
    case Destination::Rule::ChosenNew:
      file.TakeNewFilePermissions();
      break;
  }
  // Once more at the last moment: the chosen file may have been swapped
  // while the macro was written.
  const LastLook last = CheckTarget(destination, work, earlier ? &*earlier : nullptr);
  if (last.workFile) return;  // put there since, it holds the macro
  if (!last.found) {
    // A free name at the last look: nothing put there since is replaced.
    const native_file::PlaceResult placed = file.PlaceNew(destination.name);
    if (placed == native_file::PlaceResult::NameTaken) {
      FailCopy(destination.path, texts::kTakenSinceChosen);
    }
    if (placed == native_file::PlaceResult::Failed) {
      FailCopy(destination.path, native_file::LastErrorText());
    }
  } else {
    switch (file.Replace(destination.name, *last.found)) {
      case native_file::ReplaceResult::Replaced:
        break;
      case native_file::ReplaceResult::NotTheFileMeant:
        if (file.keptAs().empty()) FailCopy(destination.path, texts::kNotTheChosenFile);
        FailCopy(destination.path, std::string(texts::kNotTheChosenFile) + "; " +
                                       std::string(texts::kKeptAs) + " " + Quoted(file.keptAs()));
      case native_file::ReplaceResult::NewFileGone:
        FailCopy(destination.path, texts::kReplacedAfterWritten);
      case native_file::ReplaceResult::Failed:
        FailCopy(destination.path, native_file::LastErrorText());
    }
  }
  if (!file.IsAt(destination.name)) {
    // The file it replaced stays where the replace put it, and is named.
    if (file.earlierKeptAs().empty()) FailCopy(destination.path, texts::kReplacedAfterWritten);
    FailCopy(destination.path, std::string(texts::kReplacedAfterWritten) + "; " +
                                   std::string(texts::kEarlierKeptAs) + " " +
                                   Quoted(file.earlierKeptAs()));
  }
  file.RemoveEarlier();
}

}  // namespace

Destination OwnDestination(const std::string& path,
                           std::shared_ptr<const native_file::HeldFolder> folder) {
  Destination destination;
  destination.rule = Destination::Rule::OwnFile;
  destination.path = path;
  std::string folderPath;
  native_file::SplitPath(path, folderPath, destination.name);
  if (folder == nullptr || folder->path() != folderPath) {
    folder = std::make_shared<const native_file::HeldFolder>(folderPath);
  }
  if (!folder->opened()) destination.refusal = native_file::LastErrorText();
  destination.folder = std::move(folder);
  return destination;
}

Destination ChosenDestination(const std::string& path) {
  Destination destination;
  destination.path = path;
  native_file::FileFacts facts;
  if (!native_file::FactsAt(path, facts)) {
    destination.rule = Destination::Rule::ChosenNew;
    destination.refusal = native_file::LastErrorText();
    destination.unknown = true;
    return destination;
  }
  if (native_file::LinkMadeByAnother(path)) {
    destination.rule = Destination::Rule::ChosenExisting;
    destination.refusal = texts::kLinkByAnother;
    destination.notToAsk = true;
    return destination;
  }
  std::string target = path;
  if (facts.kind == native_file::FileKind::Missing) {
    destination.rule = Destination::Rule::ChosenNew;
  } else {
    destination.rule = Destination::Rule::ChosenExisting;
    if (facts.kind == native_file::FileKind::Link) {
      if (!native_file::Resolve(path, target) || !native_file::FactsAt(target, facts)) {
        destination.refusal = texts::kLeadsNowhere;
        return destination;
      }
    }
    if (facts.kind != native_file::FileKind::Regular) {
      destination.refusal = NotAFileReason(facts.kind);
      return destination;
    }
  }
  std::string folderPath;
  native_file::SplitPath(target, folderPath, destination.name);
  auto folder = std::make_shared<const native_file::HeldFolder>(folderPath);
  if (!folder->opened()) {
    destination.refusal = native_file::LastErrorText();
    return destination;
  }
  destination.folder = folder;
  if (destination.rule == Destination::Rule::ChosenExisting) {
    // The file itself from now on: whatever is put at its name meanwhile,
    // this one is what the user was asked about.
    auto file = std::make_shared<const native_file::HeldFile>(*folder, destination.name);
    if (!file->opened()) {
      destination.refusal = native_file::LastErrorText();
    } else if (file->facts().kind != native_file::FileKind::Regular ||
               file->facts().identity != facts.identity) {
      destination.refusal = texts::kNotTheChosenFile;
    }
    destination.file = std::move(file);
  }
  return destination;
}

void DeliverMacro(WorkFile& work, const Destination& destination) {
  work.Flush();
  if (!destination.refusal.empty()) FailCopy(destination.path, destination.refusal);
  const std::string& macro = work.CheckedBytes();
  if (!CheckTarget(destination, work).workFile) ReplaceFile(macro, destination, work);
  work.Close();
}

void DeliverMacro(WorkFile& work, const std::string& path) {
  DeliverMacro(work, OwnDestination(path, work.folder()));
}
