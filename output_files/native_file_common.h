#pragma once

// What both file layers do alike, each around its own system calls.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "output_files/native_file.h"

namespace native_file {

/// The temporary name of a new file, from a number of the system's random
/// source, so that no one can tell the name before it is there. A short
/// name of our own, so that a destination whose name is near the system's
/// limit does not fail for the sake of its temporary twin.
inline std::string TemporaryNameFrom(std::uint32_t random) {
  char name[32];
  std::snprintf(name, sizeof name, ".tarnwick-%08x.tmp", static_cast<unsigned>(random));
  return name;
}

/// Reads a regular file of at most `limit` bytes, as its size said, into
/// `bytes` through `readSome(into, room)`: the count it read, 0 at the end,
/// or below 0 on a failure whose reason it kept. One byte more than the
/// limit is asked for, which tells a file that grew since its size was
/// asked (TooLarge).
template <typename ReadSome>
SmallFileResult ReadUpToOneBytePastTheLimit(std::size_t limit, std::string& bytes,
                                            ReadSome readSome) {
  bytes.resize(limit + 1);
  std::size_t filled = 0;
  SmallFileResult result = SmallFileResult::Read;
  while (filled < bytes.size()) {
    const long long got = readSome(bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      result = SmallFileResult::Failed;
      break;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  if (result == SmallFileResult::Read && filled > limit) result = SmallFileResult::TooLarge;
  return result;
}

}  // namespace native_file
