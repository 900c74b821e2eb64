// The system's own words for the failures the tests bring about, as a
// FileError quotes them: strerror() on POSIX, the FormatMessage text of a
// Windows error code on Windows.
#pragma once

#include <string>
#include <vector>

namespace system_reasons {

/// A folder on the way to the file is missing.
std::string MissingFolder();

/// The file itself is missing from an existing folder.
std::string MissingFile();

/// A folder stands where a file is wanted.
std::string IsAFolder();

/// Every way the system may refuse a file name longer than it allows.
std::vector<std::string> NameTooLong();

}  // namespace system_reasons
