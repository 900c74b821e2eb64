#include "output_files/delivery.h"

#include <cerrno>
#include <cstring>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"

namespace {

[[noreturn]] void FailCopy(const std::string& destination, std::string_view reason) {
  throw FileError(texts::kCannotWriteMacro, destination, reason);
}

native_file::FileFacts FactsAt(const Destination& destination, const std::string& path) {
  native_file::FileFacts facts;
  if (!native_file::FactsAt(path, facts)) {
    FailCopy(destination.path, native_file::LastErrorText());
  }
  return facts;
}

// What is at `target` now still is what the destination allows to replace.
// Returns false when it is the work file itself, which holds the macro.
bool CheckTarget(const Destination& destination, const std::string& target, const WorkFile& work) {
  const native_file::FileFacts facts = FactsAt(destination, target);
  using native_file::FileKind;
  switch (destination.rule) {
    case Destination::Rule::OwnFile:
      if (facts.kind == FileKind::Regular && facts.identity == work.identity()) return false;
      if (facts.kind != FileKind::Regular && facts.kind != FileKind::Link &&
          facts.kind != FileKind::Missing) {
        FailCopy(destination.path, NotAFileReason(facts.kind));
      }
      break;
    case Destination::Rule::ChosenExisting:
      if (facts.kind != FileKind::Regular || facts.identity != destination.identity) {
        FailCopy(destination.path, texts::kNotTheChosenFile);
      }
      if (facts.identity == work.identity()) return false;
      break;
    case Destination::Rule::ChosenNew:
      if (facts.kind != FileKind::Missing) FailCopy(destination.path, texts::kTakenSinceChosen);
      break;
  }
  if (native_file::IsReadOnlyFile(target)) FailCopy(destination.path, texts::kReadOnly);
  return true;
}

// Writes the macro beside `target` and moves it into place.
void ReplaceFile(WorkFile& work, const Destination& destination, const std::string& target) {
  std::string tempPath;
  std::FILE* temp = native_file::CreateBeside(target, tempPath);
  if (temp == nullptr) FailCopy(destination.path, native_file::LastErrorText());
  try {
    work.CopyTo(temp, destination.path);
    native_file::CopyPermissions(target, temp);
    if (std::fflush(temp) != 0) FailCopy(destination.path, std::strerror(errno));
    if (!native_file::SyncToDisk(temp)) FailCopy(destination.path, native_file::LastErrorText());
    std::FILE* closing = temp;
    temp = nullptr;
    if (std::fclose(closing) != 0) FailCopy(destination.path, std::strerror(errno));
    // Once more at the last moment: the chosen file may have been swapped
    // while the macro was written beside it.
    CheckTarget(destination, target, work);
    if (destination.rule == Destination::Rule::ChosenNew) {
      const native_file::PlaceResult placed = native_file::PlaceNew(tempPath, target);
      if (placed == native_file::PlaceResult::NameTaken) {
        FailCopy(destination.path, texts::kTakenSinceChosen);
      }
      if (placed == native_file::PlaceResult::Failed) {
        FailCopy(destination.path, native_file::LastErrorText());
      }
    } else if (!native_file::ReplaceWith(tempPath, target)) {
      FailCopy(destination.path, native_file::LastErrorText());
    }
  } catch (...) {
    if (temp != nullptr) std::fclose(temp);
    native_file::Remove(tempPath);
    throw;
  }
}

}  // namespace

Destination OwnDestination(const std::string& path) {
  Destination destination;
  destination.rule = Destination::Rule::OwnFile;
  destination.path = path;
  return destination;
}

Destination ChosenDestination(const std::string& path) {
  Destination destination;
  destination.path = path;
  native_file::FileFacts facts;
  if (!native_file::FactsAt(path, facts)) {
    destination.rule = Destination::Rule::ChosenNew;
    destination.refusal = native_file::LastErrorText();
    return destination;
  }
  if (facts.kind == native_file::FileKind::Missing) {
    destination.rule = Destination::Rule::ChosenNew;
    return destination;
  }
  destination.rule = Destination::Rule::ChosenExisting;
  if (facts.kind == native_file::FileKind::Link) {
    if (!native_file::Resolve(path, destination.target) ||
        !native_file::FactsAt(destination.target, facts)) {
      destination.refusal = texts::kLeadsNowhere;
      return destination;
    }
  } else if (!native_file::Resolve(path, destination.target)) {
    destination.refusal = native_file::LastErrorText();
    return destination;
  }
  if (facts.kind != native_file::FileKind::Regular) {
    destination.refusal = NotAFileReason(facts.kind);
    return destination;
  }
  destination.identity = facts.identity;
  return destination;
}

void DeliverMacro(WorkFile& work, const Destination& destination) {
  work.Flush();
  if (!destination.refusal.empty()) FailCopy(destination.path, destination.refusal);
  const std::string& target =
      destination.rule == Destination::Rule::ChosenExisting ? destination.target : destination.path;
  if (CheckTarget(destination, target, work)) {
    ReplaceFile(work, destination, target);
  } else {
    work.CopyTo(nullptr, destination.path);  // only checks that it holds the macro
  }
  work.Close();
}

void DeliverMacro(WorkFile& work, const std::string& path) {
  DeliverMacro(work, OwnDestination(path));
}
