#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output_files/native_file.h"
#include "output_files/native_file_common.h"
#include "output_files/permissions_posix.h"

namespace native_file {
namespace {

int gLastError = 0;

/// The user the program runs as, asked of the system once: the program
/// never changes it. A child forked to become another user asks again.
uid_t ThisUser() {
  static std::atomic<long long> known{-1};
  static const bool reset =
      pthread_atfork(nullptr, nullptr, [] { known.store(-1, std::memory_order_relaxed); }) == 0;
  static_cast<void>(reset);
  long long user = known.load(std::memory_order_relaxed);
  if (user < 0) {
    user = geteuid();
    known.store(user, std::memory_order_relaxed);
  }
  return static_cast<uid_t>(user);
}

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
  facts.owner = st.st_uid == ThisUser() ? Owner::ThisUser
                : st.st_uid == 0        ? Owner::Root
                                        : Owner::Another;
  facts.mode = st.st_mode & 07777;
  facts.user = st.st_uid;
  facts.group = st.st_gid;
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

bool RunsAsRoot() {
  return ThisUser() == 0;
}

bool FactsOf(std::FILE* file, FileFacts& facts) {
  struct stat st {};
  if (fstat(fileno(file), &st) != 0) return Fail();
  facts = FactsFromStat(st);
  return true;
}

std::FILE* OpenOwnFile(const HeldFolder& folder, const std::string& name, FileFacts& facts) {
  // Read and write, so that a FIFO opens at once without a reader; the
  // content is left as it is.
  const int fd = openat(static_cast<int>(folder.handle()), name.c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int reason = errno;
    folder.FactsAt(name, facts);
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

bool ReadFromStart(std::FILE* file, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got =
        pread(fileno(file), bytes.data() + filled, size - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail();
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return true;
}

bool KeepToOwner(std::FILE* file) {
  return fchmod(fileno(file), S_IRUSR | S_IWUSR) == 0 || Fail();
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

bool Write(std::FILE* file, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() || Fail();
}

bool Flush(std::FILE* file) {
  return std::fflush(file) == 0 || Fail();
}

bool Close(std::FILE* file) {
  return std::fclose(file) == 0 || Fail();
}

bool IsReadOnlyFile(const HeldFolder& folder, const std::string& name) {
  struct stat st {};
  return fstatat(static_cast<int>(folder.handle()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         IsReadOnlyFile(folder, name, FactsFromStat(st));
}

bool IsReadOnlyFile(const HeldFolder& folder, const std::string& name, const FileFacts& facts) {
  if (facts.kind != FileKind::Regular) return false;
  // Root may write a file without a write bit, which is read-only all the same.
  return (facts.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         faccessat(static_cast<int>(folder.handle()), name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return path;
  const std::string folder = here.string();
  return folder.back() == '/' ? folder + path : folder + "/" + path;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = FolderOf(path);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- The walk under the link rule

namespace {

/// An open descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int fd_ = -1;
};

/// Where a walk ended: the folder held and the way to it, and for a walk to a
/// name the last part and what it leads to (none when nothing is there).
struct WalkEnd {
  Descriptor folder;
  std::string folderPath;
  std::string name;
  Descriptor end;
  bool throughLink = false;
};

/// The parts of `parts`, pushed onto `rest` so that the first is taken next.
void PushParts(std::vector<std::string>& rest, const std::string& parts) {
  std::vector<std::string> split;
  std::size_t at = 0;
  while (at <= parts.size()) {
    const std::size_t slash = std::min(parts.find('/', at), parts.size());
    if (slash > at) split.push_back(parts.substr(at, slash - at));
    at = slash + 1;
  }
  rest.insert(rest.end(), split.rbegin(), split.rend());
}

/// The text of the link held open as `link`.
bool LinkText(int link, std::string& text) {
  for (std::size_t room = PATH_MAX;; room *= 2) {
    text.resize(room);
    const ssize_t got = readlinkat(link, "", text.data(), text.size());
    if (got < 0) return Fail();
    if (static_cast<std::size_t>(got) < room) {
      text.resize(static_cast<std::size_t>(got));
      return true;
    }
  }
}

WalkResult FailWalk() {
  const bool noFolder = errno == ENOENT || errno == ENOTDIR;
  Fail();
  return noFolder ? WalkResult::NoFolder : WalkResult::Failed;
}

/// Walks `path` one part at a time from the root, each part opened in the
/// folder held so far without following a link. A link met is read through
/// its own handle and its text walked in its place; once that text is
/// walked, what is open at its end must be the link maker's, unless this
/// user or root made it. With `toName` the last part is opened too, whatever
/// it is, and a link there followed the same way.
WalkResult Walk(const std::string& path, bool toName, WalkEnd& out) {
  constexpr int kMostLinks = 40;  // as the system allows on one path
  std::vector<std::string> rest;  // the parts still to walk, the next last
  PushParts(rest, Absolute(path));
  if (toName && rest.empty()) rest.emplace_back(".");  // the root itself
  Descriptor here(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (here.get() < 0) return FailWalk();
  std::string herePath = "/";
  // The links being walked, each with the count of parts left when its
  // text is walked to its end.
  struct Followed {
    uid_t maker;
    std::size_t partsLeft;
  };
  std::vector<Followed> followed;
  const uid_t me = ThisUser();
  const auto endsAllowed = [&](int end) {
    while (!followed.empty() && followed.back().partsLeft == rest.size()) {
      const uid_t maker = followed.back().maker;
      followed.pop_back();
      if (maker == me || maker == 0) continue;
      struct stat st {};
      if (fstat(end, &st) != 0 || st.st_uid != maker) return false;
    }
    return true;
  };
  const auto into = [&herePath](const std::string& part) {
    herePath = herePath == "/" ? "/" + part : herePath + "/" + part;
  };
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.back());
    rest.pop_back();
    const bool last = toName && rest.empty();
    if (!last && part == ".") {
      if (!endsAllowed(here.get())) return WalkResult::LinkByAnother;
      continue;
    }
    if (!last && part == "..") {
      Descriptor up(openat(here.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (up.get() < 0) return FailWalk();
      here = std::move(up);
      herePath = FolderOf(herePath);
      if (!endsAllowed(here.get())) return WalkResult::LinkByAnother;
      continue;
    }
    // A folder is opened as a folder, so that an automounted one mounts.
    constexpr int kFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    Descriptor next(openat(here.get(), part.c_str(), kFlags | (last ? 0 : O_DIRECTORY)));
    if (next.get() < 0 && !last && errno == ENOTDIR) {
      next = Descriptor(openat(here.get(), part.c_str(), kFlags));  // a link, or no folder
    }
    if (next.get() < 0) {
      // Nothing at the last part, or a link's text that leads to nothing.
      const bool nothing = errno == ENOENT || errno == ENOTDIR;
      if (toName && nothing && (last || !followed.empty())) {
        out.throughLink = !followed.empty();
        out.name = part;
        break;
      }
      return FailWalk();
    }
    struct stat st {};
    if (fstat(next.get(), &st) != 0) return FailWalk();
    if (S_ISLNK(st.st_mode)) {
      std::string text;
      if (++links > kMostLinks) {
        errno = ELOOP;
        return FailWalk();
      }
      if (!LinkText(next.get(), text)) return WalkResult::Failed;
      if (text.empty()) {
        errno = ENOENT;
        return FailWalk();
      }
      if (text.front() == '/') {
        here = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (here.get() < 0) return FailWalk();
        herePath = "/";
      }
      followed.push_back({st.st_uid, rest.size()});
      PushParts(rest, text);
      if (rest.size() == followed.back().partsLeft && toName && rest.empty()) {
        // A link to the root itself as the last part.
        rest.emplace_back(".");
      }
      if (!endsAllowed(here.get())) return WalkResult::LinkByAnother;
      continue;
    }
    if (last) {
      out.throughLink = !followed.empty();
      if (!endsAllowed(next.get())) return WalkResult::LinkByAnother;
      out.end = std::move(next);
      out.name = part;
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (toName && !followed.empty()) {
        out.throughLink = true;  // a link's text that leads to no file
        out.name = part;
        break;
      }
      errno = ENOTDIR;
      return FailWalk();
    }
    here = std::move(next);
    into(part);
    if (!endsAllowed(here.get())) return WalkResult::LinkByAnother;
  }
  out.folder = std::move(here);
  out.folderPath = std::move(herePath);
  return WalkResult::Reached;
}

}  // namespace

WalkResult OpenFolderUnderLinkRule(const std::string& path,
                                   std::shared_ptr<const HeldFolder>& folder) {
  folder = nullptr;
  WalkEnd end;
  const WalkResult result = Walk(path, false, end);
  if (result == WalkResult::Reached) {
    folder = std::make_shared<const HeldFolder>(Absolute(path), end.folder.Release());
  }
  return result;
}

WalkResult WalkToName(const std::string& path, WalkedName& end) {
  end = WalkedName{};
  WalkEnd walked;
  const WalkResult result = Walk(path, true, walked);
  if (result != WalkResult::Reached) return result;
  struct stat st {};
  if (walked.end.get() >= 0) {
    if (fstat(walked.end.get(), &st) != 0) {
      Fail();
      return WalkResult::Failed;
    }
    end.facts = FactsFromStat(st);
  }
  end.name = walked.name;
  end.throughLink = walked.throughLink;
  end.folder =
      std::make_shared<const HeldFolder>(std::move(walked.folderPath), walked.folder.Release());
  return WalkResult::Reached;
}

// ---- The held folder and file

namespace {

bool IdentityOf(int fd, FileIdentity& identity) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Fail();
  identity = {st.st_dev, st.st_ino};
  return true;
}

// The name under which the system reaches the file of an open descriptor,
// whatever it is called in its folder, and also when it has no name at all.
std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

HeldFolder::HeldFolder(std::string path) : path_(std::move(path)) {
  WalkEnd end;
  const WalkResult result = Walk(path_, false, end);
  if (result == WalkResult::LinkByAnother) {
    // As the system refuses a link it does not follow.
    errno = EACCES;
    Fail();
  }
  if (result != WalkResult::Reached || !IdentityOf(end.folder.get(), identity_)) return;
  handle_ = end.folder.Release();
}

HeldFolder::HeldFolder(std::string path, std::intptr_t handle) : path_(std::move(path)) {
  const int fd = static_cast<int>(handle);
  if (!IdentityOf(fd, identity_)) {
    close(fd);
    return;
  }
  handle_ = fd;
}

HeldFolder::~HeldFolder() {
  if (opened()) close(static_cast<int>(handle_));
}

std::string HeldFolder::PathOf(const std::string& name) const {
  return path_ == "/" ? "/" + name : path_ + "/" + name;
}

namespace {

/// The folder at `path` reached from the root in one call that follows no
/// link on the way: where no link is there, what the walk part by part
/// under the link rule reaches. Closed (-1) where a link is met, the system
/// has no such call, or anything else fails: then only the walk can tell.
Descriptor FolderWithoutLinks(const std::string& path) {
#ifdef SYS_openat2
  // A full path starts at the root, whatever folder the call is given.
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return Descriptor(
      static_cast<int>(syscall(SYS_openat2, AT_FDCWD, Absolute(path).c_str(), &how, sizeof how)));
#else
  return Descriptor();
#endif
}

}  // namespace

bool HeldFolder::StillAtItsPath() const {
  if (!opened()) return false;
  // Looked at again only to compare: nothing is opened through it.
  FileIdentity now;
  const Descriptor direct = FolderWithoutLinks(path_);
  if (direct.get() >= 0) return IdentityOf(direct.get(), now) && now == identity_;
  WalkEnd end;
  return Walk(path_, false, end) == WalkResult::Reached && IdentityOf(end.folder.get(), now) &&
         now == identity_;
}

bool HeldFolder::FactsAt(const std::string& name, FileFacts& facts) const {
  struct stat st {};
  if (fstatat(static_cast<int>(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    facts = FactsFromStat(st);
    return true;
  }
  facts = FileFacts{};
  return errno == ENOENT || errno == ENOTDIR || Fail();
}

bool HeldFolder::Facts(FileFacts& facts) const {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) return Fail();
  facts = FactsFromStat(st);
  return true;
}

bool HeldFolder::MayMakeFiles() const {
  // Asked as the user the program runs as; a read-only mount or an
  // immutable folder refuses root too.
  return faccessat(static_cast<int>(handle_), ".", W_OK | X_OK, AT_EACCESS) == 0 || Fail();
}

HeldFile::HeldFile(const HeldFolder& folder, const std::string& name) {
  // O_PATH needs no read permission and opens no device; O_NOFOLLOW holds a
  // link itself, which the facts then show.
  const int fd =
      openat(static_cast<int>(folder.handle()), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    Fail();
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    Fail();
    close(fd);
    return;
  }
  facts_ = FactsFromStat(st);
  handle_ = fd;
}

HeldFile::~HeldFile() {
  if (opened()) close(static_cast<int>(handle_));
}

// ---- Permissions

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";
constexpr const char* kDefaultList = "system.posix_acl_default";

/// An extended attribute of the file reached at `path`; false when it has
/// none of that name or the system cannot tell.
bool Attribute(const std::string& path, const char* name, std::string& value) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = getxattr(path.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
  return false;
}

std::vector<std::string> AttributeNames(const std::string& path) {
  std::vector<std::string> names;
  const ssize_t size = listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return names;
  std::string list(static_cast<std::size_t>(size), '\0');
  const ssize_t got = listxattr(path.c_str(), list.data(), list.size());
  if (got <= 0) return names;
  list.resize(static_cast<std::size_t>(got));
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

/// The process's file mode creation mask, without changing it.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

}  // namespace

// ---- The new file

namespace {

// While the new file has a temporary name, every signal that can be sent to
// the program is held back on this thread (every other thread holds them
// back from its start: pthread_create below), and comes when the name is
// gone: two calls, whatever the number of signals. A fault's signal cannot wait (the
// system ends the program at once when it is held back): for those a
// handler removes the name and ends the program as the signal would have.
// The handler is set as the name comes and stays once it is gone, when it
// only hands the signal on to what was there before, so that no call puts
// those back.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr std::size_t kFaults = sizeof kFaultSignals / sizeof kFaultSignals[0];

volatile std::sig_atomic_t gNamed = 0;
int gNamedFolder = -1;
char gNamedName[32] = {};
FileIdentity gNamedIdentity;
struct sigaction gEarlierFault[kFaults];
bool gHeld = false;
sigset_t gEarlierMask;

/// The signals held back: all but a fault's.
sigset_t SentSignals() {
  sigset_t sent;
  sigfillset(&sent);
  for (const int signal : kFaultSignals) sigdelset(&sent, signal);
  return sent;
}

/// Whether `signal`, left to its default action, ends the program: the
/// actions Term and Core of signal(7), the real-time signals included.
/// SIGXFSZ is ignored from the start (FailWritesPastTheSizeLimit).
bool EndsTheProgram(int signal) {
  switch (signal) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGUSR1:
    case SIGSEGV:
    case SIGUSR2:
    case SIGPIPE:
    case SIGALRM:
    case SIGTERM:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
    case SIGXCPU:
    case SIGXFSZ:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
#ifdef SIGPWR
    case SIGPWR:
#endif
    case SIGSYS:
      return true;
    default:
      return signal >= SIGRTMIN && signal <= SIGRTMAX;
  }
}

void RemoveNamedAndEnd(int signal, siginfo_t* info, void* /*context*/) {
  struct stat st {};
  // Only while the name leads to the new file: another's is left alone.
  if (gNamed != 0 && fstatat(gNamedFolder, gNamedName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      FileIdentity{st.st_dev, st.st_ino} == gNamedIdentity) {
    unlinkat(gNamedFolder, gNamedName, 0);
  }
  gNamed = 0;
  for (std::size_t i = 0; i < kFaults; ++i) {
    if (kFaultSignals[i] == signal) sigaction(signal, &gEarlierFault[i], nullptr);
  }
  // A fault of the program's own comes again as its instruction runs again,
  // now to what was there before, as the system tells it; a signal sent, or
  // a trap, which the instruction does not make again, is raised.
  const bool faultAgain =
      info != nullptr && info->si_code > 0 && signal != SIGTRAP && signal != SIGSYS;
  if (!faultAgain) raise(signal);
}

/// Holds back the signals that can be sent, from before a name exists.
void HoldSignals() {
  if (gHeld) return;
  const sigset_t sent = SentSignals();
  gHeld = sigprocmask(SIG_BLOCK, &sent, &gEarlierMask) == 0;
}

void WatchName(int folder, const std::string& name, const FileIdentity& identity) {
  HoldSignals();
  std::snprintf(gNamedName, sizeof gNamedName, "%s", name.c_str());
  gNamedFolder = folder;
  gNamedIdentity = identity;
  struct sigaction action {};
  action.sa_sigaction = RemoveNamedAndEnd;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kFaults; ++i) {
    // Set again at every name, in case another handler took its place
    // meanwhile; what was there before this one is what it hands on to.
    struct sigaction found {};
    if (sigaction(kFaultSignals[i], &action, &found) != 0) continue;
    const bool withInfo = (found.sa_flags & SA_SIGINFO) != 0;
    if (withInfo && found.sa_sigaction == RemoveNamedAndEnd) continue;
    gEarlierFault[i] = found;
    // A signal that is ignored stays so: sent, it would not have ended the program.
    if (!withInfo && found.sa_handler == SIG_IGN) sigaction(kFaultSignals[i], &found, nullptr);
  }
  gNamed = 1;
}

/// Once the name is gone, what was held back comes now. The fault handlers
/// stay: with no name, each hands its signal on as above.
void UnwatchName() {
  gNamed = 0;
  if (gHeld) sigprocmask(SIG_SETMASK, &gEarlierMask, nullptr);
  gHeld = false;
}

/// Whether a signal held back meanwhile ends the program once it comes: then
/// the new file is not put in place, as if the signal had come at once.
bool EndingSignalWaits() {
  sigset_t waiting;
  sigemptyset(&waiting);
  if (!gHeld || sigpending(&waiting) != 0) return false;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (sigismember(&waiting, signal) == 1 && EndsTheProgram(signal) &&
        sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
      return true;
    }
  }
  return false;
}

std::string TemporaryName() {
  // A failure of the random source gives a name that is never made ("").
  std::uint32_t value = 0;
  ssize_t got = -1;
  do {
    got = getrandom(&value, sizeof value, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof value)) return {};
  return TemporaryNameFrom(value);
}

/// The name under which `make` made something: it is given new temporary
/// names until one is free (true once made; false with errno set). The
/// signals are let come again after each name that was not made. Empty, with
/// the reason kept, when making fails otherwise, the random source fails, or
/// 100 names in a row are taken (EEXIST).
template <class Make>
std::string MadeUnderAFreeName(Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    if (name.empty()) {
      Fail();
      return {};
    }
    if (make(name)) return name;
    const int reason = errno;
    UnwatchName();
    errno = reason;
    if (errno != EEXIST) {
      Fail();
      return {};
    }
  }
  errno = EEXIST;
  Fail();
  return {};
}

/// Which file `name` in the folder `dir` is, a link not followed; none when
/// nothing is there.
std::optional<FileIdentity> IdentityAt(int dir, const std::string& name) {
  struct stat st {};
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

/// Removes `name` while it still leads to the file `meant`.
void RemoveIfStill(int dir, const std::string& name, const FileIdentity& meant) {
  if (IdentityAt(dir, name) == meant) unlinkat(dir, name.c_str(), 0);
}

bool NoNamelessFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

}  // namespace

NewFile::NewFile(const HeldFolder& folder) : folder_(folder) {
  const int dir = static_cast<int>(folder_.handle());
  // Which file it is, and its owner, group and mode as it was made.
  const auto madeAs = [this](int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    made_ = FactsFromStat(st);
    identity_ = made_.identity;
    return true;
  };
  // Nameless until it is put in place, where the file system allows.
  int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && !NoNamelessFiles(errno)) {
    Fail();
    return;
  }
  if (fd < 0) {
    tempName_ = MadeUnderAFreeName([&](const std::string& name) {
      // Held back from before the name exists: a signal may come as soon as it does.
      HoldSignals();
      fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return false;
      if (madeAs(fd)) WatchName(dir, name, identity_);
      return true;
    });
    if (fd < 0) return;
  }
  // The mode asked for, 0600, keeps it this user's alone until it holds the
  // macro: a folder's default access list gives a new file its entries
  // limited by that mode (the mask and the others' entry take its group's
  // and others' bits, none), and without such a list the umask only takes
  // bits away.
  if ((made_.kind == FileKind::Missing && !madeAs(fd)) || (stream_ = fdopen(fd, "wb")) == nullptr) {
    Fail();
    close(fd);
    Forget();
    return;
  }
  setvbuf(stream_, buffer_, _IOFBF, sizeof buffer_);
}

NewFile::~NewFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  Forget();
  if (!earlierName_.empty()) UnwatchName();  // the earlier file left where it was kept
}

void NewFile::Forget() {
  if (tempName_.empty()) return;
  // Only while the name still leads to this file: another's is left alone.
  if (IsAt(tempName_)) unlinkat(static_cast<int>(folder_.handle()), tempName_.c_str(), 0);
  UnwatchName();
  tempName_.clear();
}

bool NewFile::Sync() {
  if (std::fflush(stream_) != 0) return Fail();
  return fsync(fileno(stream_)) == 0 || Fail();
}

void NewFile::TakePermissionsOf(const HeldFile& model) {
  const int fd = fileno(stream_);
  struct stat st {};
  if (fstat(static_cast<int>(model.handle()), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (!permissions::TakesTheReplacedFilesOwn(st.st_uid, ThisUser())) {
    // Another's file sets nothing: what a new file of this user's gets
    // there, and of its mode bits only those the replaced file has too.
    NewFilePermissionsWithin(st.st_mode);
    return;
  }
  const std::string modelPath = ProcPath(static_cast<int>(model.handle()));
  // The owner only for a user allowed to give files away, the group for a
  // member of it; nothing to give where the new file has them already.
  bool groupKept = made_.group == st.st_gid;
  bool ownerKept = made_.user == st.st_uid;
  const bool given = !groupKept || !ownerKept;
  if (given && fchown(fd, st.st_uid, st.st_gid) == 0) {
    groupKept = ownerKept = true;
  } else if (!groupKept) {
    groupKept = fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
  }
  // An access list beyond the mode bits is one of the file's attributes:
  // asked for only where the file has it.
  const std::vector<std::string> names = AttributeNames(modelPath);
  std::string found;
  std::optional<std::string> list;
  if (std::find(names.begin(), names.end(), kAccessList) != names.end() &&
      Attribute(modelPath, kAccessList, found) && permissions::WellFormedList(found)) {
    list = std::move(found);
  }
  const mode_t mode = permissions::ReplacementMode(st.st_mode, groupKept, ownerKept, list);
  if (given || mode != made_.mode) fchmod(fd, mode);
  if (list) {
    const std::string kept = permissions::ReplacementAccessList(*list, groupKept);
    if (fsetxattr(fd, kAccessList, kept.data(), kept.size(), 0) != 0) errno = 0;
  }
  for (const std::string& name : names) {
    // What this user sets on a file; the system's, the security modules' and
    // the trusted ones are not theirs to copy.
    if (name.rfind("user.", 0) != 0) continue;
    std::string value;
    if (Attribute(modelPath, name.c_str(), value)) {
      fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
  }
  errno = 0;
}

void NewFile::TakeNewFilePermissions() {
  NewFilePermissionsWithin(0777);
}

void NewFile::NewFilePermissionsWithin(unsigned limit) {
  const int fd = fileno(stream_);
  const mode_t mode = permissions::NewFileMode(limit);
  std::string defaultList;
  if (Attribute(ProcPath(static_cast<int>(folder_.handle())), kDefaultList, defaultList)) {
    const std::optional<std::string> list = permissions::NewFileAccessList(defaultList, mode);
    if (list && fsetxattr(fd, kAccessList, list->data(), list->size(), 0) == 0) return;
  }
  fchmod(fd, mode & ~CurrentUmask());
  errno = 0;
}

PlaceResult NewFile::PlaceNew(const std::string& name) {
  const int dir = static_cast<int>(folder_.handle());
  if (tempName_.empty()) {
    // A nameless file gets its first name, which is never given over another.
    if (linkat(AT_FDCWD, ProcPath(fileno(stream_)).c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      return PlaceResult::Placed;
    }
    const bool taken = errno == EEXIST;
    Fail();
    return taken ? PlaceResult::NameTaken : PlaceResult::Failed;
  }
  if (GivesWayToAWaitingSignal()) return PlaceResult::Failed;
#ifdef RENAME_NOREPLACE
  if (renameat2(dir, tempName_.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) {
    UnwatchName();
    tempName_.clear();
    return PlaceResult::Placed;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    const bool taken = errno == EEXIST;
    Fail();
    return taken ? PlaceResult::NameTaken : PlaceResult::Failed;
  }
#endif
  // A file system without that rename: a second name, which is never given
  // over an existing one, then the temporary one goes.
  if (linkat(dir, tempName_.c_str(), dir, name.c_str(), 0) != 0) {
    const bool taken = errno == EEXIST;
    Fail();
    return taken ? PlaceResult::NameTaken : PlaceResult::Failed;
  }
  Forget();
  return PlaceResult::Placed;
}

ReplaceResult NewFile::Replace(const std::string& name, const FileIdentity& expected) {
  const int dir = static_cast<int>(folder_.handle());
  if (tempName_.empty()) {
    // A rename needs a name to start from: the file gets one just before.
    tempName_ = MadeUnderAFreeName([&](const std::string& temporary) {
      // Watched from before it exists: a signal may come as soon as it does.
      WatchName(dir, temporary, identity_);
      return linkat(AT_FDCWD, ProcPath(fileno(stream_)).c_str(), dir, temporary.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
    });
    if (tempName_.empty()) return ReplaceResult::Failed;
  }
  if (!IsAt(tempName_)) {
    // Someone who may rename files in the folder put theirs there.
    UnwatchName();
    tempName_.clear();
    return ReplaceResult::NewFileGone;
  }
  if (GivesWayToAWaitingSignal()) return ReplaceResult::Failed;
#ifdef RENAME_EXCHANGE
  if (renameat2(dir, tempName_.c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0) {
    // The names have traded their files: under the temporary one now is
    // what stood at `name`, and the handler leaves it alone. It stays there
    // until the name is found to lead to the macro at the last look, and the
    // signals stay held back until it is gone.
    if (IdentityAt(dir, tempName_) == expected && IsAt(name)) {
      earlierName_ = std::move(tempName_);
      earlierIdentity_ = expected;
      earlierKeptAs_ = folder_.PathOf(earlierName_);
      tempName_.clear();
      return ReplaceResult::Replaced;
    }
    // Not the file meant, or not ours that went in: traded back, and what
    // stands at the name then looked at again.
    renameat2(dir, tempName_.c_str(), dir, name.c_str(), RENAME_EXCHANGE);
    const bool putBack = IdentityAt(dir, name) == expected;
    if (!IsAt(tempName_)) {
      // Another file is where ours was: the earlier one, or another's to keep.
      (IdentityAt(dir, tempName_) == expected ? earlierKeptAs_ : keptAs_) =
          folder_.PathOf(tempName_);
      UnwatchName();
      tempName_.clear();
    }
    return putBack ? ReplaceResult::NotTheFileMeant : ReplaceResult::EarlierNotPutBack;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    Fail();
    return ReplaceResult::Failed;
  }
#endif
  // A file system that cannot trade names: the rename over it, the last
  // look having found the file meant.
  if (renameat(dir, tempName_.c_str(), dir, name.c_str()) != 0) {
    Fail();
    return ReplaceResult::Failed;
  }
  UnwatchName();
  tempName_.clear();
  return ReplaceResult::Replaced;
}

bool NewFile::GivesWayToAWaitingSignal() {
  if (!EndingSignalWaits()) return false;
  Forget();  // and the signal ends the program
  errno = EINTR;
  return !Fail();
}

void NewFile::RemoveEarlier() {
  if (earlierName_.empty()) return;
  RemoveIfStill(static_cast<int>(folder_.handle()), earlierName_, earlierIdentity_);
  earlierName_.clear();
  earlierKeptAs_.clear();
  UnwatchName();  // what was held back comes now
}

bool NewFile::IsAt(const std::string& name) const {
  struct stat st {};
  return fstatat(static_cast<int>(folder_.handle()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && FileIdentity{st.st_dev, st.st_ino} == identity_;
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
    // A socket, a terminal that is no one's ("No such device or address")
    // or one that is not open to others ("Input/output error") cannot be
    // opened at all: say what it is instead of why its open failed.
    const int reason = errno;
    struct stat st {};
    if (reason == ENXIO || (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
      return SmallFileResult::NotRegular;
    }
    gLastError = reason;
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
    result = ReadUpToOneBytePastTheLimit(limit, bytes, [fd](char* into, std::size_t room) {
      for (;;) {
        const ssize_t got = read(fd, into, room);
        if (got >= 0 || errno != EINTR) {
          if (got < 0) Fail();
          return static_cast<long long>(got);
        }
      }
    });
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

bool MakeOwnFolder(const HeldFolder& folder, const std::string& name) {
  return mkdirat(static_cast<int>(folder.handle()), name.c_str(), S_IRWXU) == 0 || Fail();
}

std::string UserDataFolder() {
  const auto fullPath = [](const char* path) { return path != nullptr && path[0] == '/'; };
  const char* data = std::getenv("XDG_DATA_HOME");
  if (fullPath(data)) return data;
  std::string home;
  if (const char* variable = std::getenv("HOME"); fullPath(variable)) {
    home = variable;
  } else {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (found == nullptr || !fullPath(entry.pw_dir)) {
      gLastError = error != 0 ? error : ENOENT;
      return {};
    }
    home = entry.pw_dir;
  }
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  return (home == "/" ? "" : home) + "/.local/share";
}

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

bool ExecutableIdentity(FileIdentity& identity) {
  // The running image itself, also after its name was moved or removed.
  struct stat st {};
  if (stat(kExecutablePathSource, &st) != 0) return Fail();
  identity = {st.st_dev, st.st_ino};
  return true;
}

std::string LastErrorText() {
  return std::strerror(gLastError);
}

}  // namespace native_file

// Every thread but the program's first starts with the signals that can be
// sent to the program held back, so that those come to the first thread
// alone, which holds them back itself while the new file has a temporary
// name (NewFile): the system gives a signal sent to a program to any one of
// its threads that does not hold it back. The toolkit's threads, and any
// library's, are started through this.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const sigset_t sent = native_file::SentSignals();
  sigset_t earlier;
  pthread_sigmask(SIG_BLOCK, &sent, &earlier);
  const int result = next(thread, attributes, start, argument);
  pthread_sigmask(SIG_SETMASK, &earlier, nullptr);
  return result;
}
