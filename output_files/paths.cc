/*
 * Builds paths and decides which ones can be shown to the user, working on the strings alone
 * without asking the system. SaveDialogStart tries the whole path with IsShowableName, then its
 * folder, so one strict UTF-8 decoder settles both.
 */
#include "output_files/paths.h"

#include <cstdint>

std::string JoinFolderPath(std::string_view folder, std::string_view name, char separator) {
  std::string path(folder);
  if (path.empty() || path.back() != separator) path.push_back(separator);
  path.append(name);
  return path;
}

bool IsShowableName(std::string_view name) {
  std::size_t at = 0;
  while (at < name.size()) {
    const auto lead = static_cast<unsigned char>(name[at]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else if (lead >= 0xE0) {
      // Leads above 0xF4 end up here too, and length 0 gets them refused below.
      length = lead <= 0xEF ? 3 : 0;
      code = lead & 0x0Fu;
    } else if (lead >= 0xC2) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      length = 0;  // a continuation byte or an overlong lead
    }
    if (length == 0 || at + length > name.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(name[at + i]);
      if ((next & 0xC0u) != 0x80u) return false;
      // Six bits come from each further byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code = (code << 6) | (next & 0x3Fu);
    }
    const std::uint32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (length > 1 && code < shortest) return false;  // overlong
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFD) return false;
    at += length;
  }
  return true;
}

std::string SaveDialogStart(std::string_view macroPath, char separator) {
  if (IsShowableName(macroPath)) return std::string(macroPath);
  const std::size_t last = macroPath.rfind(separator);
  if (last == std::string_view::npos) return {};
  // The separator stays, so an undecodable name in "/a/" leaves "/a/".
  const std::string_view folder = macroPath.substr(0, last + 1);
  return IsShowableName(folder) ? std::string(folder) : std::string();
}
