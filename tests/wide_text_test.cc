// The one conversion of our UTF-8 texts for the wide-character calls: valid
// UTF-8 arrives as the same characters, and a text that is no UTF-8 is
// reported with the system's reason rather than converted in part.
#include "output_files/wide_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output_files/windows_headers_win32.h"

namespace {

struct Valid {
  const char* utf8;
  std::wstring wide;
};

TEST(WideText, ValidUtf8BecomesTheSameCharacters) {
  const Valid cases[] = {
      {"", L""},
      {"Macro.bas", L"Macro.bas"},
      {"C:\\Tools\\x.bas", L"C:\\Tools\\x.bas"},
      {"\xC3\xA9t\xC3\xA9", {0x00E9, L't', 0x00E9}},  // "été"
      {"\xE6\x97\xA5", {0x65E5}},                     // a CJK character
      {"\xF0\x9D\x84\x9E", {0xD834, 0xDD1E}},         // U+1D11E, a surrogate pair
  };
  for (const Valid& c : cases) {
    const std::optional<std::wstring> wide = wide_text::ToWide(c.utf8);
    ASSERT_TRUE(wide.has_value()) << c.utf8;
    EXPECT_EQ(*wide, c.wide) << c.utf8;
  }
  const std::optional<std::wstring> withNul = wide_text::ToWide(std::string_view("a\0b", 3));
  ASSERT_TRUE(withNul.has_value());
  EXPECT_EQ(*withNul, std::wstring(L"a\0b", 3));
}

TEST(WideText, TextThatIsNoUtf8IsReportedWithTheSystemsReason) {
  const char* const cases[] = {
      "\xFF",       // never in UTF-8
      "ab\xC3",     // a sequence cut short at the end
      "\xC3(",      // a lead byte without its continuation
      "\x80",       // a continuation without its lead byte
      "\xE9t\xE9",  // Latin-1, not UTF-8
  };
  for (const char* c : cases) {
    SetLastError(0);
    EXPECT_FALSE(wide_text::ToWide(c).has_value()) << c;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c;
  }
}

}  // namespace
