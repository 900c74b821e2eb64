#include "output_files/permissions_posix.h"

#include <sys/stat.h>

namespace permissions {
namespace {

std::uint16_t Word16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void SetWord16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

}  // namespace

bool WellFormedList(const std::string& list) {
  return list.size() >= kListHeader && (list.size() - kListHeader) % kListEntry == 0;
}

int EntryPermissions(const std::string& list, std::uint16_t tag) {
  for (std::size_t at = kListHeader; at + kListEntry <= list.size(); at += kListEntry) {
    if (Word16(list, at) == tag) return Word16(list, at + 2) & 07;
  }
  return -1;
}

bool TakesTheReplacedFilesOwn(uid_t owner, uid_t user) {
  return owner == user || user == 0;
}

mode_t ReplacementMode(mode_t mode, bool groupKept, bool ownerKept,
                       const std::optional<std::string>& accessList) {
  mode &= 07777;
  if (!groupKept) mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  if (!ownerKept) mode &= ~static_cast<mode_t>(S_ISUID);
  if (accessList) {
    const int group = EntryPermissions(*accessList, kOwningGroupEntry);
    const int mask = EntryPermissions(*accessList, kMaskEntry);
    const int allowed = (group < 0 ? 0 : group) & (mask < 0 ? 07 : mask);
    mode = (mode & ~static_cast<mode_t>(S_IRWXG)) |
           (mode & static_cast<mode_t>(allowed << 3) & static_cast<mode_t>(S_IRWXG));
  }
  return mode;
}

std::string ReplacementAccessList(std::string list, bool groupKept) {
  if (groupKept) return list;
  for (std::size_t at = kListHeader; at + kListEntry <= list.size(); at += kListEntry) {
    if (Word16(list, at) == kOwningGroupEntry) SetWord16(list, at + 2, 0);
  }
  return list;
}

mode_t NewFileMode(mode_t limit) {
  return 0666 & limit;
}

std::optional<std::string> NewFileAccessList(const std::string& defaultList, mode_t mode) {
  if (!WellFormedList(defaultList) || defaultList.size() <= kListHeader) return std::nullopt;
  std::string list = defaultList;
  const bool hasMask = EntryPermissions(list, kMaskEntry) >= 0;
  for (std::size_t at = kListHeader; at + kListEntry <= list.size(); at += kListEntry) {
    const std::uint16_t tag = Word16(list, at);
    int bits = 07;
    if (tag == kOwnerEntry) bits = static_cast<int>(mode >> 6) & 07;
    if (tag == kMaskEntry || (tag == kOwningGroupEntry && !hasMask)) {
      bits = static_cast<int>(mode >> 3) & 07;
    }
    if (tag == kOthersEntry) bits = static_cast<int>(mode) & 07;
    SetWord16(list, at + 2, static_cast<std::uint16_t>(Word16(list, at + 2) & bits));
  }
  return list;
}

}  // namespace permissions
