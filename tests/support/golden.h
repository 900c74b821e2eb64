#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

/// The bytes of a checked-in expected file in tests/golden.
std::string ReadGolden(std::string_view name);

/// The bytes of any file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

/// Compares two macros byte for byte; on a difference, names the first line
/// that differs and shows both versions of it with their line ends.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);
