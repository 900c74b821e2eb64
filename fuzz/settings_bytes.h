// The fuzzer's input: the members of MacroSettings in declaration order,
// each a little-endian 16-bit value; missing bytes count as 0, extra bytes
// are ignored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings_window/control_table.h"

namespace settings_bytes {

using M = MacroSettings;

/// As many as the record holds.
inline constexpr std::size_t kMemberCount = sizeof(MacroSettings) / sizeof(std::int16_t);

/// The members in declaration order, as the control table names them.
inline const std::vector<std::int16_t M::*>& Members() {
  static const std::vector<std::int16_t M::*> members = [] {
    const M record{};
    const auto placeOf = [&record](std::int16_t M::*member) {
      return reinterpret_cast<const char*>(&(record.*member)) -
             reinterpret_cast<const char*>(&record);
    };
    std::vector<std::int16_t M::*> found;
    for (const ControlSpec& row : Controls()) {
      if (row.member != nullptr) found.push_back(row.member);
    }
    std::sort(found.begin(), found.end(),
              [&placeOf](auto a, auto b) { return placeOf(a) < placeOf(b); });
    if (found.size() != kMemberCount) std::abort();  // a member without a row
    return found;
  }();
  return members;
}

inline MacroSettings FromBytes(const std::uint8_t* data, std::size_t size) {
  MacroSettings settings;
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    const std::uint8_t low = 2 * i < size ? data[2 * i] : 0;
    const std::uint8_t high = 2 * i + 1 < size ? data[2 * i + 1] : 0;
    settings.*Members()[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }
  return settings;
}

inline std::string ToBytes(const MacroSettings& settings) {
  std::string bytes;
  for (std::int16_t M::*member : Members()) {
    const auto value = static_cast<std::uint16_t>(settings.*member);
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>(value >> 8));
  }
  return bytes;
}

}  // namespace settings_bytes
