// UTF-8 and the UTF-16 of the Windows wide-character calls, one into the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wide_text {

/// `utf8` as UTF-16; none when it is no valid UTF-8 (the system's reason is
/// then in GetLastError()). Each caller says what such a text becomes.
std::optional<std::wstring> ToWide(std::string_view utf8);

/// `wide` as UTF-8; what cannot be converted becomes U+FFFD.
std::string ToUtf8(std::wstring_view wide);

}  // namespace wide_text
