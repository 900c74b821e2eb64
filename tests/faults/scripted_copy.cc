// One running copy of the program without its window: the work file, the
// commands and the delivery of the real program, with services that a test
// drives through standard input and output. It stops, when asked to, at one
// point of the run and waits there for a line on its input, so that a test
// can start a second copy or kill this one at exactly that point.
//
//   scripted_copy FOLDER STOP [DESTINATION]
//
// FOLDER is the program folder. STOP is one of the points below or "-" for
// none. Without DESTINATION the run is Write Macro; with it, Save As onto
// DESTINATION, answering Yes when asked to replace it. The choices are the
// initial ones. Output lines:
//   at POINT             stopped at POINT
//   message ICON TEXT    a message box (icon Information, Exclamation, ...)
//   end STATUS           the program ended with STATUS
//
// Points, in the order of a run:
//   start                the program folder is held, the work file not yet opened
//   work-file-open       the program folder is held, the work file is opened next
//   waiting              the work file is open, the window waits for a command
//   choices              the command is given with the choices, nothing written yet
//   question             "Replace existing file?" is shown (Save As onto an existing file)
//   writing              120 lines of the macro are written, some still buffered
//   compared             the work file has been read back to be compared with the
//                        macro the run keeps in memory
//   twin-partly-written  the macro's twin beside the destination is partly written,
//                        the rest still buffered
//   twin-written         the twin holds the whole macro, not yet on the disk
//   twin-named           the twin, until now without a name, got a temporary one
//                        just before it replaces the destination
//   free-at-last-look    the twin has its final permissions, and the last look at the
//                        destination's name found nothing there
//   walked:PART          (Save As) the walk to the chosen name has opened its part PART,
//                        the next one not yet; the first time only
//   last-look            the twin has its final permissions; the last look at the
//                        destination's name is next, its folder just found at its path
//   before-rename        the twin is on the disk with its final permissions, about to
//                        be put at the destination's name
//   after-rename         the destination holds the macro, the work file is still open
//   exchange-checked     the names traded and both were found as meant; the earlier
//                        file is under the twin's name, the name's last look is next
//   message              the success message is shown
//
// Set in the environment, TARNWICK_NO_RANDOM makes the system's random source
// fail ("Function not implemented"), and TARNWICK_CLOSE_FAILS makes the close
// of the work file report a write error ("Input/output error"), as a network
// file system does for the bytes it could not store.
//
// Set in the environment, these make the system lack what a file system may
// lack: TARNWICK_NO_NAMELESS_FILES (no O_TMPFILE), TARNWICK_NO_NOREPLACE_RENAME
// (no RENAME_NOREPLACE). TARNWICK_SAME_PID_AND_TIME gives every run the
// process id 4242 and the same time, to the second and below;
// TARNWICK_FIRST_RANDOM (eight hex digits) is what the system's random source
// gives first; TARNWICK_NO_ACCESS_LISTS makes every new file refuse an access
// list, as a file system without them does. XDG_DATA_HOME, where set,
// gives the user's data folder, as for the program; without it there is none.
// TARNWICK_ANOTHER_THREAD starts a thread that waits all along, as the
// toolkit's do; TARNWICK_FAULT_REPORTER sets a handler of SIGSEGV from the
// start that ends the run with status 71 for a fault that the system tells
// as one, 72 for a signal sent; TARNWICK_IGNORED_SIGNAL (a number) is ignored from the start,
// as under nohup.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "output_files/commands.h"
#include "output_files/native_file.h"
#include "output_files/program_folder.h"
#include "tests/support/fake_services.h"

namespace {

std::string gStopAt;
bool gWritingMacro = false;      // from the command's start to its message
std::FILE* gWorkFile = nullptr;  // what the macro's first line went to
int gMacroLines = 0;
bool gTwinWritten = false;  // some of the macro went into its twin
bool gExchanged = false;    // the twin traded names with the destination
int gLooksSinceExchange = 0;

void Say(const std::string& line) {
  const std::string bytes = line + "\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

/// Stops at `point` if asked to: says so and waits for a line (or the end) of input.
void Point(std::string_view point) {
  if (point != gStopAt) return;
  Say("at " + std::string(point));
  std::string line;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
  if (line == "fault") {
    // A fault of the program's own, as a slip in its code would make: a
    // store into the first page, which nothing maps (not through a null
    // pointer, which the undefined-behaviour sanitizer stops before).
    volatile std::uintptr_t nowhere = 16;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): an address that nothing maps, on purpose
    *reinterpret_cast<volatile int*>(nowhere) = 1;
  }
}

/// Stops at `point` the first time it is passed only.
void PointOnce(const std::string& point) {
  static bool passed = false;
  if (passed || point != gStopAt) return;
  passed = true;
  Point(point);
}

template <typename F>
F* Next(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return "Information";
    case MessageIcon::Exclamation:
      return "Exclamation";
    case MessageIcon::Question:
      return "Question";
    case MessageIcon::Critical:
      return "Critical";
  }
  return "?";
}

// The messages are the script's own: each is said as it is shown, and the
// question is answered Yes.
class Messages : public MessageBoxes {
 public:
  MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override {
    if (buttons == MessageButtons::Ok) gWritingMacro = false;
    Say(std::string("message ") + IconName(icon) + " " + text);
    if (icon == MessageIcon::Information) Point("message");
    if (buttons == MessageButtons::YesNo) Point("question");
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
};

/// The mode given to a call that opens with `flags`, from its `more`
/// arguments, which the caller has started.
mode_t CreationMode(int flags, va_list more) {
  const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): started by the caller
  return creates ? static_cast<mode_t>(va_arg(more, int)) : 0;
}

// The program folder held from the start, as the program's own is, and
// the user's data folder ("" for none).
class HeldProgramFolder : public ProgramFolder {
 public:
  HeldProgramFolder(std::string path, std::string dataFolder)
      : path_(std::move(path)),
        dataFolder_(std::move(dataFolder)),
        held_(std::make_shared<const native_file::HeldFolder>(path_)) {
    if (!held_->opened()) held_ = nullptr;
  }
  std::string Path() const override { return path_; }
  std::shared_ptr<const native_file::HeldFolder> Held() const override { return held_; }
  std::string DataFolderPath() const override { return dataFolder_; }

 private:
  std::string path_;
  std::string dataFolder_;
  std::shared_ptr<const native_file::HeldFolder> held_;
};

}  // namespace

// The delivery's steps meet the system here first; each passes a point on
// its way. The program's own code is linked into this executable, so these
// take the calls before the C library does.
extern "C" {

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
  static auto* next =
      Next<std::size_t(const void*, std::size_t, std::size_t, std::FILE*)>("fwrite");
  if (!gWritingMacro) return next(data, size, count, file);
  // The macro goes line by line to the work file, then in chunks to its twin.
  if (gWorkFile == nullptr) gWorkFile = file;
  if (file == gWorkFile) {
    if (++gMacroLines == 120) Point("writing");
    return next(data, size, count, file);
  }
  const std::size_t written = next(data, size, count, file);
  gTwinWritten = true;
  Point("twin-partly-written");
  return written;
}

// The work file is read back whole before delivery: the last read finds its end.
ssize_t pread(int fd, void* data, std::size_t size, off_t at) {
  static auto* next = Next<ssize_t(int, void*, std::size_t, off_t)>("pread");
  const ssize_t got = next(fd, data, size, at);
  if (got == 0 && gWritingMacro) Point("compared");
  return got;
}

int fsync(int fd) {
  static auto* next = Next<int(int)>("fsync");
  Point("twin-written");
  return next(fd);
}

// Once the twin is written, the first look that finds no file at a name
// other than a temporary one is the last look at the destination.
int fstatat(int folder, const char* name, struct stat* facts, int flags) {
  static auto* next = Next<int(int, const char*, struct stat*, int)>("fstatat");
  static bool passed = false;
  const bool temporary = std::string_view(name).rfind(".tarnwick-", 0) == 0;
  // After the trade, the new file's own look at the name, then the last one.
  if (gExchanged && !temporary && ++gLooksSinceExchange == 2) Point("exchange-checked");
  // Once the twin is written, the first look at a name is the last look's.
  static bool lastLook = false;
  if (gTwinWritten && !lastLook && !temporary) {
    lastLook = true;
    Point("last-look");
  }
  const int result = next(folder, name, facts, flags);
  if (result != 0 && errno == ENOENT && gTwinWritten && !passed && !temporary) {
    passed = true;
    const int lookError = errno;
    Point("free-at-last-look");
    errno = lookError;
  }
  return result;
}

int rename(const char* from, const char* to) {
  static auto* next = Next<int(const char*, const char*)>("rename");
  Point("before-rename");
  const int result = next(from, to);
  Point("after-rename");
  return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static auto* next = Next<int(int, const char*, int, const char*)>("renameat");
  Point("before-rename");
  const int result = next(fromFolder, from, toFolder, to);
  Point("after-rename");
  return result;
}

// A new name is put in place without replacing anything there.
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  static auto* next = Next<int(int, const char*, int, const char*, unsigned)>("renameat2");
  if (std::getenv("TARNWICK_NO_NOREPLACE_RENAME") != nullptr) {
    errno = EINVAL;
    return -1;
  }
  Point("before-rename");
  const int result = next(fromFolder, from, toFolder, to, flags);
  gExchanged = result == 0 && (flags & RENAME_EXCHANGE) != 0 && !gExchanged;
  gLooksSinceExchange = 0;
  Point("after-rename");
  return result;
}

// A nameless file gets a name: its temporary one, or the destination's.
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static auto* next = Next<int(int, const char*, int, const char*, int)>("linkat");
  const bool temporary = std::string_view(to).rfind(".tarnwick-", 0) == 0;
  if (!temporary) Point("before-rename");
  const int result = next(fromFolder, from, toFolder, to, flags);
  Point(temporary ? "twin-named" : "after-rename");
  return result;
}

// Two runs that cannot be told apart by their process id or the time.
pid_t getpid() {
  static auto* next = Next<pid_t()>("getpid");
  return std::getenv("TARNWICK_SAME_PID_AND_TIME") != nullptr ? 4242 : next();
}

time_t time(time_t* at) {
  static auto* next = Next<time_t(time_t*)>("time");
  if (std::getenv("TARNWICK_SAME_PID_AND_TIME") == nullptr) return next(at);
  if (at != nullptr) *at = 1700000000;
  return 1700000000;
}

int clock_gettime(clockid_t clock, struct timespec* at) {
  static auto* next = Next<int(clockid_t, struct timespec*)>("clock_gettime");
  if (std::getenv("TARNWICK_SAME_PID_AND_TIME") == nullptr) return next(clock, at);
  *at = {1700000000, 0};
  return 0;
}

int gettimeofday(struct timeval* at, void* zone) {
  static auto* next = Next<int(struct timeval*, void*)>("gettimeofday");
  if (std::getenv("TARNWICK_SAME_PID_AND_TIME") == nullptr) return next(at, zone);
  *at = {1700000000, 0};
  return 0;
}

// The file is closed, and then the system says that its bytes were lost.
int fclose(std::FILE* file) {
  static auto* next = Next<int(std::FILE*)>("fclose");
  const bool workFile = file == gWorkFile;
  const int result = next(file);
  if (workFile) gWorkFile = nullptr;
  if (!workFile || std::getenv("TARNWICK_CLOSE_FAILS") == nullptr) return result;
  errno = EIO;
  return EOF;
}

int fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags) {
  static auto* next = Next<int(int, const char*, const void*, std::size_t, int)>("fsetxattr");
  if (std::getenv("TARNWICK_NO_ACCESS_LISTS") != nullptr &&
      std::string_view(name).rfind("system.posix_acl_", 0) == 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(fd, name, value, size, flags);
}

// A name that someone could have guessed, once; or no random source at all.
ssize_t getrandom(void* bytes, std::size_t size, unsigned flags) {
  static auto* next = Next<ssize_t(void*, std::size_t, unsigned)>("getrandom");
  static bool given = false;
  if (std::getenv("TARNWICK_NO_RANDOM") != nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const char* first = std::getenv("TARNWICK_FIRST_RANDOM");
  if (first == nullptr || given || size != sizeof(std::uint32_t)) return next(bytes, size, flags);
  given = true;
  const auto value = static_cast<std::uint32_t>(std::strtoul(first, nullptr, 16));
  std::memcpy(bytes, &value, sizeof value);
  return static_cast<ssize_t>(sizeof value);
}

int openat(int folder, const char* path, int flags, ...) {
  static auto* next = Next<int(int, const char*, int, ...)>("openat");
  va_list more;
  va_start(more, flags);
  const mode_t mode = CreationMode(flags, more);
  va_end(more);
  if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("TARNWICK_NO_NAMELESS_FILES") != nullptr) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (!gWritingMacro && (flags & O_CREAT) != 0 && std::string_view(path) == "MySettings.dat") {
    Point("work-file-open");
  }
  const int result = next(folder, path, flags, mode);
  // The walks of the Save step open each part as a handle of a place only.
  if (gWritingMacro && !gTwinWritten && (flags & O_PATH) != 0) {
    PointOnce("walked:" + std::string(path));
  }
  return result;
}

}  // extern "C"

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: scripted_copy FOLDER STOP [DESTINATION]\n");
    return 2;
  }
  native_file::FailWritesPastTheSizeLimit();  // as the program does
  if (std::getenv("TARNWICK_FAULT_REPORTER") != nullptr) {
    struct sigaction reporter {};
    reporter.sa_sigaction = [](int, siginfo_t* info, void*) { _exit(info->si_code > 0 ? 71 : 72); };
    reporter.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &reporter, nullptr);
  }
  if (const char* ignored = std::getenv("TARNWICK_IGNORED_SIGNAL")) {
    signal(std::atoi(ignored), SIG_IGN);
  }
  if (std::getenv("TARNWICK_ANOTHER_THREAD") != nullptr) {
    std::thread([] {
      for (;;) pause();
    }).detach();
  }
  gStopAt = argv[2];
  const std::string destination = argc == 4 ? argv[3] : "";

  Messages messages;
  FakeSaveDialog dialog;
  dialog.nextFileName = destination;
  // The user's data folder as the program finds it, where a test set one.
  HeldProgramFolder folder(argv[1],
                           std::getenv("XDG_DATA_HOME") != nullptr ? UserDataFolderPath() : "");
  FakeProgramEnd end;
  MacroCommands commands(Services{messages, dialog, folder, end});
  // The first end counts, as for the program.
  const auto status = [&end] { return end.statuses.empty() ? 0 : end.statuses.front(); };

  Point("start");
  if (commands.OpenWorkFile()) {
    Point("waiting");
    // The window takes the choices as the command is given.
    const MacroSettings choices;
    Point("choices");
    gWritingMacro = true;
    if (destination.empty()) {
      commands.mnuWriteClick(choices);
    } else {
      commands.mnuSaveasClick(choices);
    }
  }
  Say("end " + std::to_string(status()));
  return status();
}
