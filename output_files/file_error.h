#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

/// A failure of a file step that nobody handles: the run reports it and ends.
/// Its description says what failed, on which path and why, e.g.
/// Cannot write the work file "/opt/tarnwick/MySettings.dat": No space left on device
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view what, std::string_view path, std::string_view reason)
      : std::runtime_error(std::string(what) + " \"" + std::string(path) +
                           "\": " + std::string(reason)) {}
};
