/*
 * Keeps one file open and locked until Close or destruction, and remembers the bytes written to
 * it. The constructor opens the file inside a held folder, refuses whatever is not a regular file
 * with a single name, then locks and empties it. WriteLine appends to the file and to written_
 * alike. CheckedBytes later flushes, reads the file back and returns those bytes only if contents,
 * name and folder still match.
 */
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
    : path_(std::move(path)) {
  std::string folderPath;
  native_file::SplitPath(path_, folderPath, name_);
  if (folder == nullptr) {
    folder = std::make_shared<const native_file::HeldFolder>(folderPath);
    if (!folder->opened()) {
      throw FileError(texts::kCannotOpenWorkFile, path_, native_file::LastErrorText());
    }
  } else if (!folder->StillAtItsPath()) {
    throw FileError(texts::kCannotOpenWorkFile, path_, texts::kFolderMoved);
  }
  folder_ = std::move(folder);
  native_file::FileFacts facts;
  file_ = native_file::OpenOwnFile(*folder_, name_, facts);
  if (file_ == nullptr) {
    // What stands at the name says more than the system's word for it.
    const bool known = facts.kind != native_file::FileKind::Missing &&
                       facts.kind != native_file::FileKind::Regular;
    throw FileError(texts::kCannotOpenWorkFile, path_,
                    known ? std::string(NotAFileReason(facts.kind)) : native_file::LastErrorText());
  }
  std::string reason(WorkFileRefusal(facts));
  if (reason.empty()) {
    // The lock comes before the truncation, so a file locked elsewhere keeps its contents.
    const native_file::LockResult lock = native_file::TryLockExclusive(file_);
    if (lock == native_file::LockResult::HeldElsewhere) {
      reason = texts::kLockedByAnother;
    } else if (lock == native_file::LockResult::Failed || !native_file::Truncate(file_)) {
      reason = native_file::LastErrorText();
    }
  }
  // The destructor does not run when a constructor throws, so the file is closed here. The reason
  // was taken before, as closing may replace the system's last error.
  if (!reason.empty()) {
    std::fclose(file_);
    file_ = nullptr;
    throw FileError(texts::kCannotOpenWorkFile, path_, reason);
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
  // Handle and name are asked separately, since the name may by now lead to another file while the
  // handle keeps the first. The size must equal all that was written, so buffered bytes have to be
  // flushed beforehand.
  native_file::FileFacts open;
  native_file::FileFacts named;
  if (!native_file::FactsOf(file_, open) || !folder_->FactsAt(name_, named)) {
    throw FileError(texts::kCannotReadWorkFile, path_, native_file::LastErrorText());
  }
  if (open.identity != identity_ || named.kind != native_file::FileKind::Regular ||
      named.identity != identity_ || named.links != 1 || open.size != written_.size()) {
    FailChanged();
  }
}

const std::string& WorkFile::CheckedBytes() {
  Flush();
  CheckUnchanged();
  // One byte more than was written tells a file that grew.
  std::string found;
  if (!native_file::ReadFromStart(file_, written_.size() + 1, found)) {
    throw FileError(texts::kCannotReadWorkFile, path_, native_file::LastErrorText());
  }
  if (found != written_) FailChanged();
  // Asked again to catch a change made while the bytes were being read.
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
