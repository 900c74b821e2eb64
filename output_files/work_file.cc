#include "output_files/work_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"

namespace {

// FNV-1a, 64 bits: enough to tell a foreign change from the bytes written.
constexpr std::uint64_t kChecksumStart = 14695981039346656037ULL;

std::uint64_t AddToChecksum(std::uint64_t sum, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    sum = (sum ^ static_cast<unsigned char>(data[i])) * 1099511628211ULL;
  }
  return sum;
}

}  // namespace

std::string_view WorkFileRefusal(const native_file::FileFacts& facts) {
  if (facts.kind != native_file::FileKind::Regular) return NotAFileReason(facts.kind);
  if (facts.links != 1) return texts::kHasOtherNames;
  return {};
}

WorkFile::WorkFile(std::string path) : path_(std::move(path)), checksum_(kChecksumStart) {
  native_file::FileFacts facts;
  file_ = native_file::OpenOwnFile(path_, facts);
  if (file_ == nullptr) {
    // What stands at the name says more than the system's word for it.
    const bool known = facts.kind != native_file::FileKind::Missing &&
                       facts.kind != native_file::FileKind::Regular;
    throw FileError(texts::kCannotOpenWorkFile, path_,
                    known ? std::string(NotAFileReason(facts.kind)) : native_file::LastErrorText());
  }
  std::string reason(WorkFileRefusal(facts));
  if (reason.empty()) {
    const native_file::LockResult lock = native_file::TryLockExclusive(file_);
    if (lock == native_file::LockResult::HeldElsewhere) {
      reason = texts::kLockedByAnother;
    } else if (lock == native_file::LockResult::Failed || !native_file::Truncate(file_)) {
      reason = native_file::LastErrorText();
    }
  }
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
  if (std::fwrite(line, 1, size, file_) != size) FailWrite();
  written_ += size;
  checksum_ = AddToChecksum(checksum_, line, size);
}

void WorkFile::Flush() {
  if (std::fflush(file_) != 0) FailWrite();
}

void WorkFile::CheckUnchanged() {
  native_file::FileFacts open;
  native_file::FileFacts named;
  if (!native_file::FactsOf(file_, open) || !native_file::FactsAt(path_, named)) {
    throw FileError(texts::kCannotReadWorkFile, path_, native_file::LastErrorText());
  }
  if (open.identity != identity_ || named.kind != native_file::FileKind::Regular ||
      named.identity != identity_ || named.links != 1 || open.size != written_) {
    FailChanged();
  }
}

void WorkFile::CopyTo(std::FILE* out, const std::string& outPath) {
  Flush();
  CheckUnchanged();
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    throw FileError(texts::kCannotReadWorkFile, path_, std::strerror(errno));
  }
  std::array<char, 16384> chunk;
  std::uint64_t left = written_;
  std::uint64_t checksum = kChecksumStart;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    const std::size_t got = std::fread(chunk.data(), 1, want, file_);
    if (got == 0) {
      if (std::ferror(file_)) {
        throw FileError(texts::kCannotReadWorkFile, path_, std::strerror(errno));
      }
      FailChanged();  // shorter than what was written
    }
    checksum = AddToChecksum(checksum, chunk.data(), got);
    if (out != nullptr && std::fwrite(chunk.data(), 1, got, out) != got) {
      throw FileError(texts::kCannotWriteMacro, outPath, std::strerror(errno));
    }
    left -= got;
  }
  if (checksum != checksum_) FailChanged();
  CheckUnchanged();
}

void WorkFile::Close() {
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) FailWrite();
}

void WorkFile::FailWrite() {
  throw FileError(texts::kCannotWriteWorkFile, path_, std::strerror(errno));
}

void WorkFile::FailChanged() {
  throw FileError(texts::kCannotCopyWorkFile, path_, texts::kChangedByAnother);
}
