// The few services the work file, the delivery and the program folder need
// from the operating system; one implementation per platform. Paths are
// UTF-8. Every call that can fail leaves the system's reason for
// LastErrorText(); the callers choose the words around it.
#pragma once

#include <cstdio>
#include <string>

namespace native_file {

/// fopen() in a binary mode ("ab", "r+b", ...); null on failure.
std::FILE* Open(const std::string& path, const char* mode);

enum class LockResult { Taken, HeldElsewhere, Failed };

/// Takes an exclusive lock on the whole open file without waiting.
LockResult TryLockExclusive(std::FILE* file);

/// Cuts the open file to length 0 and moves to its start.
bool Truncate(std::FILE* file);

/// Pushes what the system holds for the file to the disk.
bool SyncToDisk(std::FILE* file);

/// Whether `path` names the very file that is open as `file`.
bool IsSameFile(std::FILE* file, const std::string& path);

/// Whether `path` names an existing file that may not be written: one whose
/// read-only attribute is set (no write permission bit at all), or that this
/// user may not write.
bool IsReadOnlyFile(const std::string& path);

/// The file a link at `path` leads to, so that replacing it keeps the link;
/// `path` itself when it is no link.
std::string FollowLinks(const std::string& path);

/// Creates a new, empty file in the folder of `destination`, under a name of
/// its own, for writing; its path goes to `tempPath`. Null on failure.
std::FILE* CreateBeside(const std::string& destination, std::string& tempPath);

/// Gives `file` the permissions (and, where allowed, the owner) of the
/// existing file at `model`; nothing when `model` does not exist.
void CopyPermissions(const std::string& model, std::FILE* file);

/// Puts the file at `from` in the place of `to` in one step.
bool ReplaceWith(const std::string& from, const std::string& to);

bool Remove(const std::string& path);

/// The full path of the running executable; empty on failure. It does not
/// depend on the current folder or on how the program was started.
std::string ExecutablePath();

/// What the system was asked for the executable's path, to name in a failure.
extern const char* const kExecutablePathSource;

/// The system's reason for the last failure of a call above.
std::string LastErrorText();

}  // namespace native_file
