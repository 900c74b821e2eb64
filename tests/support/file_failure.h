// The words of a failure that a step of the file layer throws, for tests
// that compare them whole.
#pragma once

#include <functional>
#include <string>

#include "output_files/file_error.h"

/// The text of the FileError that `step` throws; "no failure" when it
/// throws none.
inline std::string FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& failure) {
    return failure.what();
  }
  return "no failure";
}
