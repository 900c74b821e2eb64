// The checked-in expected macros of tests/golden, the choices each was
// written from, and the byte comparison every test of a whole file uses.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "settings_window/macro_settings.h"

/// The most an earlier macro may hold: 64 KiB, far more than the largest
/// macro (about 7 KB).
inline constexpr std::size_t kLargestEarlierMacro = std::size_t{64} * 1024;

/// The folder tests/golden of the checked-in expected files.
std::string GoldenFolder();

/// The bytes of a checked-in expected file in tests/golden.
std::string ReadGolden(std::string_view name);

/// The bytes of any file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

/// Empty when the two are the same bytes; otherwise names the first line
/// that differs and shows both versions of it with their line ends.
std::string FirstDifference(const std::string& expected, const std::string& actual);

/// FirstDifference for GoogleTest: compares two macros byte for byte.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);

/// A checked-in macro and the choices that write it.
struct GoldenPair {
  const char* name;  // also the name of the test case
  const char* file;  // in tests/golden
  MacroSettings (*choices)();
};

/// Names a pair in GoogleTest's messages.
void PrintTo(const GoldenPair& pair, std::ostream* out);

/// Every pair; each file in tests/golden is the macro of at least one.
std::span<const GoldenPair> GoldenPairs();
