// A second process for the tests that need one: another running copy, a run
// that is killed, a run by a user whom permissions apply to.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

/// Who a child runs as: a user and group id.
struct Account {
  uid_t uid;
  gid_t gid;
};

/// A user that permissions apply to: this one when it is not root, otherwise
/// "nobody". Empty when root has no such user to become.
std::optional<Account> UnprivilegedAccount();

/// A started program whose standard input and output the test holds; its
/// standard error stays the test's own.
class ChildProcess {
 public:
  /// Starts `program` with `arguments`, as `account` when one is given, and
  /// with files limited to `fileSizeLimit` bytes when one is given.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               std::optional<Account> account = std::nullopt,
               std::optional<rlim_t> fileSizeLimit = std::nullopt);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// The next line of its output without the line end; nullopt at its end or
  /// when nothing came for a long while (a minute).
  std::optional<std::string> ReadLine();

  /// Every line of its output up to its end.
  std::vector<std::string> ReadRest();

  /// Sends one line to its standard input.
  void WriteLine(const std::string& line);

  /// Ends its standard input.
  void CloseInput();

  /// Sends `signal`, without waiting.
  void Signal(int signal);

  /// Sends `signal` (SIGKILL unless told), then waits for its end. One that
  /// half a minute does not bring is a hang: the child is killed with
  /// SIGKILL and the test fails.
  void Kill(int signal = SIGKILL);

  /// Waits for its end; its exit status, or 128 + the signal that ended it.
  /// A child that went silent for a long while is killed first, and one that
  /// does not end within half a minute of its output's end is killed; either
  /// fails the test.
  int Wait();

 private:
  /// Waits half a minute at most for the end that `after` should bring.
  void AwaitEnd(const std::string& after);

  pid_t pid_ = -1;
  int input_ = -1;   // its standard input
  int output_ = -1;  // its standard output
  std::string pending_;
  bool silent_ = false;
  std::optional<int> status_;
};
