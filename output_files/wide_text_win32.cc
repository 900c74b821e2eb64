/*
 * Each direction calls the system twice, first to measure and then to fill a string of exactly
 * that size.
 */
#include "output_files/wide_text.h"
#include "output_files/windows_headers_win32.h"

namespace wide_text {

std::optional<std::wstring> ToWide(std::string_view utf8) {
  // The system refuses a length of zero, so empty text is answered here and stays distinct from
  // invalid text.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) !=
      length) {
    return std::nullopt;
  }
  return wide;
}

std::string ToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  // The given length counts no terminating null, so none ends up in the result.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace wide_text
