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
// chosen, if anything. `folderJustFound`: the folder was found at its path
// a moment ago, with nothing done since.
LastLook CheckTarget(const Destination& destination, const WorkFile& work,
                     const native_file::FileFacts* earlier = nullptr,
                     bool folderJustFound = false) {
  const native_file::HeldFolder& folder = *destination.folder;
  if (!folderJustFound && !folder.StillAtItsPath()) FailCopy(destination.path, texts::kFolderMoved);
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
  if (native_file::IsReadOnlyFile(folder, destination.name, facts)) {
    FailCopy(destination.path, texts::kReadOnly);
  }
  return {false, facts.identity};
}

// `reason`, followed by where the earlier file and another's file that the
// replace took out are kept, if it left any.
std::string WithWhereKept(std::string_view reason, const native_file::NewFile& file) {
  std::string text(reason);
  if (!file.earlierKeptAs().empty()) {
    text += "; " + std::string(texts::kEarlierKeptAs) + " " + Quoted(file.earlierKeptAs());
  }
  if (!file.keptAs().empty()) {
    text += "; " + std::string(texts::kKeptAs) + " " + Quoted(file.keptAs());
  }
  return text;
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
        FailCopy(destination.path, WithWhereKept(texts::kNotTheChosenFile, file));
      case native_file::ReplaceResult::EarlierNotPutBack:
        FailCopy(destination.path, WithWhereKept(std::string(texts::kNotTheChosenFile) + "; " +
                                                     std::string(texts::kEarlierNotPutBack),
                                                 file));
      case native_file::ReplaceResult::NewFileGone:
        FailCopy(destination.path, texts::kReplacedAfterWritten);
      case native_file::ReplaceResult::Failed:
        FailCopy(destination.path, native_file::LastErrorText());
    }
  }
  if (!file.IsAt(destination.name)) {
    // The earlier file, still under the new file's temporary name, stays there.
    FailCopy(destination.path, WithWhereKept(texts::kReplacedAfterWritten, file));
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

Destination ChosenDestination(const std::string& path, const OwnFiles& own) {
  Destination destination;
  destination.path = path;
  destination.rule = Destination::Rule::ChosenNew;
  // One walk by handle: the folder it ends in is the one every later step
  // looks in, whatever the path leads to meanwhile.
  native_file::WalkedName end;
  switch (native_file::WalkToName(path, end)) {
    case native_file::WalkResult::Reached:
      break;
    case native_file::WalkResult::LinkByAnother:
      destination.rule = Destination::Rule::ChosenExisting;
      destination.refusal = texts::kLinkByAnother;
      return destination;
    case native_file::WalkResult::NoFolder:
      destination.refusal = native_file::LastErrorText();
      return destination;
    case native_file::WalkResult::Failed:
      destination.refusal = native_file::LastErrorText();
      destination.unknown = true;
      return destination;
  }
  const native_file::FileFacts& facts = end.facts;
  if (facts.kind != native_file::FileKind::Missing || end.throughLink) {
    destination.rule = Destination::Rule::ChosenExisting;
    if (facts.kind == native_file::FileKind::Missing) {
      destination.refusal = texts::kLeadsNowhere;
    } else if (facts.kind != native_file::FileKind::Regular) {
      destination.refusal = NotAFileReason(facts.kind);
    } else if (own.program && facts.identity == *own.program) {
      destination.refusal = texts::kIsTheProgram;
    } else if (own.workFile && facts.identity == *own.workFile) {
      destination.refusal = texts::kIsTheWorkFile;
    }
    if (!destination.refusal.empty()) return destination;
  }
  destination.folder = end.folder;
  destination.name = end.name;
  if (destination.rule == Destination::Rule::ChosenExisting) {
    // The file itself from now on: whatever is put at its name meanwhile,
    // this one is what the user was asked about.
    auto file = std::make_shared<const native_file::HeldFile>(*end.folder, destination.name);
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
  // The work file's check has just found its folder at its path: where the
  // macro goes into that same folder, that look answers for both.
  const bool folderJustFound = destination.folder == work.folder();
  if (!CheckTarget(destination, work, nullptr, folderJustFound).workFile) {
    ReplaceFile(macro, destination, work);
  }
  work.Close();
}

void DeliverMacro(WorkFile& work, const std::string& path) {
  DeliverMacro(work, OwnDestination(path, work.folder()));
}
