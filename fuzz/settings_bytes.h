// The fuzzer's input: the members of MacroSettings in declaration order,
// each a little-endian 16-bit value; missing bytes count as 0, extra bytes
// are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "settings_window/macro_settings.h"

namespace settings_bytes {

using M = MacroSettings;

inline constexpr std::int16_t M::*kMembers[] = {
    &M::chkACS,      &M::chkBkgrnd,   &M::chkCamera,   &M::chkconstr,      &M::chkdim,
    &M::chkDynam,    &M::chkDatfield, &M::chkFill,     &M::chkGridDisplay, &M::chkLvlSymb,
    &M::chklinesty,  &M::chkLineWt,   &M::chkPattern,  &M::chkRefBndry,    &M::chklTags,
    &M::chkText,     &M::chkNodes,    &M::chkAxis,     &M::chkGridlock,    &M::chkUnit,
    &M::chkSnap,     &M::chkAssn,     &M::chkLevel,    &M::chkGrGroup,     &M::chkTxtNodelk,
    &M::chkBoresite, &M::chkDepth,    &M::chkKeyptDiv, &M::cboKeyPt,       &M::chkPViews,
    &M::chkView1,    &M::chkView2,    &M::chkView3,    &M::chkView4,       &M::chkView5,
    &M::chkView6,    &M::chkView7,    &M::chkView8,    &M::chkAppMode,     &M::chkAccudraw,
    &M::chkinfoSnap, &M::chkRobsToys, &M::chkChangeby, &M::cboFenceMode,   &M::cboSnap,
    &M::cboMeas,     &M::cboHilight,
};
inline constexpr std::size_t kMemberCount = std::size(kMembers);
static_assert(kMemberCount == 47);
static_assert(sizeof(MacroSettings) == kMemberCount * sizeof(std::int16_t),
              "a member of MacroSettings is missing from kMembers");

inline MacroSettings FromBytes(const std::uint8_t* data, std::size_t size) {
  MacroSettings settings;
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    const std::uint8_t low = 2 * i < size ? data[2 * i] : 0;
    const std::uint8_t high = 2 * i + 1 < size ? data[2 * i + 1] : 0;
    settings.*kMembers[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }
  return settings;
}

inline std::string ToBytes(const MacroSettings& settings) {
  std::string bytes;
  for (std::int16_t M::*member : kMembers) {
    const auto value = static_cast<std::uint16_t>(settings.*member);
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>(value >> 8));
  }
  return bytes;
}

}  // namespace settings_bytes
