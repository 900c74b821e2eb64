// The few services the work file, the delivery and the program folder need
// from the operating system; one implementation per platform. Paths are
// UTF-8. Every call that can fail leaves the system's reason for
// LastErrorText(); the callers choose the words around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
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

/// Whose a file is, as this user sees it. Untold where the system's owner
/// of a file does not tell users apart (Windows).
enum class Owner { ThisUser, Root, Another, Untold };

/// What the system says of one file.
struct FileFacts {
  FileKind kind = FileKind::Missing;
  std::uint64_t links = 0;  // the names it has (hard links)
  std::uint64_t size = 0;
  FileIdentity identity;
  Owner owner = Owner::Untold;
  std::uint32_t mode = 0;  // the permission bits; 0 where there are none (Windows)
};

/// Whether the program runs as root, whom no permission stops (never on Windows).
bool RunsAsRoot();

class HeldFolder;

/// The facts of the name `path` itself: a link is reported as a link. A
/// missing name (or a missing folder on the way) gives kind Missing; false
/// when the system cannot tell.
bool FactsAt(const std::string& path, FileFacts& facts);

/// The facts of the open `file`.
bool FactsOf(std::FILE* file, FileFacts& facts);

/// Reads `size` bytes of the open `file` from its start into `bytes`, or
/// fewer where it ends; the file's position is left as it is.
bool ReadFromStart(std::FILE* file, std::size_t size, std::string& bytes);

/// Opens the file `name` in `folder` for reading and writing, creating it when it is
/// missing, without following a link in its last part and without waiting
/// for a reader (a FIFO) or a device. Nothing in the file is changed. Its
/// facts go to `facts`, which the caller checks before it writes; a link,
/// a FIFO or a device is opened (or refused by the system) as it is. On
/// failure null, with `facts` of what is at the name as far as known.
std::FILE* OpenOwnFile(const HeldFolder& folder, const std::string& name, FileFacts& facts);

/// Makes the open `file` readable and writable by its owner alone, so that
/// nobody else may open it, let alone lock it. Nothing on Windows, where
/// the open work file is shared with nobody who could lock it.
bool KeepToOwner(std::FILE* file);

enum class LockResult { Taken, HeldElsewhere, Failed };

/// Takes an exclusive lock on the whole open file without waiting.
LockResult TryLockExclusive(std::FILE* file);

/// Cuts the open file to length 0 and moves to its start.
bool Truncate(std::FILE* file);

/// Writes `bytes` to the open `file` through its buffer, pushes that buffer
/// to the system, or closes the file (which is gone afterwards either way).
/// On false the C library's reason is left for LastErrorText(), worded as
/// the C library words it.
bool Write(std::FILE* file, std::string_view bytes);
bool Flush(std::FILE* file);
bool Close(std::FILE* file);

/// Whether `name` in `folder` is an existing regular file that may not be
/// written: one whose read-only attribute is set (no write permission bit at
/// all), or that this user may not write.
bool IsReadOnlyFile(const HeldFolder& folder, const std::string& name);

/// `path` as a full path: a relative one is taken from the current folder.
/// Nothing else is changed.
std::string Absolute(const std::string& path);

/// The folder part and the last part of `path`, split at its last separator:
/// "/a/b.bas" gives "/a" and "b.bas", "/b.bas" gives "/" and "b.bas".
void SplitPath(const std::string& path, std::string& folder, std::string& name);

/// A folder held open from the moment it is known, so that the files of a
/// delivery are looked at and named in that very folder, wherever its path
/// leads meanwhile.
class HeldFolder {
 public:
  /// Opens the folder that `path` leads to, on POSIX under the link rule of
  /// OpenFolderUnderLinkRule (a link it does not follow leaves "Permission
  /// denied"); see opened().
  explicit HeldFolder(std::string path);
  /// Holds the open folder `handle`, its own from now on, reached at `path`.
  HeldFolder(std::string path, std::intptr_t handle);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  /// False, with the system's reason, when there was no folder to hold.
  bool opened() const { return handle_ != kNone; }
  const std::string& path() const { return path_; }
  /// The full path of `name` in it, as named in messages.
  std::string PathOf(const std::string& name) const;

  /// Whether its path still leads to the very folder held: false when it
  /// was moved, renamed or removed since. The path is walked again by the
  /// link rule only to compare identities.
  bool StillAtItsPath() const;

  /// The facts of `name` in the held folder, a link not followed, as FactsAt.
  bool FactsAt(const std::string& name, FileFacts& facts) const;
  /// The facts of the held folder itself.
  bool Facts(FileFacts& facts) const;
  /// Whether this user may make files in it: on Windows a probe is made
  /// there, which is gone when it is closed. False, with the system's
  /// reason, when the folder cannot be written (a read-only share or mount,
  /// an immutable folder, no permission).
  bool MayMakeFiles() const;

  std::intptr_t handle() const { return handle_; }
#ifdef _WIN32
  /// Its path as the system gives it for the held handle, every link on
  /// the way resolved; empty where the system cannot say (Windows XP).
  const std::wstring& finalPath() const {
    return finalPath_;
  }
  /// The serial number of its volume, asked once, when it is taken: an open
  /// folder stays on its volume.
  std::uint32_t volume() const {
    return static_cast<std::uint32_t>(identity_.device);
  }
#endif

 private:
  static constexpr std::intptr_t kNone = -1;
  std::string path_;
  std::intptr_t handle_ = kNone;
  FileIdentity identity_;
#ifdef _WIN32
  std::wstring finalPath_;  // asked once, when the folder is taken
#endif
};

/// How a walk under the link rule ended.
enum class WalkResult {
  Reached,
  /// A link on the way that the rule does not follow.
  LinkByAnother,
  /// A part on the way is missing or is not a folder.
  NoFolder,
  /// The system could not tell; its reason is left for LastErrorText().
  Failed,
};

/// Opens the folder that `path` leads to by handle, under the link rule: from
/// the root (a relative path from the current folder), one part at a time in
/// the folder held so far, each part opened without following a link. A
/// link is followed only if this user made it, root made it, or whoever made
/// it owns what it leads to, judged on what is opened at its end; so for
/// every link on the way, in every folder. Nothing is created or written.
/// On Reached `folder` holds it, its path() `path` made absolute; otherwise
/// `folder` is null. On Windows the folder is opened by its path.
WalkResult OpenFolderUnderLinkRule(const std::string& path,
                                   std::shared_ptr<const HeldFolder>& folder);

/// Where a walk to a name ended.
struct WalkedName {
  /// The folder that the last part lies in, held, its path() the way there
  /// with every link replaced by where it led.
  std::shared_ptr<const HeldFolder> folder;
  std::string name;          // the last part in that folder
  FileFacts facts;           // what is at it, as FactsAt: kind Missing when nothing
  bool throughLink = false;  // the last part was reached through a link
};

/// The same walk to the last part of `path`: a link there is judged and
/// followed like every other, so that `end` names what the path leads to
/// (a link to nothing gives kind Missing, throughLink set). On Windows, where
/// who made a link cannot be known, a link at the last part is never
/// followed: its facts say it is a link.
WalkResult WalkToName(const std::string& path, WalkedName& end);

/// The very file a chosen name led to when the user was asked about it, held
/// so that its identity cannot pass to another file. It needs no permission
/// to read the file and opens no device.
class HeldFile {
 public:
  /// Holds the regular file `name` in `folder`, a link there not followed;
  /// see opened() and facts().
  HeldFile(const HeldFolder& folder, const std::string& name);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool opened() const { return handle_ != kNone; }
  /// As found when it was taken: a link found instead is of kind Link.
  const FileFacts& facts() const { return facts_; }
  std::intptr_t handle() const { return handle_; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
  FileFacts facts_;
};

enum class PlaceResult { Placed, NameTaken, Failed };
/// NewFileGone: another file was put at the new file's temporary name.
/// EarlierNotPutBack: the trade was undone, yet what stands at the name
/// then is not the file meant.
enum class ReplaceResult { Replaced, NotTheFileMeant, EarlierNotPutBack, NewFileGone, Failed };

/// The macro's new file in a held folder. It is made exclusively, never
/// through a link, readable and writable by this user alone, and where the
/// system allows without a name until it is put in place, so that no one
/// else can open it and a killed run leaves nothing behind. A temporary name
/// it has (drawn from the system's random source) is taken away again unless
/// the file is put in place, also when a signal that ends the program comes
/// meanwhile: such a signal waits until the name is gone, and ends the
/// program before the file is put in place or, when it came during that
/// step, just after (a fault's signal at once, the name removed); a name
/// that no longer leads to this file is left alone.
class NewFile {
 public:
  explicit NewFile(const HeldFolder& folder);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  /// False, with the system's reason, when it could not be made.
  bool created() const { return stream_ != nullptr; }
  /// Where the bytes go.
  std::FILE* stream() { return stream_; }

  /// Pushes what was written to the disk.
  bool Sync();

  /// Final permissions, through the file's own handle: those of `model`, the
  /// file it replaces (its mode, group, access list and extended attributes,
  /// as far as this user may set them, and never more than `model` allows).
  /// A `model` of another user's gives only what a new file of this user's
  /// gets there, within its mode bits (root keeps every file's own).
  void TakePermissionsOf(const HeldFile& model);
  /// Final permissions of a file newly made in the folder by this user.
  void TakeNewFilePermissions();

  /// Puts it at `name`, only while nothing is there.
  PlaceResult PlaceNew(const std::string& name);
  /// Puts it at `name` in one step over the file `expected` that is there (a
  /// link itself, not what it leads to). Where the system can, the two names
  /// trade their files and both are then checked by identity: what came out
  /// must be `expected` and what went in this file. Otherwise the trade is
  /// undone and what stands at `name` then is checked again: NotTheFileMeant
  /// when it is `expected`, EarlierNotPutBack when not (NewFileGone when
  /// another file stood at the temporary name already, which is left as it
  /// is). Another's file that ends up under the temporary name is left there,
  /// named by keptAs(), the earlier file by earlierKeptAs(). On Replaced what
  /// came out is kept under the temporary name, named by earlierKeptAs(),
  /// until RemoveEarlier().
  ReplaceResult Replace(const std::string& name, const FileIdentity& expected);
  /// The full path of another's file left under the temporary name, or "".
  const std::string& keptAs() const { return keptAs_; }
  /// The full path under which the file that stood at the name is kept, or "".
  const std::string& earlierKeptAs() const { return earlierKeptAs_; }
  /// Removes the file kept since Replace, only while its name still leads to it.
  void RemoveEarlier();

  /// Whether `name` in the folder leads to this very file.
  bool IsAt(const std::string& name) const;

 private:
  void Forget();
#ifndef _WIN32
  /// What a new file of this user's gets in the folder, no more than `limit`.
  void NewFilePermissionsWithin(unsigned limit);
  /// When a signal held back while the file is named would end the program:
  /// the name goes, the signal comes, and true (should the program live on,
  /// with the reason "Interrupted system call").
  bool GivesWayToAWaitingSignal();
#endif

  const HeldFolder& folder_;
  std::FILE* stream_ = nullptr;
  std::string tempName_;  // its temporary name, while it has one
  std::string keptAs_;
  std::string earlierKeptAs_;
  std::string earlierName_;  // where the earlier file is kept, in the folder
  FileIdentity earlierIdentity_;
  FileIdentity identity_;
#ifdef _WIN32
  FileIdentity replacedIdentity_;  // the file it is to replace, whose permissions it took
#endif
};

/// From now on a write past the file size limit fails ("File too large")
/// instead of ending the program.
void FailWritesPastTheSizeLimit();

/// Makes the folder `name` in `folder`, readable, writable and enterable
/// by this user alone; false when it cannot be made (also when something is
/// there).
bool MakeOwnFolder(const HeldFolder& folder, const std::string& name);

/// The folder that holds this user's data for programs, the same for every
/// install: on Linux $XDG_DATA_HOME when it is a full path, else
/// .local/share in the home ($HOME when it is a full path, else the home of
/// the user's entry); on Windows the local (not roaming) application data.
/// Empty, with the system's reason, when there is none.
std::string UserDataFolder();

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

/// The program's arguments after its name, in UTF-8, read before the toolkit
/// starts. On Windows they come from the wide command line, so that a path
/// in any script arrives whole; POSIX gives the bytes of argv as they are.
std::vector<std::string> ProgramArguments(int argc, char* const argv[]);

/// Which file the running executable is; false when the system does not say.
bool ExecutableIdentity(FileIdentity& identity);

/// What the system was asked for the executable's path, to name in a failure.
extern const char* const kExecutablePathSource;

/// The system's reason for the last failure of a call above.
std::string LastErrorText();

}  // namespace native_file
