#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "output_files/native_file.h"

namespace native_file {
namespace {

int gLastError = 0;

bool Fail() {
  gLastError = errno;
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::FILE* Open(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) Fail();
  return file;
}

LockResult TryLockExclusive(std::FILE* file) {
  if (flock(fileno(file), LOCK_EX | LOCK_NB) == 0) return LockResult::Taken;
  const bool heldElsewhere = errno == EWOULDBLOCK;
  Fail();
  return heldElsewhere ? LockResult::HeldElsewhere : LockResult::Failed;
}

bool Truncate(std::FILE* file) {
  struct stat st {};
  if (std::fflush(file) != 0 || fstat(fileno(file), &st) != 0) return Fail();
  // Like opening for output, which empties only what can be emptied: a
  // device such as /dev/null stays as it is.
  if (S_ISREG(st.st_mode) && ftruncate(fileno(file), 0) != 0) return Fail();
  std::rewind(file);
  return true;
}

bool SyncToDisk(std::FILE* file) {
  return fsync(fileno(file)) == 0 || Fail();
}

bool IsSameFile(std::FILE* file, const std::string& path) {
  struct stat open {};
  struct stat named {};
  if (fstat(fileno(file), &open) != 0 || stat(path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

std::string FollowLinks(const std::string& path) {
  std::error_code error;
  const std::filesystem::path p(path);
  if (!std::filesystem::is_symlink(p, error)) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(p, error);
  return error ? path : target.string();
}

std::FILE* CreateBeside(const std::string& destination, std::string& tempPath) {
  // A short name of our own, so that a destination whose name is near the
  // system's limit does not fail for the sake of its temporary twin.
  static std::minstd_rand random(static_cast<unsigned>(getpid()) ^
                                 static_cast<unsigned>(time(nullptr)));
  const std::string folder = FolderOf(destination);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "/.tarnwick-%08x.tmp", static_cast<unsigned>(random()));
    std::string candidate = (folder == "/" ? std::string() : folder) + name;
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail();
      return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      Fail();
      close(fd);
      unlink(candidate.c_str());
      return nullptr;
    }
    tempPath = std::move(candidate);
    return file;
  }
  errno = EEXIST;
  Fail();
  return nullptr;
}

void CopyPermissions(const std::string& model, std::FILE* file) {
  struct stat st {};
  if (stat(model.c_str(), &st) != 0) return;
  // Only a user allowed to give files away keeps the owner; anyone else's
  // replaced file belongs to them, as a copy would.
  if (fchown(fileno(file), st.st_uid, st.st_gid) != 0) errno = 0;
  if (fchmod(fileno(file), st.st_mode & 07777) != 0) errno = 0;
}

bool ReplaceWith(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 || Fail();
}

bool Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 || Fail();
}

const char* const kExecutablePathSource = "/proc/self/exe";

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path executable =
      std::filesystem::read_symlink(kExecutablePathSource, error);
  if (error) {
    gLastError = error.value();
    return {};
  }
  return executable.string();
}

std::string LastErrorText() {
  return std::strerror(gLastError);
}

}  // namespace native_file
