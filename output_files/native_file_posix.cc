#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

FileFacts FactsFromStat(const struct stat& st) {
  FileFacts facts;
  if (S_ISREG(st.st_mode)) {
    facts.kind = FileKind::Regular;
  } else if (S_ISLNK(st.st_mode)) {
    facts.kind = FileKind::Link;
  } else if (S_ISDIR(st.st_mode)) {
    facts.kind = FileKind::Folder;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    facts.kind = FileKind::Device;
  } else if (S_ISFIFO(st.st_mode)) {
    facts.kind = FileKind::Fifo;
  } else if (S_ISSOCK(st.st_mode)) {
    facts.kind = FileKind::Socket;
  } else {
    facts.kind = FileKind::Other;
  }
  facts.links = st.st_nlink;
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.identity = {st.st_dev, st.st_ino};
  return facts;
}

}  // namespace

bool FactsAt(const std::string& path, FileFacts& facts) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    facts = FactsFromStat(st);
    return true;
  }
  facts = FileFacts{};
  return errno == ENOENT || errno == ENOTDIR || Fail();
}

bool FactsOf(std::FILE* file, FileFacts& facts) {
  struct stat st {};
  if (fstat(fileno(file), &st) != 0) return Fail();
  facts = FactsFromStat(st);
  return true;
}

std::FILE* OpenOwnFile(const std::string& path, FileFacts& facts) {
  // Read and write, so that a FIFO opens at once without a reader; the
  // content is left as it is.
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int reason = errno;
    FactsAt(path, facts);
    gLastError = reason;
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    Fail();
    close(fd);
    return nullptr;
  }
  facts = FactsFromStat(st);
  // Writes to a regular file wait for the disk as usual.
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* file = nullptr;
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      (file = fdopen(fd, "r+b")) == nullptr) {
    Fail();
    close(fd);
    return nullptr;
  }
  return file;
}

LockResult TryLockExclusive(std::FILE* file) {
  if (flock(fileno(file), LOCK_EX | LOCK_NB) == 0) return LockResult::Taken;
  const bool heldElsewhere = errno == EWOULDBLOCK;
  Fail();
  return heldElsewhere ? LockResult::HeldElsewhere : LockResult::Failed;
}

bool Truncate(std::FILE* file) {
  if (std::fflush(file) != 0 || ftruncate(fileno(file), 0) != 0) return Fail();
  std::rewind(file);
  return true;
}

bool SyncToDisk(std::FILE* file) {
  return fsync(fileno(file)) == 0 || Fail();
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

bool Resolve(const std::string& path, std::string& resolved) {
  char* full = realpath(path.c_str(), nullptr);
  if (full == nullptr) return Fail();
  resolved = full;
  std::free(full);  // NOLINT(cppcoreguidelines-no-malloc): realpath() hands it out
  return true;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return path;
  const std::string folder = here.string();
  return folder.back() == '/' ? folder + path : folder + "/" + path;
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
    const int fd =
        open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
  if (lstat(model.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Only a user allowed to give files away keeps the owner; anyone else's
  // replaced file belongs to them, as a copy would.
  if (fchown(fileno(file), st.st_uid, st.st_gid) != 0) errno = 0;
  if (fchmod(fileno(file), st.st_mode & 07777) != 0) errno = 0;
}

bool ReplaceWith(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 || Fail();
}

PlaceResult PlaceNew(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return PlaceResult::Placed;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    const bool taken = errno == EEXIST;
    Fail();
    return taken ? PlaceResult::NameTaken : PlaceResult::Failed;
  }
#endif
  // A file system without that rename: a second name, which is never given
  // over an existing one, then the first name goes.
  if (link(from.c_str(), to.c_str()) != 0) {
    const bool taken = errno == EEXIST;
    Fail();
    return taken ? PlaceResult::NameTaken : PlaceResult::Failed;
  }
  unlink(from.c_str());
  return PlaceResult::Placed;
}

bool Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 || Fail();
}

void FailWritesPastTheSizeLimit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

SmallFileResult ReadSmallRegularFile(const std::string& path, std::size_t limit,
                                     std::string& bytes) {
  bytes.clear();
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Fail();
    return SmallFileResult::Failed;
  }
  struct stat st {};
  SmallFileResult result = SmallFileResult::Read;
  if (fstat(fd, &st) != 0) {
    Fail();
    result = SmallFileResult::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    result = SmallFileResult::NotRegular;
  } else if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    result = SmallFileResult::TooLarge;
  } else {
    // One byte more than the limit tells a file that grew since fstat.
    bytes.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Fail();
        result = SmallFileResult::Failed;
        break;
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (result == SmallFileResult::Read && filled > limit) result = SmallFileResult::TooLarge;
  }
  close(fd);
  if (result != SmallFileResult::Read) bytes.clear();
  return result;
}

std::vector<std::string> ProgramArguments(int argc, char* const argv[]) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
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
