#include "output_files/work_file.h"

#include <array>
#include <cstring>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"

std::string_view WorkFileRefusal(const native_file::FileFacts& facts) {
  if (facts.kind != native_file::FileKind::Regular) return NotAFileReason(facts.kind);
  if (facts.links != 1) return texts::kHasOtherNames;
  return {};
}

WorkFile::WorkFile(std::string path, std::shared_ptr<const native_file::HeldFolder> folder)
    : WorkFile(std::move(path), std::move(folder), nullptr) {}

std::unique_ptr<WorkFile> WorkFile::InProgramFolder(
    std::string path, std::shared_ptr<const native_file::HeldFolder> folder, std::string& why) {
  why.clear();
  // Not make_unique: the constructor that may leave the file closed is private.
  std::unique_ptr<WorkFile> work(new WorkFile(std::move(path), std::move(folder), &why));
  if (!why.empty()) work.reset();
  return work;
}

namespace {

using native_file::Owner;

/// Whether only this user and root may write the folder of `facts`; where
/// the system does not tell owners apart, the folder is taken as it always
/// was, and only what can be tried decides.
bool OnlyUserAndRootMayWrite(const native_file::FileFacts& facts) {
  if (facts.owner == Owner::Untold) return true;
  const bool ownedSo = facts.owner == Owner::ThisUser || facts.owner == Owner::Root;
  return ownedSo && (facts.mode & 022u) == 0;
}

}  // namespace

void WorkFile::Refuse(std::string_view reason, std::string* why) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (why == nullptr) throw FileError(texts::kCannotOpenWorkFile, path_, reason);
  *why = reason;
}

WorkFile::WorkFile(std::string path, std::shared_ptr<const native_file::HeldFolder> folder,
                   std::string* why)
    : path_(std::move(path)) {
  Open(std::move(folder), why);
}

void WorkFile::Open(std::shared_ptr<const native_file::HeldFolder> folder, std::string* why) {
  std::string folderPath;
  native_file::SplitPath(path_, folderPath, name_);
  const bool foundNow = folder == nullptr;
  if (foundNow) folder = std::make_shared<const native_file::HeldFolder>(folderPath);
  if (!folder->opened()) return Refuse(native_file::LastErrorText(), why);
  // A folder moved since it was found at start is said so, wherever else
  // the files could go; one found just now was found at its path.
  if (!foundNow && !folder->StillAtItsPath()) return Refuse(texts::kFolderMoved, nullptr);
  folder_ = std::move(folder);
  const bool mayYield = why != nullptr;
  const bool root = native_file::RunsAsRoot();
  // Where only this user and root may write the folder, what is found there
  // is theirs to mend: a hostile file is refused rather than avoided.
  bool privateFolder = true;
  if (mayYield) {
    native_file::FileFacts facts;
    if (!folder_->Facts(facts) || !folder_->MayMakeFiles()) {
      return Refuse(native_file::LastErrorText(), why);
    }
    privateFolder = OnlyUserAndRootMayWrite(facts);
    native_file::FileFacts macro;
    if (!privateFolder && !root && folder_->FactsAt(std::string(texts::kDefaultMacroName), macro) &&
        macro.kind != native_file::FileKind::Missing && macro.owner != Owner::ThisUser) {
      return Refuse(texts::kAnotherUsersMacro, why);
    }
  }
  std::string* const avoid = privateFolder ? nullptr : why;
  native_file::FileFacts facts;
  file_ = native_file::OpenOwnFile(*folder_, name_, facts);
  if (file_ == nullptr) {
    // What stands at the name says more than the system's word for it.
    const bool known = facts.kind != native_file::FileKind::Missing &&
                       facts.kind != native_file::FileKind::Regular;
    if (known) return Refuse(NotAFileReason(facts.kind), avoid);
    return Refuse(native_file::LastErrorText(), why);
  }
  if (const std::string_view refusal = WorkFileRefusal(facts); !refusal.empty()) {
    return Refuse(refusal, avoid);
  }
  const bool hers = facts.owner == Owner::ThisUser || facts.owner == Owner::Untold ||
                    (facts.owner == Owner::Root && privateFolder);
  if (mayYield && !root && !hers) return Refuse(texts::kAnotherUsersFile, why);
  const native_file::LockResult lock = native_file::TryLockExclusive(file_);
  if (lock == native_file::LockResult::HeldElsewhere) {
    // A file that only its owner could open is held by a second copy of
    // hers; one that others could open may be held by anyone, and so may
    // one whose owner the system does not tell.
    const bool openToOthers = (facts.mode & 066u) != 0 || facts.owner == Owner::Untold;
    if (openToOthers && why != nullptr) return Refuse(texts::kOpenToOthers, why);
    return Refuse(texts::kLockedByAnother, nullptr);
  }
  if (lock == native_file::LockResult::Failed ||
      (facts.owner == Owner::ThisUser && !native_file::KeepToOwner(file_)) ||
      !native_file::Truncate(file_)) {
    return Refuse(native_file::LastErrorText(), nullptr);
  }
  identity_ = facts.identity;
}

WorkFile::~WorkFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void WorkFile::WriteLine(std::string_view first, std::string_view second) {
  std::array<char, 256> buffer;
  // Two more for CR and LF: pieces of 100 and 154 bytes make 256 and fit the stack buffer; one
  // byte more goes to the heap.
  const std::size_t size = first.size() + second.size() + 2;
  std::string heap;
  char* line = buffer.data();
  if (size > buffer.size()) {
    heap.resize(size);
    line = heap.data();
  }
  // An empty piece may have no storage at all: copy only what is there.
  if (!first.empty()) std::memcpy(line, first.data(), first.size());
  if (!second.empty()) std::memcpy(line + first.size(), second.data(), second.size());
  line[size - 2] = '\r';
  line[size - 1] = '\n';
  if (!native_file::Write(file_, std::string_view(line, size))) FailWrite();
  // Reached only after a successful write, so written_ never takes in a line whose write was
  // reported as failed.
  written_.append(line, size);
}

void WorkFile::Flush() {
  if (!native_file::Flush(file_)) FailWrite();
}

void WorkFile::CheckUnchanged() {
  if (!folder_->StillAtItsPath()) {
    throw FileError(texts::kCannotCopyWorkFile, path_, texts::kFolderMoved);
  }
  native_file::FileFacts named;
  if (!folder_->FactsAt(name_, named)) {
    throw FileError(texts::kCannotReadWorkFile, path_, native_file::LastErrorText());
  }
  if (named.kind != native_file::FileKind::Regular || named.identity != identity_ ||
      named.links != 1) {
    FailChanged();
  }
}

const std::string& WorkFile::CheckedBytes() {
  Flush();
  // Read through the file's own handle, then looked at: what a look before
  // the read could find (another file at the name, a moved folder), the
  // look after it finds too. One byte more than was written is asked for,
  // so the read also tells a file of another size.
  std::string found;
  if (!native_file::ReadFromStart(file_, written_.size() + 1, found)) {
    throw FileError(texts::kCannotReadWorkFile, path_, native_file::LastErrorText());
  }
  if (found != written_) FailChanged();
  CheckUnchanged();
  return written_;
}

void WorkFile::Close() {
  std::FILE* file = file_;
  // Cleared first, so that the destructor does not close it again when FailWrite throws.
  file_ = nullptr;
  if (!native_file::Close(file)) FailWrite();
}

void WorkFile::FailWrite() {
  throw FileError(texts::kCannotWriteWorkFile, path_, native_file::LastErrorText());
}

void WorkFile::FailChanged() {
  throw FileError(texts::kCannotCopyWorkFile, path_, texts::kChangedByAnother);
}
