#include "output_files/delivery.h"

#include <cerrno>
#include <cstring>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"

namespace {

[[noreturn]] void FailCopy(const std::string& destination, const std::string& reason) {
  throw FileError(texts::kCannotWriteMacro, destination, reason);
}

// Writes the macro beside `target` and moves it into place.
void ReplaceFile(WorkFile& work, const std::string& destination, const std::string& target) {
  if (native_file::IsReadOnlyFile(target)) FailCopy(destination, std::string(texts::kReadOnly));

  std::string tempPath;
  std::FILE* temp = native_file::CreateBeside(target, tempPath);
  if (temp == nullptr) FailCopy(destination, native_file::LastErrorText());
  try {
    work.CopyTo(temp, destination);
    native_file::CopyPermissions(target, temp);
    if (std::fflush(temp) != 0) FailCopy(destination, std::strerror(errno));
    if (!native_file::SyncToDisk(temp)) FailCopy(destination, native_file::LastErrorText());
    std::FILE* closing = temp;
    temp = nullptr;
    if (std::fclose(closing) != 0) FailCopy(destination, std::strerror(errno));
    if (!native_file::ReplaceWith(tempPath, target)) {
      FailCopy(destination, native_file::LastErrorText());
    }
  } catch (...) {
    if (temp != nullptr) std::fclose(temp);
    native_file::Remove(tempPath);
    throw;
  }
}

}  // namespace

void DeliverMacro(WorkFile& work, const std::string& destination) {
  work.Flush();
  if (!native_file::IsSameFile(work.handle(), destination)) {
    ReplaceFile(work, destination, native_file::FollowLinks(destination));
  }
  work.Close();
}
