// The few services the work file, the delivery and the program folder need
// from the operating system; one implementation per platform. Paths are
// UTF-8. Every call that can fail leaves the system's reason for
// LastErrorText(); the callers choose the words around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace native_file {

/// What a name on the disk is, a link not followed.
enum class FileKind { Missing, Regular, Link, Folder, Device, Fifo, Socket, Other };

/// Which file it is: device and inode on POSIX, volume and file ID on Windows.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// What the system says of one file.
struct FileFacts {
  FileKind kind = FileKind::Missing;
  std::uint64_t links = 0;  // the names it has (hard links)
  std::uint64_t size = 0;
  FileIdentity identity;
};

/// The facts of the name `path` itself: a link is reported as a link. A
/// missing name (or a missing folder on the way) gives kind Missing; false
/// when the system cannot tell.
bool FactsAt(const std::string& path, FileFacts& facts);

/// The facts of the open `file`.
bool FactsOf(std::FILE* file, FileFacts& facts);

/// Opens the file at `path` for reading and writing, creating it when it is
/// missing, without following a link in its last part and without waiting
/// for a reader (a FIFO) or a device. Nothing in the file is changed. Its
/// facts go to `facts`, which the caller checks before it writes; a link,
/// a FIFO or a device is opened (or refused by the system) as it is. On
/// failure null, with `facts` of what is at `path` as far as known.
std::FILE* OpenOwnFile(const std::string& path, FileFacts& facts);

enum class LockResult { Taken, HeldElsewhere, Failed };

/// Takes an exclusive lock on the whole open file without waiting.
LockResult TryLockExclusive(std::FILE* file);

/// Cuts the open file to length 0 and moves to its start.
bool Truncate(std::FILE* file);

/// Pushes what the system holds for the file to the disk.
bool SyncToDisk(std::FILE* file);

/// Whether `path` names an existing regular file that may not be written:
/// one whose read-only attribute is set (no write permission bit at all), or
/// that this user may not write.
bool IsReadOnlyFile(const std::string& path);

/// The full path of the file that `path` leads to, every link on the way
/// followed. False when there is none (a link to nothing) or the system
/// cannot tell.
bool Resolve(const std::string& path, std::string& resolved);

/// `path` as a full path: a relative one is taken from the current folder.
/// Nothing else is changed.
std::string Absolute(const std::string& path);

/// Creates a new, empty file in the folder of `destination`, under a name of
/// its own, for writing; its path goes to `tempPath`. Null on failure.
std::FILE* CreateBeside(const std::string& destination, std::string& tempPath);

/// Gives `file` the permissions (and, where allowed, the owner) of the
/// regular file at `model`; nothing when `model` is anything else.
void CopyPermissions(const std::string& model, std::FILE* file);

/// Puts the file at `from` in the place of the name `to` in one step; what
/// is there is replaced, a link itself and not what it leads to.
bool ReplaceWith(const std::string& from, const std::string& to);

enum class PlaceResult { Placed, NameTaken, Failed };

/// Puts the file at `from` in the place of the name `to`, only while nothing
/// is there: a name taken in the meantime is left alone.
PlaceResult PlaceNew(const std::string& from, const std::string& to);

bool Remove(const std::string& path);

/// From now on a write past the file size limit fails ("File too large")
/// instead of ending the program.
void FailWritesPastTheSizeLimit();

/// The full path of the running executable; empty on failure. It does not
/// depend on the current folder or on how the program was started.
std::string ExecutablePath();

enum class SmallFileResult { Read, NotRegular, TooLarge, Failed };

/// Reads the whole of the file at `path` into `bytes`. The file is opened for
/// reading only and without waiting, so that a FIFO, a device or a folder is
/// refused as NotRegular before anything is read from it; a regular file of
/// more than `limit` bytes is TooLarge. Reading changes nothing of the file.
/// On Failed the system's reason is left for LastErrorText().
SmallFileResult ReadSmallRegularFile(const std::string& path, std::size_t limit,
                                     std::string& bytes);

/// The program's arguments after its name, in UTF-8, once the toolkit has
/// taken its own options out of `argv`. On Windows they come from the wide
/// command line, so that a path in any script arrives whole; POSIX gives
/// the bytes of argv as they are.
std::vector<std::string> ProgramArguments(int argc, char* const argv[]);

/// What the system was asked for the executable's path, to name in a failure.
extern const char* const kExecutablePathSource;

/// The system's reason for the last failure of a call above.
std::string LastErrorText();

}  // namespace native_file
