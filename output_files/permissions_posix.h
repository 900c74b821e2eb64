// What the permissions of a replacement are on POSIX, worked out from what
// the system said of the replaced file and of the folder: the file layer
// asks and sets (native_file_posix.cc), this only decides. Modes are the
// st_mode bits 07777; an access list is the bytes of its extended attribute.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace permissions {

/// An access list as the kernel hands it over: a version word, then entries
/// of tag, permissions and id, little-endian.
inline constexpr std::size_t kListHeader = 4;
inline constexpr std::size_t kListEntry = 8;
inline constexpr std::uint16_t kOwnerEntry = 0x01;
inline constexpr std::uint16_t kOwningGroupEntry = 0x04;
inline constexpr std::uint16_t kMaskEntry = 0x10;
inline constexpr std::uint16_t kOthersEntry = 0x20;

/// Whether `list` has the shape of an access list: a header and whole entries.
bool WellFormedList(const std::string& list);

/// The permissions (07) of the entry tagged `tag`, or -1 when there is none.
int EntryPermissions(const std::string& list, std::uint16_t tag);

/// Whether a replacement takes the replaced file's own permissions: when it
/// is the user's own, or the user is root. Another's file gives only what a
/// new file of the user's gets there, within that file's mode
/// (NewFileMode(its mode), then NewFileAccessList).
bool TakesTheReplacedFilesOwn(uid_t owner, uid_t user);

/// The mode of a replacement of `mode`. Without the old group (`groupKept`
/// false) it keeps none of that group's rights nor its set-group-ID bit; of
/// another owner (`ownerKept` false) not the set-user-ID bit. With an access
/// list, the group bits are its mask; should the list not be kept, the
/// owning group's own entry, within that mask, stands in for them.
mode_t ReplacementMode(mode_t mode, bool groupKept, bool ownerKept,
                       const std::optional<std::string>& accessList);

/// The access list of a replacement: the replaced file's, without the owning
/// group's rights when its group was not kept (they were meant for the old
/// group, not this one).
std::string ReplacementAccessList(std::string list, bool groupKept);

/// The mode a new file of the user's asks for: 0666, no more than `limit`.
mode_t NewFileMode(mode_t limit);

/// What a new file asked with `mode` gets from a folder's default access
/// list, as the system gives it: the list, its owner, group class and others
/// limited by that mode. None when the folder has no usable list, and the
/// new file gets `mode` less the umask.
std::optional<std::string> NewFileAccessList(const std::string& defaultList, mode_t mode);

}  // namespace permissions
