// What the fault tests share: a scripted copy of the program in a process of
// its own, and a record of the files in a folder to compare after a fault.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/faults/child_process.h"

/// A run of scripted_copy (see scripted_copy.cc): Write Macro, or Save As
/// onto `destination`, in the program folder `folder`, stopping at `stop`.
class ScriptedCopy {
 public:
  ScriptedCopy(const std::string& folder, const std::string& stop,
               const std::string& destination = "", std::optional<Account> account = std::nullopt,
               const std::string& program = Program(),
               std::optional<rlim_t> fileSizeLimit = std::nullopt);

  /// The helper as built; a test that runs it as another user copies it to
  /// a folder that user may enter.
  static std::string Program();

  /// Reads its output until it says it stopped at `point`; false when it
  /// ended (or went silent) without stopping there.
  bool StopsAt(const std::string& point);
  /// Lets it go on from where it stopped.
  void Continue() { process_.WriteLine("go"); }
  /// Lets it go on with a fault of its own where it stopped: a store into
  /// the first page of its memory, which nothing maps.
  void Fault() { process_.WriteLine("fault"); }
  /// Sends it `signal`, without waiting for what it does.
  void Signal(int signal) { process_.Signal(signal); }
  /// Ends it with `signal` (SIGKILL unless told) and waits for its end.
  void Kill(int signal = SIGKILL) { process_.Kill(signal); }

  struct Outcome {
    std::vector<std::string> messages;  // "Icon text", in the order shown
    std::vector<std::string> stops;     // points it passed while stopping
    int status = -1;                    // exit status of the process
  };
  /// Lets it run to its end, through any further stop, and tells what it
  /// showed.
  Outcome Finish();

 private:
  void Take(const std::string& line);

  ChildProcess process_;
  Outcome outcome_;
};

/// The bytes of every file under `folder` (relative path to bytes), but not
/// of those named in `skip`; a folder is listed with the bytes "<folder>".
std::map<std::string, std::string> FilesUnder(const std::string& folder,
                                              const std::set<std::string>& skip = {});

/// Whether the file system of `folder` makes files without a name (O_TMPFILE).
bool NamelessFilesIn(const std::string& folder);

/// Whether `path` exists as anything, a dangling link included.
bool Exists(const std::string& path);
