#include "output_files/work_file.h"

#include <array>
#include <cstring>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"

namespace {

[[noreturn]] void FailOpen(const std::string& path) {
  throw FileError(texts::kCannotOpenWorkFile, path, native_file::LastErrorText());
}

}  // namespace

WorkFile::WorkFile(std::string path) : path_(std::move(path)) {
  std::FILE* created = native_file::Open(path_, "ab");
  if (created == nullptr) FailOpen(path_);
  if (std::fclose(created) != 0) FailOpen(path_);

  // "r+b" does not truncate: the lock must be held before the file is emptied.
  file_ = native_file::Open(path_, "r+b");
  if (file_ == nullptr) FailOpen(path_);
  const native_file::LockResult lock = native_file::TryLockExclusive(file_);
  if (lock != native_file::LockResult::Taken || !native_file::Truncate(file_)) {
    const std::string reason = lock == native_file::LockResult::HeldElsewhere
                                   ? std::string(texts::kHeldByOtherCopy)
                                   : native_file::LastErrorText();
    std::fclose(file_);
    file_ = nullptr;
    throw FileError(texts::kCannotOpenWorkFile, path_, reason);
  }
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
}

void WorkFile::Flush() {
  if (std::fflush(file_) != 0) FailWrite();
}

void WorkFile::CopyTo(std::FILE* out, const std::string& outPath) {
  Flush();
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    throw FileError(texts::kCannotReadWorkFile, path_, std::strerror(errno));
  }
  std::array<char, 16384> chunk;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file_);
    if (got > 0 && std::fwrite(chunk.data(), 1, got, out) != got) {
      throw FileError(texts::kCannotWriteMacro, outPath, std::strerror(errno));
    }
    if (got < chunk.size()) break;
  }
  if (std::ferror(file_)) throw FileError(texts::kCannotReadWorkFile, path_, std::strerror(errno));
}

void WorkFile::Close() {
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) FailWrite();
}

void WorkFile::FailWrite() {
  throw FileError(texts::kCannotWriteWorkFile, path_, std::strerror(errno));
}
