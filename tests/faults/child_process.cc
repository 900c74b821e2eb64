/*
 * Runs a program in a forked process with a pipe on its standard input and another on its standard
 * output. ReadLine cuts the output into lines through a buffer and remembers when the child went
 * silent, which Wait later turns into a kill and a test failure. The exit status is stored once
 * the child is reaped; from then on no signal is sent and no further wait is made. The destructor
 * reaps a child that nobody waited for.
 */
#include "tests/faults/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kPatienceMs = 60'000;
// How long a signal may take to end a child before the child counts as hung.
constexpr auto kEndPatience = std::chrono::seconds(30);

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

std::optional<Account> UnprivilegedAccount() {
  if (geteuid() != 0) return Account{geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  // A "nobody" with user id 0 would bypass permissions just as root does.
  if (nobody == nullptr || nobody->pw_uid == 0) return std::nullopt;
  return Account{nobody->pw_uid, nobody->pw_gid};
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           std::optional<Account> account, std::optional<rlim_t> fileSizeLimit) {
  // A child that has ended must not end the test when it is written to.
  signal(SIGPIPE, SIG_IGN);
  int toChild[2];
  int fromChild[2];
  // The copies made by dup2 lose the close-on-exec flag and survive execv, while these originals
  // close. Otherwise the child would hold the write end of its own input and never see it end.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) Fail("pipe");
  // Built before the fork, because allocating memory is not async-signal-safe.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    if (fileSizeLimit) {
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (account && geteuid() != account->uid) {
      // The user id goes last: without root's rights the groups could no longer be changed.
      if (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0) {
        _exit(126);
      }
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(toChild[0]);
  // While this copy stayed open, ReadLine would never see the end of the output.
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
}

std::optional<std::string> ChildProcess::ReadLine() {
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd ready{output_, POLLIN, 0};
    const int polled = poll(&ready, 1, kPatienceMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) silent_ = true;
    if (polled <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // Output "ab\ncd" gives "ab", then the unfinished "cd", then nullopt.
    if (got <= 0) {
      if (pending_.empty()) return std::nullopt;
      std::string line = std::move(pending_);
      pending_.clear();
      return line;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> ChildProcess::ReadRest() {
  std::vector<std::string> lines;
  while (std::optional<std::string> line = ReadLine()) lines.push_back(std::move(*line));
  return lines;
}

void ChildProcess::WriteLine(const std::string& line) {
  const std::string bytes = line + "\n";
  // With SIGPIPE ignored, a child that has gone shows up here as an exception.
  if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    Fail("write to the child");
  }
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void ChildProcess::Signal(int signal) {
  // A reaped child's process id may already belong to another process.
  if (!status_ && pid_ > 0) kill(pid_, signal);
}

void ChildProcess::Kill(int signal) {
  Signal(signal);
  AwaitEnd("signal " + std::to_string(signal) + " (" + strsignal(signal) + ")");
}

int ChildProcess::Wait() {
  if (status_) return *status_;
  if (silent_) {
    ADD_FAILURE() << "the child said nothing for " << kPatienceMs / 1000
                  << " s; ended with SIGKILL";
    kill(pid_, SIGKILL);
  }
  AwaitEnd("the end of its output");
  return *status_;
}

void ChildProcess::AwaitEnd(const std::string& after) {
  if (status_ || pid_ <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kEndPatience;
  bool killed = false;
  for (;;) {
    int raw = 0;
    // Polls every 5 ms until the deadline; after SIGKILL it can block, as the end is certain to
    // come.
    const pid_t ended = waitpid(pid_, &raw, killed ? 0 : WNOHANG);
    if (ended < 0 && errno != EINTR) Fail("waitpid");
    if (ended == pid_) {
      // Exit status 3 is stored as 3, an end by SIGKILL (9) as 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return;
    }
    if (!killed && std::chrono::steady_clock::now() >= deadline) {
      // A handler that never lets a signal end the program, say: the child
      // would hold the test for ever.
      ADD_FAILURE() << "the child was still running " << kEndPatience.count() << " s after "
                    << after << "; ended with SIGKILL";
      kill(pid_, SIGKILL);
      killed = true;
    } else if (!killed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}
